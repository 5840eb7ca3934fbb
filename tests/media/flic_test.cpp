// The FLIC reader on hand-built FLI streams and on damaged files, and our
// FLC writer read back by the reader and by ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/flic.h"
#include "tests/media/flic_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace flictest;
using testsupport::TempDir;

namespace {

// Taking ints lets the expected pixels be written as plain literals; each one is cut to a byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}
// Negative packet counts are written as they are read: -3 becomes the byte 0xFD, which a reader
// taking signed counts sees as -3 again.
std::string Str(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// The file's frames as our reader gives them: frame 0 and `steps` more.
std::vector<std::vector<std::uint8_t>> Decoded(TFLX& flic, int steps) {
  // The reader must be Ok, because Frame is dereferenced before the first step. A failing
  // NextFrame ends the loop, so the result can hold fewer than steps + 1 entries.
  std::vector<std::vector<std::uint8_t>> frames{Indices(*flic.Frame)};
  for (int i = 0; i < steps && flic.NextFrame(); ++i) frames.push_back(Indices(*flic.Frame));
  return frames;
}

}  // namespace

TEST(FlcWriter, FramesReadBackAndTheRingFrameTurnsBackToTheFirst) {
  // Odd widths take the last-pixel word; 400 columns take the long skips,
  // and a first frame of runs of two and one needs more packets a line
  // than the line's count byte holds.
  struct Case {
    int w, h;
  } cases[] = {{7, 5}, {32, 12}, {400, 4}};
  // Each size writes nine pictures: six moving ones, one put in front and two added at the end.
  // The ring frame comes on top and is a second copy of the first picture.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    TempDir dir;
    std::vector<TDib> frames = MovingFrames(c.w, c.h, 6);
    // The line reads 4 4 5 4 4 5 and so on. At 400 columns that is 133 triples of two runs each
    // and a last single 4, 267 runs in all, where a byte counts to 255.
    frames.insert(frames.begin(), Picture(c.w, c.h, [](int x, int) { return static_cast<std::uint8_t>(x % 3 == 2 ? 5 : 4); }));
    // Every other pixel equal to its neighbour: many short runs per line.
    frames.push_back(Picture(c.w, c.h, [](int x, int y) { return static_cast<std::uint8_t>((x / 2 + y) % 3); }));
    // A change only in the last column.
    frames.push_back(TDib(frames.back()));
    // Rows are stored bottom up, so row h - 1 of the bits is the top line. The xor with a non-zero
    // value changes the index whatever it was, which leaves exactly one differing pixel in the
    // whole picture.
    frames.back().Bits()[(c.h - 1) * DibRowBytes(c.w, 8) + c.w - 1] ^= 0x55;
    ASSERT_TRUE(WriteFlc(dir.Win("a.flc"), frames, 40));

    TFLX flic(dir.Win("a.flc"), false);
    ASSERT_TRUE(flic.Ok);
    // Nine frames, without the ring frame.
    EXPECT_EQ(flic.FrameCount, frames.size());
    EXPECT_EQ(flic.Speed, 40u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      if (i > 0) {
        ASSERT_TRUE(flic.NextFrame());
      }
      EXPECT_EQ(flic.CurrentFrame, i);
      EXPECT_EQ(Indices(*flic.Frame), Indices(frames[i]));
      EXPECT_EQ(Colours(*flic.Frame), Colours(frames[i]));
    }
    ASSERT_TRUE(flic.NextFrame());  // the ring frame
    // The ring frame has a number of its own, one past the last frame, although its picture is
    // that of frame 0. The step after it therefore goes to frame 1; going to frame 0 would show
    // the first picture twice.
    EXPECT_EQ(flic.CurrentFrame, frames.size());
    EXPECT_EQ(Indices(*flic.Frame), Indices(frames[0]));
    EXPECT_EQ(Colours(*flic.Frame), Colours(frames[0]));
    ASSERT_TRUE(flic.NextFrame());
    EXPECT_EQ(flic.CurrentFrame, 1);
    EXPECT_EQ(Indices(*flic.Frame), Indices(frames[1]));

    // The same from memory.
    TFLX copy(dir.Win("a.flc"), true);
    ASSERT_TRUE(copy.Ok);
    EXPECT_EQ(Decoded(copy, 3).back(), Indices(frames[3]));
  }
}

