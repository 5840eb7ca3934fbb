// The stored field encodings, byte for byte, over every target.
#include "base/field_io.h"

#include <cstring>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

#include "base/mem_stream.h"
#include "base/serializers.h"
#include "platform/file.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Le16;
using testsupport::Le32;

std::string Bytes(HGLOBAL block) {
  return std::string(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
}

std::string LongText(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TChooseFontDialog::TData SampleFont() {
  TChooseFontDialog::TData f;
  f.Flags = 0x30103;
  f.LogFont.lfHeight = -17;
  f.LogFont.lfWidth = 3;
  f.LogFont.lfEscapement = 900;
  f.LogFont.lfOrientation = 450;
  f.LogFont.lfWeight = FW_BOLD;
  f.LogFont.lfItalic = 1;
  f.LogFont.lfUnderline = 2;
  f.LogFont.lfStrikeOut = 3;
  f.LogFont.lfCharSet = 4;
  f.LogFont.lfOutPrecision = 11;
  f.LogFont.lfClipPrecision = 6;
  f.LogFont.lfQuality = 7;
  f.LogFont.lfPitchAndFamily = 8;
  std::strcpy(f.LogFont.lfFaceName, "Arial");
  f.PointSize = 170;
  f.Color = RGB(1, 2, 3);
  f.FontType = 0x6000;
  f.SizeMin = 8;
  f.SizeMax = 72;
  return f;
}

// The 82 bytes of SampleFont, written out field by field.
std::string SampleFontBytes() {
  std::string b = Le32(0x30103) + Le32(static_cast<std::uint32_t>(-17)) + Le32(3) + Le32(900) + Le32(450) +
                  Le32(700) + std::string("\x01\x02\x03\x04\x0B\x06\x07\x08", 8);
  std::string face(32, '\0');
  std::memcpy(face.data(), "Arial", 5);
  b += face + Le32(170) + Le32(0x030201) + Le16(0x6000) + Le32(8) + Le32(72);
  return b;
}

// A DIB whose bits are not all zero, so their copy shows.
TDib MakeDib(LONG w, LONG h, WORD bits) {
  TDib dib(w, h, bits);
  BYTE* p = static_cast<BYTE*>(GlobalLock(dib.Handle()));
  for (std::size_t i = sizeof(BITMAPINFOHEADER); i < dib.SizeDib(); ++i) p[i] = static_cast<BYTE>(i * 7);
  return dib;
}

std::string DibHeader(std::uint32_t dibSize, std::uint32_t bitsOffset) {
  return Le16(0x4D42) + Le32(dibSize + 40) + Le16(0) + Le16(0) + Le32(bitsOffset);
}

// Writes through a TFieldWriter on each kind of target and returns the bytes.
using WriteFn = std::function<bool(TFieldWriter&)>;

std::string ViaFile(const WriteFn& write) {
  testsupport::TempDir dir;
  {
    TFile file(dir.Win("out.bin"), TFile::ReadWrite | TFile::Create | TFile::Truncate);
    TFieldWriter w(file);
    EXPECT_TRUE(write(w));
  }
  return dir.Read("out.bin");
}

std::string ViaMemStream(const WriteFn& write) {
  TMemStream stream(16);
  EXPECT_TRUE(stream.Open());
  TFieldWriter w(stream);
  EXPECT_TRUE(write(w));
  return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

std::string ViaStdio(const WriteFn& write) {
  std::FILE* f = std::tmpfile();
  TStdioBytes sink(f);
  TFieldWriter w(sink);
  EXPECT_TRUE(write(w));
  std::string out(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  std::fclose(f);
  return out;
}

// A TMemStream holding the given bytes, positioned at 0.
struct Stored {
  explicit Stored(const std::string& bytes) {
    stream.Open();
    stream.Write(bytes.data(), static_cast<long>(bytes.size()));
    stream.Seek(0);
  }
  TMemStream stream;
};

}  // namespace

TEST(FieldEncoding, EveryTargetStoresTheSameBytes) {
  const std::string text70000 = LongText(70000);
  const TDib dib8 = MakeDib(640, 480, 8);
  const std::size_t dib8Size = 40 + 256 * 4 + 640 * 480;
  const TDib dib24 = MakeDib(3, 2, 24), dib1 = MakeDib(9, 1, 1), dib4 = MakeDib(2, 2, 4), dib2 = MakeDib(4, 1, 2);
  auto dibBytes = [](const TDib& d) { return std::string(static_cast<const char*>(GlobalLock(d.Handle())), d.SizeDib()); };

  struct Case {
    const char* what;
    WriteFn write;
    std::string bytes;
  };
  const Case cases[] = {
      {"int32", [](TFieldWriter& w) { return w.Int32(-2); }, "\xFE\xFF\xFF\xFF"},
      {"colour", [](TFieldWriter& w) { return w.Int32(static_cast<std::int32_t>(RGB(0x11, 0x22, 0x33))); }, std::string("\x11\x22\x33\x00", 4)},
      {"rectangle", [](TFieldWriter& w) { return w.Rect(TRect(1, -2, 300, 400)); },
       Le32(1) + Le32(0xFFFFFFFE) + Le32(300) + Le32(400)},
      {"point", [](TFieldWriter& w) { return w.Point(TPoint(5, -6)); }, Le32(5) + Le32(0xFFFFFFFA)},
      {"size", [](TFieldWriter& w) { return w.Size(TSize(7, 8)); }, Le32(7) + Le32(8)},
      {"empty string", [](TFieldWriter& w) { return w.String(""); }, std::string("\0\0", 2)},
      {"string", [](TFieldWriter& w) { return w.String("M\xFCll"); }, Le16(4) + "M\xFCll"},
      {"string up to its zero", [](TFieldWriter& w) { return w.String(std::string("ab\0cd", 5)); }, Le16(2) + "ab"},
      {"70000-byte string", [&](TFieldWriter& w) { return w.String(text70000); }, "\xFF\xFF" + text70000.substr(0, 65535)},
      {"long string", [](TFieldWriter& w) { return w.LongString("abc"); }, Le32(3) + "abc"},
      {"empty long string", [](TFieldWriter& w) { return w.LongString(""); }, Le32(0)},
      {"long string up to its zero", [](TFieldWriter& w) { return w.LongString(std::string("x\0y", 3)); }, Le32(1) + "x"},
      {"font record", [](TFieldWriter& w) { return w.FontData(SampleFont()); }, SampleFontBytes()},
      {"640x480 8-bit DIB", [&](TFieldWriter& w) { return w.Dib(&dib8); }, DibHeader(dib8Size, 1078) + dibBytes(dib8)},
      {"24-bit DIB", [&](TFieldWriter& w) { return w.Dib(&dib24); }, DibHeader(40 + 12 * 2, 54) + dibBytes(dib24)},
      {"1-bit DIB", [&](TFieldWriter& w) { return w.Dib(&dib1); }, DibHeader(40 + 8 + 4, 62) + dibBytes(dib1)},
      {"4-bit DIB", [&](TFieldWriter& w) { return w.Dib(&dib4); }, DibHeader(40 + 64 + 8, 118) + dibBytes(dib4)},
      {"2-bit DIB counts -1 colours", [&](TFieldWriter& w) { return w.Dib(&dib2); }, DibHeader(dib2.SizeDib(), 50) + dibBytes(dib2)},
  };
  ASSERT_EQ(dib8.SizeDib(), dib8Size);
  ASSERT_EQ(SampleFontBytes().size(), 82u);
  for (const auto& c : cases) {
    EXPECT_EQ(ViaFile(c.write), c.bytes) << c.what;
    EXPECT_EQ(ViaMemStream(c.write), c.bytes) << c.what;
    EXPECT_EQ(ViaStdio(c.write), c.bytes) << c.what;
  }
}

TEST(FieldEncoding, FreeFunctionsOfFileAndMemStreamAgree) {
  testsupport::TempDir dir;
  const TDib dib = MakeDib(4, 4, 8);
  {
    TFile file(dir.Win("f.bin"), TFile::WriteOnly | TFile::Create | TFile::Truncate);
    EXPECT_TRUE(WriteInt32(file, 42));
    EXPECT_TRUE(WriteRect(file, TRect(1, 2, 3, 4)));
    EXPECT_TRUE(WritePoint(file, TPoint(5, 6)));
    EXPECT_TRUE(WriteSize(file, TSize(7, 8)));
    EXPECT_TRUE(WriteString(file, "Text"));
    EXPECT_TRUE(WriteFontData(file, SampleFont()));
    EXPECT_TRUE(WriteDib(file, &dib));
    EXPECT_FALSE(WriteDib(file, nullptr));  // no DIB: nothing written
  }
  TMemStream stream;
  ASSERT_TRUE(stream.Open());
  EXPECT_TRUE(WriteInt32(stream, 42));
  EXPECT_TRUE(WriteRect(stream, TRect(1, 2, 3, 4)));
  EXPECT_TRUE(WritePoint(stream, TPoint(5, 6)));
  EXPECT_TRUE(WriteSize(stream, TSize(7, 8)));
  EXPECT_TRUE(WriteString(stream, "Text"));
  EXPECT_TRUE(WriteFontData(stream, SampleFont()));
  EXPECT_TRUE(WriteDib(stream, &dib));
  EXPECT_FALSE(WriteDib(stream, nullptr));
  const std::string fileBytes = dir.Read("f.bin");
  EXPECT_EQ(fileBytes, std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size()));

  // And both read it back.
  TFile file(dir.Win("f.bin"), TFile::ReadOnly);
  stream.Seek(0);
  std::int32_t i1 = 0, i2 = 0;
  TRect r1, r2;
  TPoint p1, p2;
  TSize s1, s2;
  std::string t1, t2;
  TChooseFontDialog::TData f1, f2;
  ASSERT_TRUE(ReadInt32(file, i1) && ReadRect(file, r1) && ReadPoint(file, p1) && ReadSize(file, s1) &&
              ReadString(file, t1) && ReadFontData(file, f1));
  ASSERT_TRUE(ReadInt32(stream, i2) && ReadRect(stream, r2) && ReadPoint(stream, p2) && ReadSize(stream, s2) &&
              ReadString(stream, t2) && ReadFontData(stream, f2));
  HGLOBAL d1 = ReadDib(file), d2 = ReadDib(stream);
  ASSERT_NE(d1, nullptr);
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(i1, 42);
  EXPECT_EQ(r1, TRect(1, 2, 3, 4));
  EXPECT_EQ(p1, TPoint(5, 6));
  EXPECT_EQ(s1, TSize(7, 8));
  EXPECT_EQ(t1, "Text");
  EXPECT_EQ(std::tie(i1, r1, p1, s1, t1), std::tie(i2, r2, p2, s2, t2));
  EXPECT_EQ(f1.PointSize, 170);
  EXPECT_STREQ(f2.LogFont.lfFaceName, "Arial");
  EXPECT_EQ(Bytes(d1), std::string(static_cast<const char*>(GlobalLock(dib.Handle())), dib.SizeDib()));
  EXPECT_EQ(Bytes(d1), Bytes(d2));
  GlobalFree(d1);
  GlobalFree(d2);
}

TEST(FieldReading, StringsEndAtTheirFirstZeroAndLongOnesAreCut) {
  struct Case {
    const char* what;
    std::string stored;
    std::string text;
  };
  const std::string text70000 = LongText(70000);
  const Case cases[] = {
      {"empty", std::string("\0\0", 2), ""},
      {"plain", Le16(3) + "abc", "abc"},
      {"zero inside", Le16(5) + std::string("ab\0cd", 5), "ab"},
      {"length taken as unsigned", "\xFF\xFF" + text70000.substr(0, 65535), text70000.substr(0, 65535)},
  };
  for (const auto& c : cases) {
    Stored s(c.stored);
    std::string text = "old";
    EXPECT_TRUE(ReadString(s.stream, text)) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(s.stream.Position(), c.stored.size()) << c.what;
  }
}

TEST(FieldReading, NothingIsReadPastTheEndAndOutputsStayAsTheyWere) {
  struct Case {
    const char* what;
    std::string stored;
    std::function<bool(TFieldReader&)> read;
  };
  std::int32_t value = 77;
  std::string text = "keep";
  TRect rect(9, 9, 9, 9);
  TChooseFontDialog::TData font = SampleFont();
  const Case cases[] = {
      {"int32 of 2 bytes", "\x01\x02", [&](TFieldReader& r) { return r.Int32(value); }},
      {"rectangle of 12 bytes", std::string(12, '\x01'), [&](TFieldReader& r) { return r.Rect(rect); }},
      {"string longer than the data", Le16(10) + "abc", [&](TFieldReader& r) { return r.String(text); }},
      {"string without its length", "\x05", [&](TFieldReader& r) { return r.String(text); }},
      {"long string of 4 GB", Le32(0xFFFFFFF0) + "abc", [&](TFieldReader& r) { return r.LongString(text); }},
      {"font record of 81 bytes", SampleFontBytes().substr(0, 81), [&](TFieldReader& r) { return r.FontData(font); }},
  };
  for (const auto& c : cases) {
    Stored s(c.stored);
    TFieldReader reader(s.stream);
    EXPECT_FALSE(c.read(reader)) << c.what;
    EXPECT_FALSE(reader.Ok()) << c.what;
  }
  EXPECT_EQ(value, 77);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(rect, TRect(9, 9, 9, 9));
  EXPECT_EQ(font.PointSize, 170);
}

TEST(FieldReading, AFailureHoldsUntilTheReaderIsMoved) {
  Stored s(Le32(1) + Le32(2));
  TFieldReader reader(s.stream);
  std::int32_t a = 0, b = 0;
  TRect r;
  EXPECT_TRUE(reader.Int32(a));
  EXPECT_FALSE(reader.Rect(r));  // 4 bytes left: fails without taking them
  EXPECT_FALSE(reader.Int32(b));
  EXPECT_TRUE(reader.SeekTo(4));  // as a format skips to a record's stored end
  EXPECT_TRUE(reader.Int32(b));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST(FieldReading, FontRecordClearsItsMemoryOnlyFields) {
  Stored s(SampleFontBytes());
  TChooseFontDialog::TData font;
  char style[] = "Fett";
  font.Error = 7;
  font.DC = reinterpret_cast<HDC>(0x1234);
  font.Style = style;
  ASSERT_TRUE(ReadFontData(s.stream, font));
  EXPECT_EQ(font.Error, 0u);
  EXPECT_EQ(font.DC, nullptr);
  EXPECT_EQ(font.Style, nullptr);
  const auto want = SampleFont();
  EXPECT_EQ(font.Flags, want.Flags);
  EXPECT_EQ(std::memcmp(&font.LogFont, &want.LogFont, sizeof(LOGFONT)), 0);
  EXPECT_EQ(font.Color, want.Color);
  EXPECT_EQ(font.FontType, want.FontType);
  EXPECT_EQ(font.SizeMin, 8);
  EXPECT_EQ(font.SizeMax, 72);
  EXPECT_EQ(s.stream.Position(), 82u);
}

TEST(FieldReading, DamagedDibRecordsAreRefused) {
  const std::string dib40(40, '\x01');
  struct Case {
    const char* what;
    std::string stored;
    std::size_t positionAfter;
  };
  const Case cases[] = {
      {"not BM: its 14 bytes are consumed", "XX" + DibHeader(40, 54).substr(2) + dib40, 14},
      {"size field beyond the data", DibHeader(1000, 54) + dib40, 14},
      {"size field of 4 GB", DibHeader(0xFFFFFFFF - 40, 54) + dib40, 14},
      {"size field below 40", Le16(0x4D42) + Le32(20) + Le16(0) + Le16(0) + Le32(54) + dib40, 14},
      {"packed DIB shorter than its header", DibHeader(39, 54) + dib40, 14},
      {"header cut short", DibHeader(40, 54).substr(0, 10), 0},
  };
  for (const auto& c : cases) {
    Stored s(c.stored);
    EXPECT_EQ(ReadDib(s.stream), nullptr) << c.what;
    EXPECT_EQ(s.stream.Position(), c.positionAfter) << c.what;
  }
  // The smallest sound record: a bare info header.
  Stored ok(DibHeader(40, 54) + dib40);
  HGLOBAL block = ReadDib(ok.stream);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Bytes(block), dib40);
  GlobalFree(block);
}

TEST(FieldEncoding, LongStringsOnAHandle) {
  testsupport::TempDir dir;
  TFile file(dir.Win("x.bin"), TFile::ReadWrite | TFile::Create);
  ASSERT_TRUE(WriteLongString(file.GetHandle(), "Spalte"));
  ASSERT_TRUE(WriteLongString(file.GetHandle(), ""));
  EXPECT_EQ(dir.Read("x.bin"), Le32(6) + "Spalte" + Le32(0));
  file.SeekToBegin();
  std::string a = "x", b = "x", c = "keep";
  EXPECT_TRUE(ReadLongString(file.GetHandle(), a));
  EXPECT_TRUE(ReadLongString(file.GetHandle(), b));
  EXPECT_FALSE(ReadLongString(file.GetHandle(), c));
  EXPECT_EQ(a, "Spalte");
  EXPECT_EQ(b, "");
  EXPECT_EQ(c, "keep");
}

TEST(FieldEncoding, StringsThroughABufferedStream) {
  std::FILE* f = std::tmpfile();
  ASSERT_TRUE(WriteStringToStream(f, "Hallo"));
  ASSERT_TRUE(WriteStringToStream(f, ""));
  std::fputc(9, f);  // a length byte without its partner
  std::rewind(f);
  std::string a, b, c = "keep";
  EXPECT_TRUE(ReadStringFromStream(f, a));
  EXPECT_TRUE(ReadStringFromStream(f, b));
  EXPECT_FALSE(ReadStringFromStream(f, c));
  EXPECT_EQ(a, "Hallo");
  EXPECT_EQ(b, "");
  EXPECT_EQ(c, "keep");
  std::rewind(f);
  char raw[7] = {};
  ASSERT_EQ(std::fread(raw, 1, 7, f), 7u);
  EXPECT_EQ(std::string(raw, 7), Le16(5) + "Hallo");
  std::fclose(f);
  EXPECT_FALSE(WriteStringToStream(nullptr, "x"));
  EXPECT_FALSE(ReadStringFromStream(nullptr, a));
}

TEST(FieldEncoding, WriterPatchesARecordLength) {
  TMemStream stream;
  stream.Open();
  TFieldWriter w(stream);
  const std::int64_t start = w.Position();
  w.Int32(0);
  w.String("Inhalt");
  const std::int64_t end = w.Position();
  ASSERT_TRUE(w.SeekTo(start));
  w.Int32(static_cast<std::int32_t>(end - start));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size()), Le32(12) + Le16(6) + "Inhalt");
}

