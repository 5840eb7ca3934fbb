/*
 * Checks a GIF reader and writer, both held in TGIF, against files made on the spot. Reader tests
 * build GIF bytes with the fixtures, put them in a temporary folder, load them and compare result
 * codes, fields and pixels. Writer tests go the other way: MakeDib makes a bitmap, the writer puts
 * header, frame control, image, comment and trailer into an open file in that order, and a fresh
 * TGIF reads it back. IndexAt undoes the bitmap's row order and bit packing, so expected pixels
 * can be written from the top left. In sequential mode one object must load the same path again
 * and again, as it carries its place in the file from call to call.
 */
#include "pictures/gif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/pictures/format_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace picturetest;
using testsupport::TempDir;

namespace {

// Members are initialised in the order they are declared, so dir has to stand before path, which
// asks it for the file's name. A test that loads the same file several times keeps one of these
// alive itself.
struct Loaded {
  TempDir dir;
  std::string path;
  explicit Loaded(const std::string& bytes) : path(dir.Win("bild.gif")) { dir.Write("bild.gif", bytes); }
};

// The folder object lives for this one call. The checks that follow work on what the TGIF holds in
// memory, so this helper does not suit sequential mode, which comes back to the file.
int LoadGif(TGIF& gif, const std::string& bytes) {
  Loaded file(bytes);
  return gif.Load(file.path);
}

// Colour index of pixel (x, y), y from the top.
int IndexAt(const TGIF& gif, int x, int y) {
  // DIB rows are stored bottom-up: in a picture 8 rows high, y = 0 is stored row 7 and y = 7 is
  // stored row 0.
  const BYTE* row = gif.BitsPtr + DibRowBytes(gif.Width, gif.BitsPerPixel) * static_cast<std::size_t>(gif.Height - 1 - y);
  switch (gif.BitsPerPixel) {
    case 8: return row[x];
    // The left pixel of a pair sits in the high half of the byte: x = 2 reads the high half of
    // byte 1, x = 3 its low half.
    case 4: return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    // One bit per pixel, the highest bit leftmost: x = 10 is in byte 1 and is shifted down by 7 -
    // 2 = 5.
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
  }
}

// One char per pixel, row after row from the top, which is the order of GifImage::indices, so the
// two compare directly. Index 0 becomes a zero byte inside the string, not its end.
std::string Indices(const TGIF& gif) {
  std::string s;
  for (int y = 0; y < gif.Height; ++y)
    for (int x = 0; x < gif.Width; ++x) s += static_cast<char>(IndexAt(gif, x, y));
  return s;
}

// Builds a packed DIB: 40 bytes of header, four bytes for each colour, then the rows bottom-up.
// The indices run from the top left and must number at least width * height. The caller frees the
// block.
HGLOBAL MakeDib(int width, int height, int bits, const std::vector<COLORREF>& colours, const std::string& indices) {
  const std::size_t row = DibRowBytes(width, static_cast<WORD>(bits));
  // GHND hands out zeroed memory. The packing below relies on it, since it ORs pixels into shared
  // bytes; the row padding and each colour's fourth byte stay 0 as well.
  HGLOBAL dib = GlobalAlloc(GHND, 40 + 4 * colours.size() + row * height);
  auto* block = static_cast<BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biClrUsed = static_cast<DWORD>(colours.size());
  std::memcpy(block, &h, 40);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // A DIB colour is stored blue, green, red, while a COLORREF has red in its lowest byte, so the
    // order is turned round here.
    block[40 + 4 * i] = GetBValue(colours[i]);
    block[41 + 4 * i] = GetGValue(colours[i]);
    block[42 + 4 * i] = GetRValue(colours[i]);
  }
  BYTE* pixels = block + 40 + 4 * colours.size();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // An index above 127 may be a negative char. The cast to BYTE brings it back, so 200 stays
      // 200.
      const BYTE v = static_cast<BYTE>(indices[static_cast<std::size_t>(y * width + x)]);
      BYTE* line = pixels + row * static_cast<std::size_t>(height - 1 - y);
      // Below 8 bits an index must fit the depth: at 4 bits, a value above 15 at an odd x would
      // also set bits of its left neighbour.
      if (bits == 8) line[x] = v;
      else if (bits == 4) line[x / 2] |= static_cast<BYTE>((x & 1) ? v : v << 4);
      else line[x / 8] |= static_cast<BYTE>(v << (7 - x % 8));
    }
  GlobalUnlock(dib);
  return dib;
}

