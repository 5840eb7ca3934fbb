// Animated-bitmap files: which headers are one, frame records of both
// versions, DIB blocks that do not end where they say, damaged files,
// frames beyond the memory limit, "FLX" files over a FLIC stream, and how
// frames are drawn over the captured background.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "media/animated_bitmap.h"
#include "platform/gdi/dc.h"
#include "tests/media/flic_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace flictest;
using testsupport::TempDir;

namespace {

// `magic` must supply at least three characters; just those are copied, without a terminating
// zero. The loop count of 3 is a marker that a later test expects back from LoadAbpFirstFrame.
TAnimatedBmpHeader Header(const char* magic, std::uint8_t flic, int frames, int w, int h, std::uint8_t version = 2) {
  TAnimatedBmpHeader header;
  std::memcpy(header.Magic.data(), magic, 3);
  header.FlicFlag = flic;
  header.FrameCount = static_cast<std::uint16_t>(frames);
  header.Width = static_cast<std::uint16_t>(w);
  header.Height = static_cast<std::uint16_t>(h);
  header.Version = version;
  header.LoopCount = 3;
  return header;
}

// Left and Top are not set here; a test that needs an offset or transparency changes the record
// afterwards.
TAnimatedBmpNodeInfo Record(int w, int h, int delay, const std::string& name = "") {
  TAnimatedBmpNodeInfo record;
  record.Width = w;
  record.Height = h;
  record.Delay = delay;
  record.Name = name;
  record.Transparent = 0;
  return record;
}

// An "ABP" file of the frames (version 2), each picture as a DIB block;
// `tail` is written after a frame's block, inside its stated length.
bool WriteAbp(const std::string& path, const std::vector<TDib>& frames, int padFrame = -1) {
  TFile file;
  if (!file.Open(path, TFile::ReadWrite | TFile::Create | TFile::Truncate)) return false;
  std::uint8_t bytes[kAnimatedBmpHeaderSize];
  // The first frame gives the size of the whole area, so `frames` must not be empty and no later
  // frame may be larger.
  Header("ABP", 0, static_cast<int>(frames.size()), frames[0].Width(), frames[0].Height()).Encode(bytes);
  if (file.Write(bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) return false;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The delays are 10, 20, 30 and so on, and the names "Bild 0", "Bild 1", so a test can tell
    // which record it got back.
    if (!WriteFrameRecord(Record(frames[i].Width(), frames[i].Height(), 10 * static_cast<int>(i + 1),
                                 "Bild " + std::to_string(i)),
                          file))
      return false;
    // The block begins with its length field, so this is also the position to patch when the block
    // is padded.
    const std::int64_t start = file.Position();
    if (!WriteDibBlock(file, &frames[i])) return false;
    if (static_cast<int>(i) == padFrame) {
      // Four bytes more inside the block: the picture no longer ends at its end.
      const std::int64_t end = file.Position();
      // The length runs from the start of the block to the new end, its own four bytes included.
      const std::uint32_t length = static_cast<std::uint32_t>(end - start + 4);
      file.Write("PAD!", 4);
      file.Seek(start);
      file.Write(&length, 4);
      // Returns behind the padding after the length was patched; otherwise the next record would
      // overwrite the block.
      file.Seek(end + 4);
    }
  }
  return file.Close();
}

// The index of a pixel is f * 10 + x + y, so no two frames are alike. The largest set used here,
// six frames of 40 x 30, reaches 50 + 39 + 29 = 118 and stays within a byte.
std::vector<TDib> Frames(int count, int w = 8, int h = 6) {
  std::vector<TDib> frames;
  for (int f = 0; f < count; ++f)
    frames.push_back(Picture(w, h, [f](int x, int y) { return static_cast<std::uint8_t>(f * 10 + x + y); }));
  return frames;
}

}  // namespace