TEST(FlcWriter, AnIdenticalFrameIsAFrameHeaderWithoutChunks) {
  TempDir dir;
  std::vector<TDib> frames = MovingFrames(16, 8, 4);  // frame 2 repeats frame 1
  ASSERT_TRUE(WriteFlc(dir.Win("same.flc"), frames, 50));
  const std::string file = ReadBytes((dir.Path() / "same.flc").string());
  // The header fields below are read at fixed offsets, so its 128 bytes have to be there first.
  ASSERT_GE(file.size(), 128u);
  // Little-endian read. Each char goes through uint8_t so that bytes from 0x80 up are not
  // sign-extended into the higher ones, and the top byte is widened to unsigned before the shift
  // by 24, which could overflow an int.
  auto get32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8 |
                                      static_cast<std::uint8_t>(file[at + 2]) << 16 |
                                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 3])) << 24);
  };
  EXPECT_EQ(get32(0), file.size());
  EXPECT_EQ(file.substr(4, 2), Le16(kFlcMagic));
  EXPECT_EQ(file.substr(6, 2), Le16(4));  // the ring frame is not counted
  EXPECT_EQ(get32(16), 50u);
  EXPECT_EQ(get32(34), kFlicUpdater);
  std::size_t at = get32(80);
  EXPECT_EQ(at, 128u);
  // The header holds the offsets of the first two frames. The second begins where the first ends,
  // at 128 plus the size that frame 0 carries in its first four bytes.
  EXPECT_EQ(get32(84), at + get32(at));
  // A frame starts with its own size, so adding it leads to the next frame; after two steps the
  // offset stands at frame 2.
  for (int f = 0; f < 2; ++f) at += get32(at);  // frames 0 and 1
  EXPECT_EQ(file.substr(at, 16), Le32(16) + Le16(kFlicFrameMagic) + Le16(0) + std::string(8, '\0'));
}

TEST(FlcWriter, RefusesPicturesWithoutTwoHundredFiftySixColours) {
  TempDir dir;
  TDib grey16(4, 4, 4);
  TDib truecolour(4, 4, 24);
  TDib fewer = Picture(4, 4, [](int, int) { return 0; });
  // Still 8 bits a pixel, but with a colour table of only 16 entries: the bit depth alone does not
  // make a picture acceptable.
  fewer.Info()->biClrUsed = 16;
  TFLXWriter writer;
  // The null pointer needs its cast, since the list's element type cannot be deduced from a bare
  // nullptr among TDib pointers.
  for (const TDib* picture : {&grey16, &truecolour, &fewer, static_cast<TDib*>(nullptr)})
    EXPECT_FALSE(writer.Create(dir.Win("x.flc"), 50, picture));
  TDib ok = Picture(4, 4, [](int, int) { return 1; });
  EXPECT_FALSE(writer.Create("", 50, &ok));
  // The same writer can be used after refused calls, and a speed of 0 is replaced by the default.
  ASSERT_TRUE(writer.Create(dir.Win("x.flc"), 0, &ok));
  EXPECT_EQ(writer.Speed, kFlicDefaultSpeed);
  TDib other = Picture(5, 4, [](int, int) { return 1; });
  // A refused frame does not spoil the file: Close still succeeds afterwards.
  EXPECT_FALSE(writer.AddFrame(&other));  // another size
  EXPECT_TRUE(writer.Close(&ok));
}

// FLI speeds count seventieths of a second, FLC speeds milliseconds. So 5 in an FLI gives 5 * 1000
// / 70 = 71 ms, rounded down, and 7 gives 100, while 50 in an FLC stays 50. A speed of 0 gives 71
// ms in both.
TEST(FlicReader, SpeedOfFliAndFlcHeaders) {
  struct Case {
    std::uint16_t magic, speed;
    std::uint32_t ms;
  } cases[] = {{kFliMagic, 5, 71}, {kFliMagic, 0, 71}, {kFliMagic, 7, 100}, {kFlcMagic, 50, 50}, {kFlcMagic, 0, 71}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.magic) + " " + std::to_string(c.speed));
    WriteBytes((dir.Path() / "s.fli").string(), FliStream(2, 2, c.speed, {FlicFrame({})}, c.magic));
    TFLX flic(dir.Win("s.fli"), false);
    EXPECT_TRUE(flic.Ok);
    EXPECT_EQ(flic.Speed, c.ms);
  }
}