// The DIB has 1, 4 or 8 bits, so a table between those sizes moves up to the next one: 4 entries
// give 4 bits and 16 colours, 32 entries give 8 bits and 256.
TEST(GifReader, GlobalTableSizeGivesTheDibDepth) {
  struct Case {
    int entries;
    int bits;
    int colourCount;
  } cases[] = {{2, 1, 2}, {4, 4, 16}, {16, 4, 16}, {32, 8, 256}, {256, 8, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    GifImage image;
    image.width = 3;
    image.height = 2;
    // Only the indices 0 and 1 occur, so the same picture is valid even with the table of two
    // entries.
    image.indices = {0, 1, 0, 1, 1, 0};
    TGIF gif;
    ASSERT_EQ(LoadGif(gif, BuildGif(3, 2, Greys(c.entries), {image}, "87a")), kPictureOk);
    EXPECT_EQ(gif.BitsPerPixel, c.bits);
    EXPECT_EQ(gif.ColourCount, c.colourCount);
    EXPECT_EQ(gif.DibPtr->biClrUsed, static_cast<DWORD>(c.colourCount));
    EXPECT_EQ(Indices(gif), image.indices);
    // The table holds the file's colours, the rest stays black.
    const RGBQUAD last = gif.ColourTablePtr[c.entries - 1];
    // Entry i of the grey table has red 3 * i and blue 7 * i, cut to a byte. For 256 entries the
    // last red is 765 % 256 = 253 and the last blue 1785 % 256 = 249.
    EXPECT_EQ(last.rgbRed, (c.entries - 1) * 3 % 256);
    EXPECT_EQ(last.rgbBlue, (c.entries - 1) * 7 % 256);
    // Where the file's table fills the DIB's there is no entry behind it: with 16 of 16, index 16
    // would read past the table.
    if (c.colourCount > c.entries) {
      EXPECT_EQ(gif.ColourTablePtr[c.entries].rgbGreen, 0);
    }
  }
}

TEST(GifReader, WideCodesAndTableResetsDecode) {
  // Noise fills the string table several times over: the writer's encoder
  // widens its codes up to 12 bits and starts again, the reader must follow.
  std::string indices;
  // The fixed start value gives the same noise in each run; the unsigned 32-bit arithmetic wraps
  // by definition.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 200 * 100; ++i) {
    seed = seed * 1103515245 + 12345;
    // Stretches of 5000 pixels take turns: the first and third use 7 values and pack well, the
    // second and fourth use all 256 and hardly pack.
    indices += static_cast<char>((seed >> 16) % ((i / 5000) % 2 ? 256 : 7));
  }
  std::vector<COLORREF> colours;
  // Red alone already differs in each entry, so a wrong index also shows as a wrong colour in the
  // RGB comparison below.
  for (int i = 0; i < 256; ++i) colours.push_back(RGB(i, 255 - i, i * 7 % 256));
  HGLOBAL dib = MakeDib(200, 100, 8, colours, indices);
  TempDir dir;
  TGIF writer;
  writer.HasGlobalTable = 1;
  const int file = platform::FileOpen(dir.Win("w.gif"), platform::kOpenWrite | platform::kOpenCreate);
  ASSERT_GE(file, 0);
  EXPECT_TRUE(writer.WriteHeader(file, 200, 100, 8, dib));
  EXPECT_TRUE(writer.WriteImage(file, TGifFrameInfo{}, dib));
  EXPECT_TRUE(writer.WriteTrailer(file));
  // The file is opened again by name below, by the reader and by the outside program, so the
  // writer's handle is closed first.
  platform::FileClose(file);
  GlobalFree(dib);
  TGIF gif;
  ASSERT_EQ(gif.Load(dir.Win("w.gif")), kPictureOk);
  EXPECT_EQ(Indices(gif), indices);
  int width = 0, height = 0;
  std::vector<BYTE> rgb;
  ASSERT_TRUE(OutsidePixels("gif:" + (dir.Path() / "w.gif").string(), width, height, rgb));
  int ourWidth = 0, ourHeight = 0;
  // ImageMagick sees the same pixels in what the writer wrote.
  EXPECT_EQ(DibToRgb(reinterpret_cast<const BYTE*>(gif.DibPtr), GlobalSize(gif.DibHandle), ourWidth, ourHeight), rgb);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
}