TEST(AnimatedBitmapFile, OnlyAbpWithoutAndFlxWithTheFlicFlagAreAnimatedBitmaps) {
  // Magic and flag have to agree: each of the two known magics appears once with its own flag
  // value and once with the other's.
  struct Case {
    const char* magic;
    std::uint8_t flic;
    bool valid;
  } cases[] = {{"ABP", 0, true}, {"ABP", 1, false}, {"FLX", 1, true}, {"FLX", 0, false}, {"GIF", 0, false}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.magic) + " " + std::to_string(c.flic));
    std::uint8_t bytes[kAnimatedBmpHeaderSize];
    Header(c.magic, c.flic, 0, 4, 4).Encode(bytes);
    // An "FLX" file needs its FLIC stream even without frames.
    WriteBytes((dir.Path() / "a.abp").string(),
               std::string(reinterpret_cast<char*>(bytes), sizeof bytes) + FliStream(4, 4, 5, {FlicFrame({})}));
    TAnimatedBmpList list(nullptr, dir.Win("a.abp"), TPoint(), false);
    // LoadResult tells whether the file was accepted, not whether it has frames: a valid header
    // with a frame count of 0 gives 1 and an empty list.
    EXPECT_EQ(list.LoadResult, c.valid ? 1 : 0);
    EXPECT_EQ(list.Cache != nullptr, c.valid);
    EXPECT_EQ(list.Count(), 0);
    TAnimatedBmpHeader header;
    TAnimatedBmpNodeInfo record;
    EXPECT_EQ(LoadAbpFirstFrame(dir.Win("a.abp"), header, record), nullptr);  // no frames
  }
  // A GIF that is no animated bitmap waits for its frames with a cache and no file.
  WriteBytes((dir.Path() / "b.gif").string(), "GIF89a");
  TAnimatedBmpList gif(nullptr, dir.Win("b.gif"), TPoint(), false);
  EXPECT_NE(gif.Cache, nullptr);
  EXPECT_EQ(gif.File, nullptr);
  EXPECT_EQ(gif.Damaged, 0);
}

TEST(AnimatedBitmapFile, FrameRecordsOfVersionOneAndTwo) {
  TempDir dir;
  const std::vector<TDib> frames = Frames(2);
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    std::string file;
    std::uint8_t bytes[kAnimatedBmpHeaderSize];
    Header("ABP", 0, 2, 8, 6, static_cast<std::uint8_t>(version)).Encode(bytes);
    file.assign(reinterpret_cast<char*>(bytes), sizeof bytes);
    for (int i = 0; i < 2; ++i) {
      const std::string name = "Rahmen" + std::to_string(i);
      // The record is put together by hand so that the reader is not merely tested against the
      // writer. Colour, width, height, left, top and delay come first, then five single bytes, of
      // which the 2 comes back as Disposal, then the colour count. The name is a fixed-size field
      // in version 1 and a string with its length in version 2. The explicit 5 is needed because
      // the literal contains zero bytes.
      file += Le32(0x00FF00) + Le32(8) + Le32(6) + Le32(0) + Le32(0) + Le32(70 + i) + std::string("\1\0\2\0\1", 5) +
              Le32(16) + (version == 1 ? testsupport::Fixed(name, kFrameNameFieldSize) : testsupport::Str(name)) +
              std::string(kFrameRecordReserved, '\0');
      // WriteDibBlock writes to a TFile only, so each block goes through a scratch file, truncated
      // every time, and is read back as bytes.
      TFile block;
      const std::string blockPath = (dir.Path() / "block").string();
      ASSERT_TRUE(block.Open(dir.Win("block"), TFile::ReadWrite | TFile::Create | TFile::Truncate));
      ASSERT_TRUE(WriteDibBlock(block, &frames[i]));
      block.Close();
      file += ReadBytes(blockPath);
    }
    WriteBytes((dir.Path() / "v.abp").string(), file);
    TAnimatedBmpList list(nullptr, dir.Win("v.abp"), TPoint(3, 4), false);
    ASSERT_EQ(list.LoadResult, 1);
    ASSERT_EQ(list.Count(), 2);
    for (int i = 0; i < 2; ++i) {
      const TAnimatedBmpNodeInfo* info = list.GetFrameInfo(i);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->Name, "Rahmen" + std::to_string(i));
      EXPECT_EQ(info->Delay, 70 + i);
      EXPECT_EQ(info->TransparentColour, 0x00FF00u);
      EXPECT_EQ(info->Disposal, 2);
      EXPECT_EQ(info->ColourCount, 16);
      ASSERT_NE(list.GetFrameDib(i), nullptr);
      EXPECT_EQ(Indices(*list.GetFrameDib(i)), Indices(frames[i]));
    }
    // An index past the last frame or below zero gives null, for the record as for the picture.
    EXPECT_EQ(list.GetFrameInfo(2), nullptr);
    EXPECT_EQ(list.GetFrameDib(-1), nullptr);
  }
  // The writer always stores the name as a string.
  TFile out;
  ASSERT_TRUE(out.Open(dir.Win("r"), TFile::ReadWrite | TFile::Create | TFile::Truncate));
  ASSERT_TRUE(WriteFrameRecord(Record(1, 2, 3, "ab"), out));
  out.Close();
  EXPECT_EQ(ReadBytes((dir.Path() / "r").string()),
            Le32(0) + Le32(1) + Le32(2) + Le32(0) + Le32(0) + Le32(3) + std::string("\0\0\3\0\1", 5) + Le32(0) +
                testsupport::Str("ab") + std::string(7, '\0'));
}

