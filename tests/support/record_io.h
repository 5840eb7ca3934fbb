#pragma once
// Stored records byte for byte: builders for the little-endian fields, and
// memory streams to write a record into and read one back from.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "base/field_io.h"
#include "base/mem_stream.h"

namespace testsupport {

inline std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string Le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string Str(std::string_view text) {
  return Le16(static_cast<std::uint16_t>(text.size())) + std::string(text);
}
inline std::string Dbl(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}
inline std::string Zeros(std::size_t n) { return std::string(n, '\0'); }
inline std::string Fixed(std::string_view text, std::size_t size) {
  std::string s(size, '\0');
  s.replace(0, text.size(), text);
  return s;
}

inline std::string Contents(const TMemStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

// Opens the stream with the bytes in it, positioned at the start.
inline TMemStream& Load(TMemStream& stream, const std::string& bytes) {
  stream.Open();
  stream.Write(bytes.data(), static_cast<long>(bytes.size()));
  stream.Seek(0);
  return stream;
}

// A stream holding the bytes, positioned at the start, with its reader.
class Bytes {
 public:
  explicit Bytes(const std::string& bytes) { Load(stream_, bytes); }
  TMemStream& Stream() { return stream_; }
  TFieldReader& Reader() { return reader_; }

 private:
  TMemStream stream_;
  TFieldReader reader_{stream_};
};

// What a writer produces.
inline std::string Written(const std::function<bool(TFieldWriter&)>& write, bool* ok = nullptr) {
  TMemStream stream;
  stream.Open();
  TFieldWriter writer(stream);
  const bool done = write(writer);
  if (ok) *ok = done;
  return Contents(stream);
}

// What a record's Write produced.
template <class Record>
std::string Written(Record& record) {
  TMemStream stream;
  stream.Open();
  TFieldWriter writer(stream);
  record.Write(writer);
  return Contents(stream);
}

// Runs a reader over the bytes; `consumed` is where it stopped.
inline bool ReadFrom(const std::string& bytes, const std::function<bool(TFieldReader&)>& read,
                     std::size_t* consumed = nullptr) {
  TMemStream stream;
  Load(stream, bytes);
  TFieldReader reader(stream);
  const bool ok = read(reader);
  if (consumed) *consumed = stream.Position();
  return ok;
}

}  // namespace testsupport