// The DIB is as large as the 16 x 8 screen and the image is set into it. Left is rounded down to a
// pixel that starts a byte, so 3 becomes 0 at 1 bit and 2 at 4 bits. What hangs over is cut: left
// 14 with width 4 keeps 2 columns.
TEST(GifReader, ImagesArePlacedOnTheScreen) {
  struct Case {
    const char* what;
    int tableEntries, left, top, width, height;
    int result;
    int placedLeft, keptWidth, keptHeight;
  } cases[] = {
      {"1-bit, left 3 aligns to the byte", 2, 3, 1, 2, 2, kPictureOk, 0, 2, 2},
      {"4-bit, left 3 aligns to 2", 16, 3, 1, 2, 2, kPictureOk, 2, 2, 2},
      {"8-bit keeps left 3", 256, 3, 1, 2, 2, kPictureOk, 3, 2, 2},
      {"overhangs right and bottom: cut", 256, 14, 6, 4, 4, kPictureOk, 14, 2, 2},
      {"top at the screen height", 256, 0, 8, 2, 2, kPictureOutsideScreen, 0, 0, 0},
      {"top below the screen", 256, 0, 9, 2, 2, kPictureOutsideScreen, 0, 0, 0},
      {"left at the screen width", 256, 16, 0, 2, 2, kPictureOutsideScreen, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GifImage image;
    image.left = c.left;
    image.top = c.top;
    image.width = c.width;
    image.height = c.height;
    // Index 1 throughout makes the image stand out from the screen around it, which must stay 0.
    for (int i = 0; i < c.width * c.height; ++i) image.indices += static_cast<char>(1);
    TGIF gif;
    ASSERT_EQ(LoadGif(gif, BuildGif(16, 8, Greys(c.tableEntries), {image})), c.result);
    if (c.result != kPictureOk) {
      EXPECT_EQ(gif.DibHandle, nullptr);
      continue;
    }
    EXPECT_EQ(gif.ImageLeft, c.placedLeft);
    // RawLeft keeps the position as the file gives it, while ImageLeft is the rounded one where
    // the pixels really lie.
    EXPECT_EQ(gif.RawLeft, c.left);
    EXPECT_EQ(gif.ImageWidth, c.keptWidth);
    EXPECT_EQ(gif.ImageHeight, c.keptHeight);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        // The whole screen is walked, not just the image, so a pixel written outside the kept
        // rectangle fails too. Top is compared unrounded, as only left is moved.
        const bool inside =
            x >= c.placedLeft && x < c.placedLeft + c.keptWidth && y >= c.top && y < c.top + c.keptHeight;
        ASSERT_EQ(IndexAt(gif, x, y), inside ? 1 : 0) << x << "," << y;
      }
  }
}

TEST(GifReader, InterlacedRowsComeInFourPasses) {
  // Stored row k holds the value k; rows land at 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  GifImage image;
  image.width = 2;
  image.height = 10;
  image.interlaced = true;
  for (int k = 0; k < 10; ++k) image.indices += std::string(2, static_cast<char>(k));
  TGIF gif;
  ASSERT_EQ(LoadGif(gif, BuildGif(2, 10, Greys(16), {image})), kPictureOk);
  // This is the inverse of the landing order above: row 8 is stored second, so expected[8] is 1,
  // and row 1 is stored sixth, so expected[1] is 5.
  const int expected[10] = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};  // stored row of each image row
  for (int y = 0; y < 10; ++y) EXPECT_EQ(IndexAt(gif, 1, y), expected[y]) << y;
  EXPECT_EQ(IndexAt(gif, 0, 8), 1);  // the second row of the first pass
}

