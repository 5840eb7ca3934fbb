#pragma once
// 8-bit pictures, FLC files written by our writer, hand-built FLI streams
// and the files themselves, for the animation tests.

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "media/flic.h"
#include "platform/dib.h"
#include "tests/support/record_io.h"

namespace flictest {

using testsupport::Le16;
using testsupport::Le32;

// A w x h 8-bit picture with 256 colours; pixel(x, y) with y from the top.
inline TDib Picture(int w, int h, const std::function<std::uint8_t(int, int)>& pixel,
                    const std::function<RGBQUAD(int)>& colour = {}) {
  TDib dib(w, h, 8);
  dib.Info()->biClrUsed = 256;
  for (int i = 0; i < 256; ++i)
    dib.Colors()[i] = colour ? colour(i)
                             : RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), static_cast<BYTE>(i), 0};
  const std::size_t stride = DibRowBytes(w, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.Bits()[(h - 1 - y) * stride + x] = pixel(x, y);
  return dib;
}

inline std::uint8_t At(const TDib& dib, int x, int y) {
  return dib.Bits()[(dib.Height() - 1 - y) * DibRowBytes(dib.Width(), 8) + x];
}

// The index rows top first, without padding.
inline std::vector<std::uint8_t> Indices(const TDib& dib) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) out.push_back(At(dib, x, y));
  return out;
}

inline std::vector<std::uint8_t> Colours(const TDib& dib) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& c = dib.Colors()[i];
    out.insert(out.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
  }
  return out;
}

// Frames that move a block over a pattern, with colours that change on
// every third frame; frame 2 repeats frame 1.
inline std::vector<TDib> MovingFrames(int w, int h, int count) {
  std::vector<TDib> frames;
  for (int f = 0; f < count; ++f) {
    const int step = f == 2 ? 1 : f;
    frames.push_back(Picture(
        w, h,
        [&](int x, int y) {
          const bool block = x >= step * 3 && x < step * 3 + 9 && y >= step && y < step + 6;
          return static_cast<std::uint8_t>(block ? 200 + step : (x / 4 + y / 3) % 16);
        },
        [&](int i) {
          const int shift = (step / 3) * 40;
          return RGBQUAD{static_cast<BYTE>(i + shift), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
        }));
  }
  return frames;
}

// Writes the frames as an FLC with its ring frame; false when the writer failed.
inline bool WriteFlc(const std::string& windowsPath, const std::vector<TDib>& frames, std::uint32_t speed) {
  TFLXWriter writer;
  if (frames.empty() || !writer.Create(windowsPath, speed, &frames[0])) return false;
  for (std::size_t i = 1; i < frames.size(); ++i)
    if (!writer.AddFrame(&frames[i])) return false;
  return writer.Close(&frames[0]);
}

// A chunk, a frame of chunks and a whole FLI stream of frames.
inline std::string Chunk(std::uint16_t type, const std::string& data) {
  return Le32(static_cast<std::uint32_t>(data.size() + 6)) + Le16(type) + data;
}
inline std::string FlicFrame(const std::vector<std::string>& chunks) {
  std::string body;
  for (const std::string& c : chunks) body += c;
  return Le32(static_cast<std::uint32_t>(body.size() + 16)) + Le16(kFlicFrameMagic) +
         Le16(static_cast<std::uint16_t>(chunks.size())) + std::string(8, '\0') + body;
}
inline std::string FliStream(int w, int h, std::uint16_t speed, const std::vector<std::string>& frames,
                             std::uint16_t magic = kFliMagic) {
  std::string header(128, '\0');
  std::string body;
  for (const std::string& f : frames) body += f;
  const std::string size = Le32(static_cast<std::uint32_t>(128 + body.size()));
  header.replace(0, 4, size);
  header.replace(4, 2, Le16(magic));
  header.replace(6, 2, Le16(static_cast<std::uint16_t>(frames.size())));
  header.replace(8, 2, Le16(static_cast<std::uint16_t>(w)));
  header.replace(10, 2, Le16(static_cast<std::uint16_t>(h)));
  header.replace(12, 2, Le16(8));
  header.replace(16, 2, Le16(speed));
  if (magic == kFlcMagic) header.replace(80, 4, Le32(128));
  return header + body;
}

inline void WriteBytes(const std::string& linuxPath, const std::string& bytes) {
  std::ofstream(linuxPath, std::ios::binary) << bytes;
}
inline std::string ReadBytes(const std::string& linuxPath) {
  std::ifstream in(linuxPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace flictest
