#pragma once
// GIF, PCX and Targa files built byte by byte for the format tests, and an
// outside decoder's view of a picture file.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/pictures/picture_fixtures.h"

namespace picturetest {

struct Rgb {
  BYTE r, g, b;
};

inline std::string RgbTriples(const std::vector<Rgb>& table) {
  std::string s;
  for (const Rgb& c : table) s += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  return s;
}

// log2 of a table size, minus one, for the packed bytes.
inline int TableBits(std::size_t entries) {
  int b = 0;
  while ((std::size_t{2} << b) < entries) ++b;
  return b;
}

// Data sub-blocks of at most 255 bytes and the terminator.
inline std::string SubBlocks(const std::string& data) {
  std::string s;
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    s += static_cast<char>(n);
    s += data.substr(at, n);
  }
  return s + '\0';
}

// Codes packed least significant bit first, each at its own width.
inline std::string PackCodes(const std::vector<std::pair<int, int>>& codes) {
  std::string out;
  std::uint32_t buffer = 0;
  int count = 0;
  for (auto [code, width] : codes) {
    buffer |= static_cast<std::uint32_t>(code) << count;
    count += width;
    while (count >= 8) out += static_cast<char>(buffer & 0xFF), buffer >>= 8, count -= 8;
  }
  if (count > 0) out += static_cast<char>(buffer & 0xFF);
  return out;
}

// The simplest LZW stream: every index a literal code, with a clear code
// often enough that the code width never grows.
inline std::string LiteralLzw(const std::string& indices, int minimumCodeSize) {
  const int clear = 1 << minimumCodeSize;
  const int width = minimumCodeSize + 1;
  std::vector<std::pair<int, int>> codes;
  const std::size_t run = static_cast<std::size_t>(clear - 2);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % run == 0) codes.push_back({clear, width});
    codes.push_back({static_cast<BYTE>(indices[i]), width});
  }
  codes.push_back({clear + 1, width});
  return static_cast<char>(minimumCodeSize) + SubBlocks(PackCodes(codes));
}

struct GifImage {
  int left = 0, top = 0, width = 1, height = 1;
  bool interlaced = false;
  std::vector<Rgb> local;
  std::string indices;  // in stored order
  int minimumCodeSize = 0;  // 0: from the table size
  std::string data;         // replaces the LZW data when not empty
  std::string before;       // extension blocks in front of the image
};

inline std::string GifImageBlock(const GifImage& image, std::size_t tableEntries) {
  std::string s = image.before + "," + Le16(static_cast<std::uint16_t>(image.left)) +
                  Le16(static_cast<std::uint16_t>(image.top)) + Le16(static_cast<std::uint16_t>(image.width)) +
                  Le16(static_cast<std::uint16_t>(image.height));
  BYTE packed = image.interlaced ? 0x40 : 0;
  if (!image.local.empty()) packed |= static_cast<BYTE>(0x80 | TableBits(image.local.size()));
  s += static_cast<char>(packed);
  s += RgbTriples(image.local);
  if (!image.data.empty()) return s + image.data;
  const std::size_t entries = image.local.empty() ? tableEntries : image.local.size();
  const int minimum = image.minimumCodeSize ? image.minimumCodeSize : std::max(2, TableBits(entries) + 1);
  return s + LiteralLzw(image.indices, minimum);
}

inline std::string BuildGif(int width, int height, const std::vector<Rgb>& global, const std::vector<GifImage>& images,
                            const std::string& version = "89a", int background = 0) {
  std::string s = "GIF" + version + Le16(static_cast<std::uint16_t>(width)) + Le16(static_cast<std::uint16_t>(height));
  BYTE packed = 0;
  if (!global.empty()) packed = static_cast<BYTE>(0x80 | TableBits(global.size()));
  s += static_cast<char>(packed);
  s += static_cast<char>(background);
  s += '\0';
  s += RgbTriples(global);
  for (const GifImage& image : images) s += GifImageBlock(image, global.size());
  return s + ";";
}

inline std::string GraphicControl(BYTE flags, std::uint16_t delay, BYTE transparentIndex) {
  return std::string("\x21\xF9\x04", 3) + static_cast<char>(flags) + Le16(delay) + static_cast<char>(transparentIndex) +
         '\0';
}
inline std::string Looping(std::uint16_t count) {
  return std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16) + Le16(count) + '\0';
}
inline std::string CommentBlock(const std::string& text) { return std::string("\x21\xFE", 2) + SubBlocks(text); }

inline std::vector<Rgb> Greys(int count) {
  std::vector<Rgb> t;
  for (int i = 0; i < count; ++i) t.push_back({static_cast<BYTE>(i * 3), static_cast<BYTE>(i * 5), static_cast<BYTE>(i * 7)});
  return t;
}

// A PCX header of 128 bytes.
struct PcxSpec {
  BYTE manufacturer = 10, version = 5, encoding = 1, bits = 8, planes = 1;
  std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0, bytesPerLine = 0;
  std::string palette16;  // 48 bytes
};

inline std::string PcxHeader(const PcxSpec& p) {
  std::string h = {static_cast<char>(p.manufacturer), static_cast<char>(p.version), static_cast<char>(p.encoding),
                   static_cast<char>(p.bits)};
  h += Le16(p.xmin) + Le16(p.ymin) + Le16(p.xmax) + Le16(p.ymax) + Le16(72) + Le16(72);
  std::string pal = p.palette16;
  pal.resize(48, '\0');
  h += pal + '\0' + static_cast<char>(p.planes) + Le16(p.bytesPerLine) + Le16(1);
  h.resize(128, '\0');
  return h;
}

// A Targa header of 18 bytes.
struct TgaSpec {
  BYTE idLength = 0, mapType = 0, type = 2;
  std::uint16_t firstIndex = 0, mapLength = 0;
  BYTE entrySize = 0;
  std::uint16_t width = 1, height = 1;
  BYTE depth = 24, descriptor = 0;
};

inline std::string TgaHeader(const TgaSpec& t) {
  return std::string{static_cast<char>(t.idLength), static_cast<char>(t.mapType), static_cast<char>(t.type)} +
         Le16(t.firstIndex) + Le16(t.mapLength) + static_cast<char>(t.entrySize) + Le16(0) + Le16(0) + Le16(t.width) +
         Le16(t.height) + static_cast<char>(t.depth) + static_cast<char>(t.descriptor);
}

// The pixels ImageMagick reads from a file ("gif:path", "pcx:path[1]"),
// RGB top row first. Its Debian path, not whatever convert comes first.
inline bool OutsidePixels(const std::string& spec, int& width, int& height, std::vector<BYTE>& rgb,
                          const std::string& options = "") {
  const std::string command = "/usr/bin/convert '" + spec + "' " + options + " -depth 8 ppm:- 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.append(buffer, n);
  const bool ok = ::pclose(pipe) == 0;
  if (!ok || bytes.compare(0, 2, "P6") != 0) return false;
  std::size_t at = 2;
  int fields[3] = {};
  for (int& field : fields) {
    while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      if (bytes[at] == '#')
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      else
        ++at;
    }
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
      field = field * 10 + (bytes[at++] - '0');
  }
  ++at;
  width = fields[0];
  height = fields[1];
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  if (fields[2] != 255 || bytes.size() < at + size) return false;
  rgb.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
  return true;
}

// Runs a shell command; true when it succeeded.
inline bool RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace picturetest