// Each Load on the same object goes on behind the image before it, and delivers that image
// together with the values of its own control block.
TEST(GifReader, SequentialModeDeliversImageAfterImage) {
  std::vector<GifImage> images(3);
  // Bit 0 is transparency, bit 1 user input, and the disposal starts at bit 2: 0x04 | 1 is
  // disposal 1 with transparency, 0x08 is disposal 2.
  const BYTE flags[3] = {0x04 | 1, 0x08, 0x02};  // disposal 1 + transparent; disposal 2; user input
  for (int i = 0; i < 3; ++i) {
    images[i].width = 2;
    images[i].height = 1;
    images[i].indices = {static_cast<char>(i + 1), static_cast<char>(i + 2)};
    // The file counts delays in hundredths of a second and TGIF in milliseconds, so the stored 7,
    // 14 and 21 come back as 70, 140 and 210.
    images[i].before = GraphicControl(flags[i], static_cast<std::uint16_t>(7 * (i + 1)), 3);
  }
  // The two comments stand in front of the first and the third image. The full text can therefore
  // be checked only when the reader has passed both, and the pieces must be joined in file order.
  images[0].before = Looping(0) + CommentBlock("erste ") + images[0].before;
  images[2].before += CommentBlock("dritte");
  Loaded file(BuildGif(2, 1, Greys(16), images));

  TGIF gif;
  gif.SequentialMode = 1;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(gif.Load(file.path), kPictureOk);
    EXPECT_EQ(IndexAt(gif, 0, 0), i + 1);
    EXPECT_EQ(IndexAt(gif, 1, 0), i + 2);
    EXPECT_EQ(gif.Delay, 70 * (i + 1));
    EXPECT_EQ(gif.Disposal, (flags[i] >> 2) & 7);
    EXPECT_EQ(gif.Transparent, flags[i] & 1);
    EXPECT_EQ(gif.UserInput, (flags[i] >> 1) & 1);
    EXPECT_EQ(gif.FrameCurrent, i);
  }
  // The fourth call finds no further image and says so with its own code. What was gathered on the
  // way, the loop count and the comment, must survive that call.
  EXPECT_EQ(gif.Load(file.path), kPictureNoImage);
  EXPECT_EQ(gif.LoopCount, 0);
  EXPECT_EQ(gif.Comment, "erste dritte");
  EXPECT_EQ(gif.TransparentColour, RGB(9, 15, 21));  // entry 3 of the first image's table

  // The default mode gives the first image, also when the object loads again.
  TGIF first;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(first.Load(file.path), kPictureOk);
    EXPECT_EQ(IndexAt(first, 0, 0), 1);
  }
}

TEST(GifReader, LoopCountComesFromTheApplicationBlock) {
  GifImage image;
  image.indices = {1};
  image.before = Looping(5);
  TGIF gif;
  ASSERT_EQ(LoadGif(gif, BuildGif(1, 1, Greys(2), {image})), kPictureOk);
  EXPECT_EQ(gif.LoopCount, 5);
}