TEST(AnimatedBitmapFile, APictureThatDoesNotEndAtItsBlockEndIsLeftOut) {
  TempDir dir;
  const std::vector<TDib> frames = Frames(3);
  ASSERT_TRUE(WriteAbp((dir.Path() / "p.abp").string(), frames, 1));
  TAnimatedBmpList list(nullptr, dir.Win("p.abp"), TPoint(), false);
  ASSERT_EQ(list.LoadResult, 1);
  ASSERT_EQ(list.Count(), 3);
  // The reader goes on from the stated end of a block, not from where the picture ended. Frame 1
  // therefore loses only its picture, and the record and picture of frame 2 are still read
  // correctly. Such a file is not treated as damaged.
  EXPECT_NE(list.GetFrameDib(0), nullptr);
  EXPECT_EQ(list.GetFrameDib(1), nullptr);
  ASSERT_NE(list.GetFrameDib(2), nullptr);
  EXPECT_EQ(Indices(*list.GetFrameDib(2)), Indices(frames[2]));
  EXPECT_EQ(list.GetFrameInfo(2)->Delay, 30);
  TAnimatedBmpHeader header;
  TAnimatedBmpNodeInfo record;
  // Both arguments are filled on the way: the header with the file's values and the record with
  // that of the frame.
  auto first = LoadAbpFirstFrame(dir.Win("p.abp"), header, record);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Indices(*first), Indices(frames[0]));
  EXPECT_EQ(header.LoopCount, 3);
  EXPECT_EQ(record.Name, "Bild 0");
}

