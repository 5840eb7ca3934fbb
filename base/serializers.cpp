#include "base/serializers.h"

#include "base/files.h"

namespace {

// A TBaseFile at its current position.
class TBaseFileBytes : public TByteSink, public TByteSource {
 public:
  explicit TBaseFileBytes(TBaseFile& file) : file_(file) {}
  bool Put(const void* data, std::size_t count) override { return file_.Write(data, count) == count; }
  bool Get(void* data, std::size_t count) override { return file_.Read(data, count) == count; }
  std::uint64_t Remaining() const override {
    const std::int64_t at = file_.Position();
    const std::int64_t end = file_.SeekToEnd();
    file_.Seek(at);
    return at >= 0 && end > at ? static_cast<std::uint64_t>(end - at) : 0;
  }
  std::int64_t Position() const override { return file_.Position(); }
  bool Seek(std::int64_t position) override { return file_.Seek(position) == position; }

 private:
  TBaseFile& file_;
};

// One body for the TFile and TMemStream forms of each encoding.
template <typename Target>
struct Fields {
  static bool WriteInt32(Target& t, std::int32_t v) { return TFieldWriter(t).Int32(v); }
  static bool ReadInt32(Target& t, std::int32_t& v) { return TFieldReader(t).Int32(v); }
  static bool WriteRect(Target& t, const TRect& r) { return TFieldWriter(t).Rect(r); }
  static bool ReadRect(Target& t, TRect& r) { return TFieldReader(t).Rect(r); }
  static bool WritePoint(Target& t, const TPoint& p) { return TFieldWriter(t).Point(p); }
  static bool ReadPoint(Target& t, TPoint& p) { return TFieldReader(t).Point(p); }
  static bool WriteSize(Target& t, const TSize& s) { return TFieldWriter(t).Size(s); }
  static bool ReadSize(Target& t, TSize& s) { return TFieldReader(t).Size(s); }
  static bool WriteString(Target& t, std::string_view s) { return TFieldWriter(t).String(s); }
  static bool ReadString(Target& t, std::string& s) { return TFieldReader(t).String(s); }
  static bool WriteFontData(Target& t, const TChooseFontDialog::TData& f) { return TFieldWriter(t).FontData(f); }
  static bool ReadFontData(Target& t, TChooseFontDialog::TData& f) { return TFieldReader(t).FontData(f); }
  static bool WriteDib(Target& t, const TDib* d) { return TFieldWriter(t).Dib(d); }
  static HGLOBAL ReadDib(Target& t) { return TFieldReader(t).Dib(); }
};

using FileFields = Fields<TFile>;
using StreamFields = Fields<TMemStream>;

}  // namespace

bool WriteInt32(TFile& f, std::int32_t v) { return FileFields::WriteInt32(f, v); }
bool ReadInt32(TFile& f, std::int32_t& v) { return FileFields::ReadInt32(f, v); }
bool WriteRect(TFile& f, const TRect& r) { return FileFields::WriteRect(f, r); }
bool ReadRect(TFile& f, TRect& r) { return FileFields::ReadRect(f, r); }
bool WritePoint(TFile& f, const TPoint& p) { return FileFields::WritePoint(f, p); }
bool ReadPoint(TFile& f, TPoint& p) { return FileFields::ReadPoint(f, p); }
bool WriteSize(TFile& f, const TSize& s) { return FileFields::WriteSize(f, s); }
bool ReadSize(TFile& f, TSize& s) { return FileFields::ReadSize(f, s); }
bool WriteString(TFile& f, std::string_view s) { return FileFields::WriteString(f, s); }
bool ReadString(TFile& f, std::string& s) { return FileFields::ReadString(f, s); }
bool WriteFontData(TFile& f, const TChooseFontDialog::TData& d) { return FileFields::WriteFontData(f, d); }
bool ReadFontData(TFile& f, TChooseFontDialog::TData& d) { return FileFields::ReadFontData(f, d); }
bool WriteDib(TFile& f, const TDib* d) { return FileFields::WriteDib(f, d); }
HGLOBAL ReadDib(TFile& f) { return FileFields::ReadDib(f); }