// The depth of the DIB is settled by the screen, not by the local table. A local table may be
// smaller than the 16 colours made here, but one of 256 does not fit and is refused.
TEST(GifReader, LocalTablesAgainstTheGlobalOne) {
  struct Case {
    const char* what;
    int global, local;
    int result;
  } cases[] = {
      {"local table replaces the global colours", 16, 16, kPictureOk},
      {"smaller local table", 16, 4, kPictureOk},
      {"local table without a global one", 0, 16, kPictureOk},
      {"local table larger than the DIB", 16, 256, kPictureBadIndex},
      {"no table at all", 0, 0, kPictureBadIndex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GifImage image;
    image.width = 2;
    image.indices = {1, 3};
    // Local entry i is (200, i, 100), so entry 3 cannot be mistaken for the global entry 3, which
    // is (9, 15, 21).
    for (int i = 0; i < c.local; ++i) image.local.push_back({200, static_cast<BYTE>(i), 100});
    image.before = GraphicControl(1, 0, 3);
    TGIF gif;
    // Without a global table the screen's packed bits still give the depth.
    std::string bytes = BuildGif(2, 1, Greys(c.global), {image});
    // Byte 10 follows 6 signature bytes and 4 of screen size. Its low three bits, here 3, mean 2
    // to the power 3 + 1 = 16 colours; the top bit stays clear, so no global table is announced.
    if (c.global == 0) bytes[10] = 3;
    ASSERT_EQ(LoadGif(gif, bytes), c.result);
    if (c.result != kPictureOk) continue;
    EXPECT_EQ(gif.HasLocalTable, 1);
    EXPECT_EQ(gif.ColourTablePtr[3].rgbRed, 200);
    EXPECT_EQ(gif.ColourTablePtr[3].rgbGreen, 3);
    EXPECT_EQ(gif.TransparentColour, RGB(200, 3, 100));
  }
}

TEST(GifReader, BackgroundColourComesFromTheGlobalTable) {
  GifImage image;
  image.indices = {0};
  TGIF gif;
  // The last argument is the background index: entry 2 of the grey table is (6, 10, 14). Without a
  // global table, as below, the background must be white.
  ASSERT_EQ(LoadGif(gif, BuildGif(1, 1, Greys(4), {image}, "89a", 2)), kPictureOk);
  EXPECT_EQ(gif.BackgroundColour, RGB(6, 10, 14));
  TGIF none;
  std::string bytes = BuildGif(1, 1, {}, {});
  ASSERT_EQ(LoadGif(none, bytes), kPictureNoImage);
  EXPECT_EQ(none.BackgroundColour, RGB(255, 255, 255));
}

std::string GoodGif() {
  GifImage image;
  image.width = 4;
  image.height = 2;
  image.indices = {1, 2, 3, 0, 3, 2, 1, 0};
  image.before = GraphicControl(0, 10, 0) + CommentBlock("Bild");
  return BuildGif(4, 2, Greys(4), {image});
}

TEST(GifReader, DamagedFilesGiveTheirCodeNeverACrash) {
  const std::string good = GoodGif();
  // Sets ready-made LZW bytes as the image data instead of indices. The usual size of 4 x 2 means
  // that a good stream yields exactly 8 pixels.
  auto image = [](std::string data, int width = 4, int height = 2) {
    GifImage i;
    i.width = width;
    i.height = height;
    i.data = std::move(data);
    return BuildGif(4, 2, Greys(4), {i});
  };
  // Codes of 3 bits: clear 4, end 5.
  auto codes = [](std::vector<int> list, int minimum = 2) {
    std::vector<std::pair<int, int>> c;
    // All codes of a list get the same width, so a list must end or clear before the reader would
    // widen its codes. That is why the list with too many pixels clears after every second one:
    // five pairs make 10 pixels for 8 places.
    for (int code : list) c.push_back({code, minimum + 1});
    return static_cast<char>(minimum) + SubBlocks(PackCodes(c));
  };
  // The cut positions follow from the layout: 6 signature bytes and 7 of screen descriptor end at
  // 13, and 4 colours of 3 bytes end at 25, where the first block starts. In the case of the
  // string past the frame, code 10 stands for two pixels: 1, 1 and the first 10 fill the 2 x 2
  // image, the second 10 has no room.
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"empty file", "", kPictureWrongFormat},
      {"no signature", "GIF88a" + good.substr(6), kPictureWrongFormat},
      {"PNG", "\x89PNG\r\n\x1a\n" + std::string(20, '\0'), kPictureWrongFormat},
      {"cut in the screen descriptor", good.substr(0, 9), kPictureReadError},
      {"cut in the global table", good.substr(0, 16), kPictureReadError},
      {"cut before the first block", good.substr(0, 25), kPictureReadError},
      {"cut in an extension", good.substr(0, 30), kPictureReadError},
      {"cut in the image descriptor", good.substr(0, good.size() - 12), kPictureReadError},
      {"cut in the LZW data", good.substr(0, good.size() - 4), kPictureReadError},
      {"no trailer after the image", good.substr(0, good.size() - 1), kPictureOk},
      {"unknown block introducer", good.substr(0, 25) + "X" + good.substr(25), kPictureBadDepth},
      {"minimum code size 1", image(codes({2, 1, 1, 1, 1, 1, 1, 1, 1, 3}, 1)), kPictureDamagedData},
      {"minimum code size 9", image(std::string("\x09\x01\x00\x00", 4)), kPictureDamagedData},
      {"code past the table", image(codes({4, 1, 7, 5})), kPictureDamagedData},
      {"first code after clear is a table code", image(codes({4, 6, 5})), kPictureDamagedData},
      {"more pixels than the image", image(codes({4, 1, 1, 4, 1, 1, 4, 1, 1, 4, 1, 1, 4, 1, 1, 5})), kPictureDamagedData},
      {"fewer pixels than the image", image(codes({4, 1, 1, 5})), kPictureDamagedData},
      {"a string that runs past the frame", image(codes({8, 1, 1, 10, 10, 9}, 3), 2, 2), kPictureDamagedData},
      {"image of no pixels with data", image(codes({4, 1, 5}), 0, 0), kPictureDamagedData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGIF gif;
    EXPECT_EQ(LoadGif(gif, c.bytes), c.result);
    // A failed load must leave no half-filled bitmap behind, whatever the stage at which it
    // stopped.
    if (c.result != kPictureOk) {
      EXPECT_EQ(gif.DibHandle, nullptr);
    }
  }
}