TEST(FlicReader, HandBuiltChunksDecodeToKnownFrames) {
  // 5 x 3, so rows are padded; each case runs its chunks on a frame that
  // BYTE_RUN filled with 9 and COLOR_64 coloured.
  const std::string fill = Chunk(kFlicByteRun, Str({1, 5, 9, 1, 5, 9, 1, 5, 9}));
  // Two packets: entries 0-1, then after skipping 2 more, 4; 6 bits times 4.
  const std::string colours64 = Chunk(kFlicColour64, Le16(2) + Str({0, 2, 1, 2, 3, 4, 5, 6, 2, 1, 63, 0, 32}));
  struct Case {
    const char* name;
    std::string chunk;
    std::vector<std::uint8_t> pixels;  // top row first
  } cases[] = {
      {"byte run with copies", Chunk(kFlicByteRun, Str({2, 2, 7, -3, 1, 2, 3, 1, 5, 4, 2, 3, 6, -2, 8, 9})),
       Bytes({7, 7, 1, 2, 3, 4, 4, 4, 4, 4, 6, 6, 6, 8, 9})},
      {"line delta", Chunk(kFlicDeltaFli, Le16(1) + Le16(2) + Str({2, 1, 2, 5, 6, 1, -1, 3, 0})),
       Bytes({9, 9, 9, 9, 9, 9, 5, 6, 9, 3, 9, 9, 9, 9, 9})},
      {"black", Chunk(kFlicBlack, ""), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"copy", Chunk(kFlicCopy, Str({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})),
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
      // A line skip of 1, a last-pixel word, a line without packets, then
      // a repeated word: line 0 stays, line 1 ends in 4, line 2 gets 6 7 6 7.
      {"word delta", Chunk(kFlicDeltaFlc, Le16(2) + Le16(0xFFFF) + Le16(0x8004) + Le16(0) + Le16(1) + Str({0, -2, 6, 7})),
       Bytes({9, 9, 9, 9, 9, 9, 9, 9, 9, 4, 6, 7, 6, 7, 9})},
      {"stamp and unknown kinds", Chunk(kFlicStamp, Str({1, 2, 3})) + Chunk(99, ""),
       Bytes({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9})},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int chunks = c.name == std::string("stamp and unknown kinds") ? 2 : 1;
    std::string second = FlicFrame({c.chunk});
    // This case joins two chunks in one string, which FlicFrame counts as one. The chunk count at
    // offset 6 of the frame header is set to 2 so that the unknown kind is reached as well.
    if (chunks == 2) second.replace(6, 2, Le16(2));
    WriteBytes((dir.Path() / "k.fli").string(), FliStream(5, 3, 5, {FlicFrame({colours64, fill}), second}));
    TFLX flic(dir.Win("k.fli"), false);
    ASSERT_TRUE(flic.Ok);
    const RGBQUAD* t = flic.Frame->Colors();
    // Read before any NextFrame, since opening the file already decodes frame 0. Entry 0 has red 1
    // * 4 = 4, entry 1 blue 6 * 4 = 24, and entry 4 is 63, 0, 32 times 4. The second packet's skip
    // counts from the end of the first: 2 + 2 = 4.
    EXPECT_EQ((std::vector<int>{t[0].rgbRed, t[1].rgbBlue, t[4].rgbRed, t[4].rgbGreen, t[4].rgbBlue}),
              (std::vector<int>{4, 24, 252, 0, 128}));
    // Neither value can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(t[2].rgbRed + t[3].rgbRed, 0);  // skipped entries stay
    ASSERT_TRUE(flic.NextFrame());
    EXPECT_EQ(Indices(*flic.Frame), c.pixels);
  }
}

TEST(FlicReader, DamagedFramesFailAndRunsOffThePictureAreDropped) {
  const std::string fill = Chunk(kFlicByteRun, Str({1, 4, 1, 1, 4, 1}));
  struct Case {
    const char* name;
    // The replace calls damage one field each: offset 0 is the frame's size, 4 its magic, 6 its
    // chunk count, and 16 the size of the first chunk, right behind the frame header.
    std::string second;  // the second frame's bytes
    TFlicResult result;
  } cases[] = {
      {"chunk past its frame", FlicFrame({Chunk(kFlicCopy, Str({1, 2, 3, 4, 5, 6, 7, 8}))}).replace(16, 4, Le32(99)),
       TFlicResult::Damaged},
      {"frame past the file", FlicFrame({}).replace(0, 4, Le32(1000)), TFlicResult::Damaged},
      {"copy shorter than the picture", FlicFrame({Chunk(kFlicCopy, Str({1, 2, 3}))}), TFlicResult::Damaged},
      {"run past its chunk", FlicFrame({Chunk(kFlicByteRun, Str({1, -4, 1}))}), TFlicResult::Damaged},
      {"word delta past its chunk", FlicFrame({Chunk(kFlicDeltaFlc, Le16(3) + Le16(1) + Str({0, 5, 1}))}),
       TFlicResult::Damaged},
      {"colour packet past its chunk", FlicFrame({Chunk(kFlicColour256, Le16(1) + Str({0, 2, 1, 2, 3}))}),
       TFlicResult::Damaged},
      {"more chunks than the frame holds", FlicFrame({}).replace(6, 2, Le16(1)), TFlicResult::Damaged},
      {"another frame magic", FlicFrame({}).replace(4, 2, Le16(0x1234)), TFlicResult::BadFrame},
      {"frame of one byte", std::string(1, '\0'), TFlicResult::Damaged},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second frame is appended outside FliStream, so the header's size and frame count cover
    // only the first. It stands where a ring frame would, and NextFrame reads it from there.
    WriteBytes((dir.Path() / "d.fli").string(), FliStream(4, 2, 5, {FlicFrame({fill})}) + c.second);
    TFLX flic(dir.Win("d.fli"), false);
    ASSERT_TRUE(flic.Ok);
    EXPECT_FALSE(flic.NextFrame());
    EXPECT_EQ(flic.LastResult, c.result);
    // A failed step does not count: the reader stays at frame 0 and keeps its picture.
    EXPECT_EQ(flic.CurrentFrame, 0);
    ASSERT_NE(flic.Frame, nullptr);
  }

  // Runs that would leave the 4 x 2 picture: too long, past the last line,
  // a word run from the last column; the rest of each chunk still applies.
  const std::string off = FlicFrame({Chunk(kFlicByteRun, Str({2, 5, 7, -1, 3, 1, 4, 8})),
                                     Chunk(kFlicDeltaFli, Le16(1) + Le16(2) + Str({1, 3, 2, 1, 0, 1, 0, 1, 5})),
                                     Chunk(kFlicDeltaFlc, Le16(1) + Le16(2) + Str({0, -1, 2, 2, 1, 1, 6, 6}))});
  WriteBytes((dir.Path() / "o.fli").string(), FliStream(4, 2, 5, {FlicFrame({fill}), off}));
  TFLX flic(dir.Win("o.fli"), false);
  ASSERT_TRUE(flic.Ok);
  ASSERT_TRUE(flic.NextFrame());
  EXPECT_EQ(Indices(*flic.Frame), Bytes({2, 2, 1, 1, 8, 8, 8, 8}));
}

TEST(FlicReader, ShowNextAnswersFalseAtTheLastFrameAndShowLastRewindsAfterTheRing) {
  TempDir dir;
  const std::vector<TDib> frames = MovingFrames(12, 8, 4);
  ASSERT_TRUE(WriteFlc(dir.Win("r.flc"), frames, 50));
  TFLX flic(dir.Win("r.flc"), false);
  ASSERT_TRUE(flic.Ok);
  std::vector<bool> answers;
  // Four frames are numbered 0 to 3, so the third call reaches the last one and answers false.
  // That does not stop the reader: the next call goes on to the ring frame.
  for (int i = 0; i < 5; ++i) answers.push_back(flic.ShowNextFrame(nullptr, TPoint()));
  // Frames 1, 2, 3 (the last), the ring frame, frame 1 again.
  EXPECT_EQ(answers, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(flic.CurrentFrame, 1);
  EXPECT_EQ(Indices(*flic.Frame), Indices(frames[1]));
  flic.ShowNextFrame(nullptr, TPoint());
  flic.ShowNextFrame(nullptr, TPoint());
  flic.ShowNextFrame(nullptr, TPoint());  // the ring frame
  ASSERT_EQ(flic.CurrentFrame, 4);
  // The ring frame already lies past frame 3, and frames store changes to the picture before them,
  // so the last picture has to be built again by decoding from the start.
  flic.ShowLastFrame(nullptr, TPoint());
  EXPECT_EQ(flic.CurrentFrame, 3);
  EXPECT_EQ(Indices(*flic.Frame), Indices(frames[3]));
  flic.ShowFirstFrame(nullptr, TPoint());
  EXPECT_EQ(flic.CurrentFrame, 0);
  EXPECT_EQ(Indices(*flic.Frame), Indices(frames[0]));
}

TEST(FlicReader, FilesThatAreNoFlicGiveAReaderWithoutFrames) {
  TempDir dir;
  // Longer than a header, so it is turned down for its content and not for its length. The second
  // file has a good header but a wrong magic in its first frame, and the third does not exist.
  WriteBytes((dir.Path() / "n.flc").string(), std::string(200, 'x'));
  WriteBytes((dir.Path() / "f.flc").string(), FliStream(4, 2, 5, {FlicFrame({}).replace(4, 2, Le16(7))}));
  for (const char* name : {"n.flc", "f.flc", "fehlt.flc"}) {
    SCOPED_TRACE(name);
    TFLX flic(dir.Win(name), false);
    EXPECT_FALSE(flic.Ok);
    EXPECT_EQ(flic.Frame, nullptr);
    EXPECT_FALSE(flic.NextFrame());
  }
}

TEST(FlcWriter, FfmpegDecodesOurFilesToTheSameFrames) {
  TempDir dir;
  struct Case {
    int w, h;
  } cases[] = {{33, 17}, {64, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // Seven frames reach step 6, so the colour table changes twice, at steps 3 and 6.
    std::vector<TDib> frames = MovingFrames(c.w, c.h, 7);
    const std::string flc = (dir.Path() / "f.flc").string(), raw = (dir.Path() / "f.rgb").string();
    ASSERT_TRUE(WriteFlc(dir.Win("f.flc"), frames, 60));
    const std::string command = "ffmpeg -v error -y -i '" + flc + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'";
    // Needs ffmpeg on the search path; without it the shell returns a non-zero status and the test
    // fails.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string theirs = ReadBytes(raw);
    const std::size_t frameBytes = static_cast<std::size_t>(c.w) * c.h * 3;
    // More output than the counted frames is accepted, and only those frames are compared.
    ASSERT_GE(theirs.size(), frameBytes * frames.size());

    TFLX flic(dir.Win("f.flc"), false);
    ASSERT_TRUE(flic.Ok);
    for (std::size_t f = 0; f < frames.size(); ++f) {
      SCOPED_TRACE(f);
      if (f > 0) {
        ASSERT_TRUE(flic.NextFrame());
      }
      std::string ours;
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          // The raw output holds colours, not indices, so each index is looked up in the current
          // frame's table. Its rows run from the top without padding, 33 * 3 = 99 bytes for the
          // odd width, which is why the bytes are gathered pixel by pixel and not copied by row.
          const RGBQUAD& q = flic.Frame->Colors()[At(*flic.Frame, x, y)];
          ours += {static_cast<char>(q.rgbRed), static_cast<char>(q.rgbGreen), static_cast<char>(q.rgbBlue)};
        }
      EXPECT_EQ(ours, theirs.substr(f * frameBytes, frameBytes));
    }
  }
}