// The block buffer must read as the handle itself would: the same bytes,
// positions and failures, whatever the block size.
TEST(BufferedHandleReading, ReadsAsTheHandleDoesAcrossBlockEnds) {
  testsupport::TempDir dir;
  const std::string content = LongText(100);
  dir.Write("x.bin", content);
  struct TStep {
    std::int64_t seekTo;  // -1: read on
    std::size_t count;
  };
  const TStep steps[] = {{-1, 4},  {-1, 6},  {-1, 1},  {2, 3},   {-1, 20}, {90, 8},
                         {-1, 3},  {-1, 2},  {40, 0},  {40, 60}, {0, 101}, {5, 95}};
  for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{64}, std::size_t{4096}}) {
    SCOPED_TRACE(block);
    TFile plainFile(dir.Win("x.bin"), TFile::ReadOnly);
    TFile bufferedFile(dir.Win("x.bin"), TFile::ReadOnly);
    plainFile.Seek(10);
    bufferedFile.Seek(10);
    THandleBytes plain(plainFile.GetHandle());
    TBufferedHandleBytes buffered(bufferedFile.GetHandle(), block);
    EXPECT_EQ(buffered.Length(), 100);
    TFieldReader a(plain), b(buffered);
    for (const TStep& step : steps) {
      SCOPED_TRACE(step.seekTo);
      SCOPED_TRACE(step.count);
      if (step.seekTo >= 0) {
        EXPECT_TRUE(a.SeekTo(step.seekTo));
        EXPECT_TRUE(b.SeekTo(step.seekTo));
      }
      std::string x(step.count, '-'), y(step.count, '-');
      const bool gotA = a.Bytes(x.data(), x.size());
      EXPECT_EQ(b.Bytes(y.data(), y.size()), gotA);
      EXPECT_EQ(y, x);
      EXPECT_EQ(b.Position(), a.Position());
      EXPECT_EQ(b.Remaining(), a.Remaining());
      EXPECT_EQ(b.Ok(), a.Ok());
    }
  }
}