TEST(GifReader, EveryCutOfAGoodFileFailsCleanly) {
  const std::string good = GoodGif();
  // The last cut tried still loses two bytes. Losing the trailer alone is left out, because such a
  // file loads, as the test above shows.
  for (std::size_t n = 0; n + 1 < good.size(); ++n) {
    TGIF gif;
    const int result = LoadGif(gif, good.substr(0, n));
    EXPECT_TRUE(result == kPictureWrongFormat || result == kPictureReadError) << n << ": " << result;
  }
}

TEST(GifReader, ReadsAPictureInsideAnOpenFile) {
  const std::string gif = GoodGif();
  TempDir dir;
  dir.Write("c.bin", "vorne" + gif + "hinten");
  const int file = platform::FileOpen(dir.Win("c.bin"), platform::kOpenRead);
  ASSERT_GE(file, 0);
  TGIF reader;
  // The picture starts behind the five bytes of "vorne". The bytes of "hinten" after it must not
  // disturb the load.
  reader.FileOffset = 5;
  EXPECT_EQ(reader.LoadFromFile(file, {}), kPictureOk);
  EXPECT_EQ(IndexAt(reader, 1, 0), 2);
  EXPECT_EQ(reader.Comment, "Bild");
  platform::FileClose(file);
}

TEST(GifWriter, AnimationReadsBackFrameByFrame) {
  const std::vector<COLORREF> colours = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  struct Frame {
    int bits;
    bool interlaced;
    std::string indices;
  };
  std::vector<Frame> frames;
  for (int bits : {1, 4, 8})
    for (bool interlaced : {false, true}) {
      std::string indices;
      // The 4 and 8-bit frames run through 0, 3, 2, 1 and so use all four colours; the 1-bit
      // frames alternate 1 and 0. Eleven rows put rows into all four interlace passes, and the odd
      // width leaves a half-used byte at 4 bits.
      for (int i = 0; i < 5 * 11; ++i) indices += static_cast<char>((i * 3 + bits) % (bits == 1 ? 2 : 4));
      frames.push_back({bits, interlaced, indices});
    }
  TempDir dir;
  const std::string path = dir.Win("a.gif");
  TGIF writer;
  writer.HasGlobalTable = 1;
  writer.LoopCount = 2;
  writer.BackgroundColour = RGB(0, 255, 0);
  // A GIF sub-block holds at most 255 bytes, so 300 characters need two and must come back as one
  // text.
  writer.Comment = std::string(300, 'k');
  {
    const int file = platform::FileOpen(path, platform::kOpenWrite | platform::kOpenCreate);
    ASSERT_GE(file, 0);
    HGLOBAL header = MakeDib(5, 11, 8, colours, std::string(55, '\0'));
    ASSERT_TRUE(writer.WriteHeader(file, 5, 11, 8, header));
    GlobalFree(header);
    for (const Frame& f : frames) {
      HGLOBAL dib = MakeDib(5, 11, f.bits, colours, f.indices);
      TGifFrameInfo info;
      info.Delay = 120;
      info.Interlaced = f.interlaced;
      info.HasLocalTable = 1;
      info.Transparent = 1;
      info.TransparentColour = RGB(0, 0, 255);
      // A control block applies to the image that follows it, so it has to be written before
      // WriteImage.
      ASSERT_TRUE(writer.WriteFrameControl(file, info, dib));
      ASSERT_TRUE(writer.WriteImage(file, info, dib));
      GlobalFree(dib);
    }
    ASSERT_TRUE(writer.WriteComment(file));
    ASSERT_TRUE(writer.WriteTrailer(file));
    platform::FileClose(file);
  }
  TGIF reader;
  reader.SequentialMode = 1;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.bits * 10 + f.interlaced);
    ASSERT_EQ(reader.Load(path), kPictureOk);
    EXPECT_EQ(Indices(reader), f.indices);
    EXPECT_EQ(reader.Interlaced, f.interlaced);
    EXPECT_EQ(reader.Delay, 120);
    EXPECT_EQ(reader.TransparentIndex, 3);
    EXPECT_EQ(reader.LocalTableEntries, 1 << (f.bits == 1 ? 1 : f.bits));
    EXPECT_EQ(reader.ColourTablePtr[1].rgbRed, 255);
  }
  // The comment was written behind the last frame, so it is complete only after this call, which
  // reads on to the trailer.
  EXPECT_EQ(reader.Load(path), kPictureNoImage);
  EXPECT_EQ(reader.LoopCount, 2);
  EXPECT_EQ(reader.BackgroundColour, RGB(0, 255, 0));
  EXPECT_EQ(reader.Comment, std::string(300, 'k'));
}