bool WriteInt32(TMemStream& m, std::int32_t v) { return StreamFields::WriteInt32(m, v); }
bool ReadInt32(TMemStream& m, std::int32_t& v) { return StreamFields::ReadInt32(m, v); }
bool WriteRect(TMemStream& m, const TRect& r) { return StreamFields::WriteRect(m, r); }
bool ReadRect(TMemStream& m, TRect& r) { return StreamFields::ReadRect(m, r); }
bool WritePoint(TMemStream& m, const TPoint& p) { return StreamFields::WritePoint(m, p); }
bool ReadPoint(TMemStream& m, TPoint& p) { return StreamFields::ReadPoint(m, p); }
bool WriteSize(TMemStream& m, const TSize& s) { return StreamFields::WriteSize(m, s); }
bool ReadSize(TMemStream& m, TSize& s) { return StreamFields::ReadSize(m, s); }
bool WriteString(TMemStream& m, std::string_view s) { return StreamFields::WriteString(m, s); }
bool ReadString(TMemStream& m, std::string& s) { return StreamFields::ReadString(m, s); }
bool WriteFontData(TMemStream& m, const TChooseFontDialog::TData& d) { return StreamFields::WriteFontData(m, d); }
bool ReadFontData(TMemStream& m, TChooseFontDialog::TData& d) { return StreamFields::ReadFontData(m, d); }
bool WriteDib(TMemStream& m, const TDib* d) { return StreamFields::WriteDib(m, d); }
HGLOBAL ReadDib(TMemStream& m) { return StreamFields::ReadDib(m); }

bool WriteLongString(int handle, std::string_view text) {
  THandleBytes bytes(handle);
  return TFieldWriter(bytes).LongString(text);
}

bool ReadLongString(int handle, std::string& text) {
  THandleBytes bytes(handle);
  return TFieldReader(bytes).LongString(text);
}

bool WriteStringToStream(std::FILE* stream, std::string_view text) {
  if (!stream) return false;
  TStdioBytes bytes(stream);
  return TFieldWriter(bytes).String(text);
}

bool ReadStringFromStream(std::FILE* stream, std::string& text) {
  if (!stream) return false;
  TStdioBytes bytes(stream);
  return TFieldReader(bytes).String(text);
}

bool ReadTextFile(std::string_view path, std::string& text) {
  if (!FileExists(path)) return false;
  TFile file(path, TFile::ReadOnly);
  if (!file.IsOpen()) return false;
  const std::int64_t length = file.Length();
  if (length < 0) return false;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (file.Read(bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) return false;
  text.assign(bytes.c_str());
  return true;
}

bool WriteString(TBaseFile& f, std::string_view text) {
  TBaseFileBytes bytes(f);
  return TFieldWriter(bytes).String(text);
}
bool ReadString(TBaseFile& f, std::string& text) {
  TBaseFileBytes bytes(f);
  return TFieldReader(bytes).String(text);
}
bool WriteLongString(TBaseFile& f, std::string_view text) {
  TBaseFileBytes bytes(f);
  return TFieldWriter(bytes).LongString(text);
}
bool ReadLongString(TBaseFile& f, std::string& text) {
  TBaseFileBytes bytes(f);
  return TFieldReader(bytes).LongString(text);
}
bool WriteFontData(TBaseFile& f, const TChooseFontDialog::TData& font) {
  TBaseFileBytes bytes(f);
  return TFieldWriter(bytes).FontData(font);
}
bool ReadFontData(TBaseFile& f, TChooseFontDialog::TData& font) {
  TBaseFileBytes bytes(f);
  return TFieldReader(bytes).FontData(font);
}
bool WriteDib(TBaseFile& f, const TDib* dib) {
  TBaseFileBytes bytes(f);
  return TFieldWriter(bytes).Dib(dib);
}
HGLOBAL ReadDib(TBaseFile& f) {
  TBaseFileBytes bytes(f);
  return TFieldReader(bytes).Dib();
}