TEST(BufferedHandleReading, LeavesTheHandleWhereReadingEnded) {
  testsupport::TempDir dir;
  dir.Write("x.bin", Le32(7) + Le16(3) + "abc" + "rest");
  TFile file(dir.Win("x.bin"), TFile::ReadOnly);
  {
    TBufferedHandleBytes source(file.GetHandle(), 4);
    TFieldReader r(source);
    std::int32_t n = 0;
    std::string s;
    ASSERT_TRUE(r.Int32(n) && r.String(s));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(s, "abc");
    // The handle itself is not moved until the source is done.
    EXPECT_EQ(file.Position(), 0);
  }
  EXPECT_EQ(file.Position(), 9);
  // A second source starts where the first one left the handle.
  TBufferedHandleBytes source(file.GetHandle());
  char rest[4];
  ASSERT_TRUE(source.Get(rest, 4));
  EXPECT_EQ(std::string(rest, 4), "rest");
  EXPECT_EQ(source.Remaining(), 0u);
}

TEST(BufferedHandleReading, RefreshSeesWhatWasWrittenMeanwhile) {
  testsupport::TempDir dir;
  TFile file(dir.Win("x.bin"), TFile::ReadWrite | TFile::Create);
  ASSERT_EQ(file.Write("abcd", 4), 4);
  file.SeekToBegin();
  TBufferedHandleBytes source(file.GetHandle(), 64);
  char c = 0;
  ASSERT_TRUE(source.Get(&c, 1));
  EXPECT_EQ(c, 'a');
  // A write through the handle changes the file behind the buffer.
  ASSERT_EQ(file.Seek(1), 1);
  ASSERT_EQ(file.Write("XYZW", 4), 4);
  source.Refresh();
  EXPECT_EQ(source.Length(), 5);
  EXPECT_EQ(source.Position(), 1);
  char rest[4];
  ASSERT_TRUE(source.Get(rest, 4));
  EXPECT_EQ(std::string(rest, 4), "XYZW");
  EXPECT_FALSE(TFieldReader(source).Bytes(&c, 1));
}