TEST(GifWriter, RefusesTablesItCannotWrite) {
  TGIF writer;
  TempDir dir;
  const int file = platform::FileOpen(dir.Win("x.gif"), platform::kOpenWrite | platform::kOpenCreate);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(writer.WriteHeader(file, 4, 4, 24, nullptr));
  EXPECT_FALSE(writer.WriteImage(file, TGifFrameInfo{}, nullptr));
  HGLOBAL truecolour = GlobalAlloc(GHND, 40 + 16 * 3 * 4);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 4;
  h.biHeight = 4;
  h.biPlanes = 1;
  h.biBitCount = 24;
  std::memcpy(GlobalLock(truecolour), &h, 40);
  GlobalUnlock(truecolour);
  EXPECT_FALSE(writer.WriteImage(file, TGifFrameInfo{}, truecolour));
  GlobalFree(truecolour);
  // The three refusals must come before the first byte goes out, so the file is still empty.
  EXPECT_EQ(platform::FileLength(file), 0);
  EXPECT_EQ(writer.Write(file, nullptr), 0);
  platform::FileClose(file);
}

TEST(GifWriter, TransparencyPatchFindsItsOwnFile) {
  // Two writers at once: each patches the graphic control block of its own file.
  const std::vector<COLORREF> colours = {RGB(0, 0, 0), RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)};
  TempDir dir;
  TGIF first, second;
  first.HasGlobalTable = second.HasGlobalTable = 1;
  const int a = platform::FileOpen(dir.Win("a.gif"), platform::kOpenReadWrite | platform::kOpenCreate);
  const int b = platform::FileOpen(dir.Win("b.gif"), platform::kOpenReadWrite | platform::kOpenCreate);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  HGLOBAL dib = MakeDib(2, 1, 8, colours, {1, 2});
  // Depth 2 gives a table of 4 colours, 12 bytes, and depth 8 one of 256, 768 bytes. As the calls
  // of the two writers alternate, a position shared between the objects would be the wrong one for
  // the first.
  ASSERT_TRUE(first.WriteHeader(a, 2, 1, 2, dib));
  ASSERT_TRUE(second.WriteHeader(b, 2, 1, 8, dib));  // a longer table: its block lies further on
  ASSERT_TRUE(first.WriteFrameControl(a, TGifFrameInfo{}, dib));
  ASSERT_TRUE(second.WriteFrameControl(b, TGifFrameInfo{}, dib));
  ASSERT_TRUE(first.WriteImage(a, TGifFrameInfo{}, dib));
  ASSERT_TRUE(second.WriteImage(b, TGifFrameInfo{}, dib));
  EXPECT_TRUE(first.PatchTransparency(a, RGB(40, 50, 60)));
  EXPECT_FALSE(second.PatchTransparency(b, RGB(1, 2, 3)));  // no such colour
  const std::int64_t end = platform::FileLength(a);
  // The patch goes back into the file and must return to its end, or the trailer written next
  // would land on top of earlier blocks.
  EXPECT_EQ(platform::FileSeek(a, 0, platform::kSeekCurrent), end);
  ASSERT_TRUE(first.WriteTrailer(a));
  ASSERT_TRUE(second.WriteTrailer(b));
  platform::FileClose(a);
  platform::FileClose(b);
  GlobalFree(dib);
  TGIF ra, rb;
  ASSERT_EQ(ra.Load(dir.Win("a.gif")), kPictureOk);
  EXPECT_EQ(ra.Transparent, 1);
  // RGB(40, 50, 60) is entry 2 of the table, and this index is what the patch must have stored.
  EXPECT_EQ(ra.TransparentIndex, 2);
  ASSERT_EQ(rb.Load(dir.Win("b.gif")), kPictureOk);
  EXPECT_EQ(rb.Transparent, 0);
}

}  // namespace