TEST(AnimatedBitmapFile, DamagedFilesGiveAnEmptyListThatSaysSo) {
  TempDir dir;
  const std::vector<TDib> frames = Frames(2);
  ASSERT_TRUE(WriteAbp((dir.Path() / "good.abp").string(), frames));
  const std::string good = ReadBytes((dir.Path() / "good.abp").string());
  const std::size_t record = kAnimatedBmpHeaderSize;
  // Offsets count from the first record, where the width is at 4 and the left edge at 12. With the
  // name "Bild 0" the record takes 24 + 5 + 4 + 8 + 7 = 48 bytes, so the length of the first DIB
  // block is at record + 48. A width of 9 exceeds the area of 8, 0xFFFFFFFF is -1 as a signed left
  // edge, and a length of 2 is less than the length field itself.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"ends inside a record", good.substr(0, record + 20)},
      {"ends inside a DIB block", good.substr(0, good.size() - 10)},
      {"frame wider than the area", std::string(good).replace(record + 4, 4, Le32(9))},
      {"frame left of the area", std::string(good).replace(record + 12, 4, Le32(0xFFFFFFFF))},
      {"block longer than the file", std::string(good).replace(record + 48, 4, Le32(100000))},
      {"block shorter than its length", std::string(good).replace(record + 48, 4, Le32(2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes((dir.Path() / "bad.abp").string(), c.bytes);
    TAnimatedBmpList list(nullptr, dir.Win("bad.abp"), TPoint(), false);
    // Damage clears everything: in the file that ends inside a DIB block only the second frame is
    // hit, yet the first is not kept either.
    EXPECT_EQ(list.LoadResult, 0);
    EXPECT_EQ(list.Damaged, 1);
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(AnimatedBitmapFile, FramesBeyondTheMemoryLimitAreReadWhenTheyAreShown) {
  TempDir dir;
  const std::vector<TDib> frames = Frames(6, 40, 30);
  ASSERT_TRUE(WriteAbp((dir.Path() / "m.abp").string(), frames));
  const std::uint32_t size = static_cast<std::uint32_t>(frames[0].SizeDib());
  const std::uint32_t saved = TCacheInterface::DefaultLimit;
  // Room for two and a half pictures: two fit, and a third goes over the limit. It has to be set
  // before the list is made, because the list's cache takes its limit from here.
  TCacheInterface::DefaultLimit = size * 5 / 2;
  {
    TAnimatedBmpList list(nullptr, dir.Win("m.abp"), TPoint(), false);
    ASSERT_EQ(list.LoadResult, 1);
    ASSERT_EQ(list.Count(), 6);
    // Frame 2 passed the limit and frame 0 went; 3 to 5 were only indexed.
    std::vector<bool> held;
    for (const auto& node : list.Nodes) held.push_back(node->Picture != nullptr);
    EXPECT_EQ(held, (std::vector<bool>{false, true, true, false, false, false}));
    EXPECT_LE(list.Cache->CurrentSize(), list.Cache->Limit);
    // 5 and 3 were never loaded and 0 was loaded and dropped, so all three have to be read from
    // the file again. Each one must also push others out, since the size may not pass the limit
    // after any of them.
    for (int i : {5, 0, 3}) {
      SCOPED_TRACE(i);
      ASSERT_NE(list.GetFrameDib(i), nullptr);
      EXPECT_EQ(Indices(*list.GetFrameDib(i)), Indices(frames[static_cast<std::size_t>(i)]));
      EXPECT_LE(list.Cache->CurrentSize(), list.Cache->Limit);
    }
  }
  TCacheInterface::DefaultLimit = saved;
}

TEST(AnimatedBitmapFile, FlxFramesComeFromTheFlicStream) {
  TempDir dir;
  const std::vector<TDib> frames = MovingFrames(24, 10, 4);
  ASSERT_TRUE(WriteFlc(dir.Win("s.flc"), frames, 50));
  std::uint8_t bytes[kAnimatedBmpHeaderSize];
  // An "FLX" file is the header, then all frame records in a row, then one FLIC stream. The
  // records have no DIB blocks behind them, unlike in an "ABP" file.
  Header("FLX", 1, 4, 24, 10).Encode(bytes);
  TFile file;
  ASSERT_TRUE(file.Open(dir.Win("f.flx"), TFile::ReadWrite | TFile::Create | TFile::Truncate));
  file.Write(bytes, sizeof bytes);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(WriteFrameRecord(Record(24, 10, 20 + i), file));
  const std::string flc = ReadBytes((dir.Path() / "s.flc").string());
  file.Write(flc.data(), flc.size());
  file.Close();
  // Both values of the last constructor argument must give the same pictures and delays.
  for (bool memory : {false, true}) {
    SCOPED_TRACE(memory);
    TAnimatedBmpList list(nullptr, dir.Win("f.flx"), TPoint(), memory);
    ASSERT_EQ(list.LoadResult, 1);
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(list.GetFrameDib(i), nullptr);
      EXPECT_EQ(Indices(*list.GetFrameDib(i)), Indices(frames[static_cast<std::size_t>(i)]));
      EXPECT_EQ(list.GetFrameInfo(i)->Delay, 20 + i);
    }
    // Out of order from the stream.
    EXPECT_EQ(Indices(*list.FrameDibFromFlic(1)), Indices(frames[1]));
    // Four frames have the indices 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(list.FrameDibFromFlic(4), nullptr);
  }
  TAnimatedBmpHeader header;
  TAnimatedBmpNodeInfo record;
  // The stream lies behind all four records, so they are all read before the first picture, and
  // `record` ends with the delay 20 + 3.
  auto first = LoadAbpFirstFrame(dir.Win("f.flx"), header, record);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Indices(*first), Indices(frames[0]));
  EXPECT_EQ(record.Delay, 23);  // the last record read

  // A stream that does not decode: frames without pictures.
  const std::string broken = ReadBytes((dir.Path() / "f.flx").string());
  // Header and records stay complete and 130 bytes of the stream remain. A FLIC header takes 128
  // of them, so hardly anything of the first frame is left.
  WriteBytes((dir.Path() / "b.flx").string(), broken.substr(0, broken.size() - flc.size() + 130));
  TAnimatedBmpList list(nullptr, dir.Win("b.flx"), TPoint(), false);
  EXPECT_EQ(list.LoadResult, 0);
  // The records were read before the stream failed and are kept, in contrast to a damaged "ABP"
  // file, whose list ends up empty.
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetFrameDib(0), nullptr);
}

TEST(AnimatedBitmapFrames, FramesAreDrawnOverTheCapturedBackground) {
  // A 6 x 4 area at (2, 1) of a grey surface; frame 0 is opaque and fills
  // the area, frame 1 a 2 x 2 transparent picture at (3, 1) whose index 0
  // (black) is left out.
  TAnimatedBmpList list(nullptr, TPoint(2, 1), Header("ABP", 0, 0, 6, 4), nullptr);
  // RGBQUAD is ordered blue, green, red, so index 1 is red, index 0 black and any other index
  // green.
  auto colours = [](int i) { return i == 1 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{0, static_cast<BYTE>(i ? 255 : 0), 0, 0}; };
  TAnimatedBmpNodeInfo whole = Record(6, 4, 10);
  list.NewNode(std::make_unique<TDib>(Picture(6, 4, [](int, int) { return 2; }, colours)), whole);
  TAnimatedBmpNodeInfo part = Record(2, 2, 10);
  // Left and Top count from the corner of the area, not of the surface: with the area at (2, 1)
  // the picture covers (5, 2) to (6, 3).
  part.Left = 3;
  part.Top = 1;
  part.Transparent = 1;
  part.TransparentColour = RGB(0, 0, 0);
  // The left column has index 1, red, and the right column index 0, which matches the transparent
  // colour.
  list.NewNode(std::make_unique<TDib>(Picture(2, 2, [](int x, int) { return x == 0 ? 1 : 0; }, colours)), part);

  TBitmap surface(12, 8);
  surface.Image().fill(qRgb(128, 128, 128));
  TMemoryDC dc(surface);
  // Right and bottom are exclusive: 8 - 2 = 6 and 5 - 1 = 4 give the size of the area.
  list.DrawFrame(dc, 0, TRect(2, 1, 8, 5));
  EXPECT_EQ(surface.Image().pixel(2, 1) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF);  // nothing before the capture
  // The surface is still plain grey here, because the draw before the capture changed nothing. A
  // capture taken after a visible frame would keep that frame as background.
  list.GrabBackground(&dc, false);
  ASSERT_TRUE(list.BackgroundCaptured);
  list.DrawFrame(dc, 0, TRect(2, 1, 8, 5));
  EXPECT_EQ(surface.Image().pixel(2, 1) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(surface.Image().pixel(7, 4) & 0xFFFFFF, 0x00FF00u);
  // The first pixel to the right of the area, which must stay untouched.
  EXPECT_EQ(surface.Image().pixel(8, 4) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF);
  list.DrawFrame(dc, 1, TRect(2, 1, 8, 5));
  const QImage& shown = surface.Image();
  EXPECT_EQ(shown.pixel(5, 2) & 0xFFFFFF, 0xFF0000u);                     // the picture's red column
  EXPECT_EQ(shown.pixel(6, 2) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF);  // left out: the background
  // Drawing a frame starts again from the captured background, so the green of frame 0 does not
  // remain around the smaller picture.
  EXPECT_EQ(shown.pixel(2, 1) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF);  // frame 0 is gone
  EXPECT_TRUE(list.AnyTransparent());
  list.PaintFrame(7);  // outside the frames: nothing
  EXPECT_EQ(list.ShownFrame, -1);
}
