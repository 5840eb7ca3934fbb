// The picture loader hub: its name rules, the kit it falls back to, icons,
// and the base library's front door once the pictures are registered.

#include "pictures/picture_loader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/picture_access.h"
#include "pictures/icon_picture.h"
#include "pictures/photo_cd.h"
#include "pictures/picture_registration.h"
#include "tests/pictures/picture_fixtures.h"
#include "tests/pictures/tiff_fixtures.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using picturetest::DibToRgb;
using picturetest::Le16;
using picturetest::Le32;
using testsupport::TempDir;

namespace {

// Takes over the handle and frees it at the end, so a handle that someone else frees must be
// copied first, and a Picture itself must not be copied. A null handle leaves the size at 0 and
// rgb empty.
struct Picture {
  HGLOBAL handle = nullptr;
  int width = 0, height = 0;
  std::vector<BYTE> rgb;  // top row first
  explicit Picture(HGLOBAL h) : handle(h) {
    if (!h) return;
    rgb = DibToRgb(static_cast<const BYTE*>(GlobalLock(h)), GlobalSize(h), width, height);
    GlobalUnlock(h);
  }
  ~Picture() {
    if (handle) GlobalFree(handle);
  }
  // Needs a loaded picture and a point inside it, so tests check the handle first. With width 3,
  // pixel (1, 1) starts at byte 3 * (3 + 1) = 12. Ints let the tests compare and subtract plain
  // numbers.
  std::vector<int> At(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// One pixel of 24 bits, stored blue, green, red. The fourth byte fills the row up to the multiple
// of four that a BMP row needs.
std::string BmpOf(int r, int g, int b) {
  picturetest::BmpSpec s;
  s.width = 1, s.height = 1, s.bits = 24;
  s.pixels = {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\0'};
  return picturetest::BuildBmp(s);
}

// Uses libpng's simplified interface, which wants the structure zeroed and the version set before
// the call. The row stride of 0 means that the rows follow each other without padding.
bool WritePng(const fs::path& file, int width, int height, png_uint_32 format, const std::vector<BYTE>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  return png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

std::string PngBytes(int width, int height, png_uint_32 format, const std::vector<BYTE>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  png_alloc_size_t size = 0;
  // The first call has no buffer and only reports the size needed. The second writes into a string
  // of that size and sets the true length, to which the string is then cut.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string bytes(size, '\0');
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
}

// ASSERT_EQ returns from the function it stands in, which must therefore be void. A failed command
// ends this helper and marks the test as failed, but the test itself goes on.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

TEST(PictureHub, TheFirstExtensionFoundAnywhereChoosesTheReader) {
  TempDir dir;
  fs::create_directory(dir.Path() / "ICONS.ICO");
  picturetest::TiffSpec tiff;
  tiff.width = 3, tiff.height = 2, tiff.samples = 3, tiff.photometric = PHOTOMETRIC_RGB;
  tiff.pixels = std::vector<std::uint8_t>(18, 0x40);
  struct Case {
    const char* name;
    std::string content;  // "tiff": a TIFF file
    bool loads;
  };
  const std::string png = PngBytes(1, 1, PNG_FORMAT_RGB, {1, 2, 3});
  // The extension is searched for anywhere in the path, in a fixed order. So scan.tiff loads
  // because it contains .TIF, while picture.jpeg contains none of the known ones. Once a reader is
  // chosen, its refusal does not lead on to the next extension.
  const Case cases[] = {
      {"A.GIF.BMP", BmpOf(1, 2, 3), true},           // .BMP is tested before .GIF
      {"ICONS.ICO/PIC.BMP", BmpOf(1, 2, 3), false},  // .ICO in the folder name: read as an icon
      {"logo.bmp", BmpOf(1, 2, 3), true},
      {"photo.tif.png", png, false},  // the TIFF reader refuses it; PNG is not tried
      {"photo.tif.png", "tiff", true},
      {"scan.tiff", "tiff", true},
      {"picture.jpeg", "", false},
      {"bild.png", png, true},
      {"ohne_endung", BmpOf(1, 2, 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.Path() / c.name;
    // The word "tiff" is a marker and not file content: the real file comes from the fixture, 3 x
    // 2 pixels of 3 samples, which makes the 18 bytes above.
    if (c.content == "tiff") ASSERT_TRUE(picturetest::WriteTiff(file.string(), tiff));
    else dir.Write(c.name, c.content);
    std::string win = dir.Win(c.name);
    // The names use a slash so that the test can create the files. The loader gets the Windows
    // form of the path, with backslashes.
    for (char& ch : win)
      if (ch == '/') ch = '\\';
    Picture p(LoadPictureByExtension(win.c_str()));
    EXPECT_EQ(p.handle != nullptr, c.loads);
  }
  EXPECT_EQ(LoadPictureByExtension(""), nullptr);
  EXPECT_EQ(LoadPictureByExtension(nullptr), nullptr);
  EXPECT_EQ(LoadPictureByExtension(dir.Win("fehlt.bmp").c_str()), nullptr);
}

TEST(PictureHub, IsPictureFileTakesTheLastExtensionOnly) {
  struct Case {
    const char* path;
    bool is;
  };
  // Unlike the loader, this test compares the whole last extension, ignoring case. So scan.tiff
  // fails here although it loads, and a dot in a folder name does not count.
  const Case cases[] = {
      {"C:\\BILDER\\FOTO.BMP", true}, {"foto.jpg", true},        {"a.b.Png", true},    {"x.ico", true},
      {"scan.tiff", false},           {"picture.jpeg", false},   {"ohne", false},      {"C:\\A.BMP\\text", false},
      {"a.pcd", true},                {"name.tif.txt", false},   {".emf", true},       {"a.WMF", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPictureFile(c.path), c.is) << c.path;
  std::string longPath(5000, 'a');
  longPath += ".gif";
  // The kept copy shows that ignoring case does not alter the caller's string. At 5004 characters
  // the path is also far longer than the usual Windows limit of 260.
  const std::string copy = longPath;
  EXPECT_TRUE(IsPictureFile(longPath));
  EXPECT_EQ(longPath, copy);
}

TEST(PictureHub, ExtensionListsInTheirOrder) {
  TUSStrings all;
  AddPictureExtensions(all);
  // This is the order of the list, not the order in which the loader searches: there .ICO wins
  // over .BMP, as ICONS.ICO/PIC.BMP shows.
  const char* order[] = {".WMF", ".EMF", ".BMP", ".DIB", ".PCX", ".TGA", ".GIF", ".TIF", ".PCD", ".JPG", ".ICO", ".PNG"};
  ASSERT_EQ(all.Count(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(all.GetAt(i), order[i]);
  // A list made with false takes no duplicates. The .GIF added beforehand keeps place 0 and is
  // skipped later, so the count is 12 and not 13.
  TUSStrings unique(false);
  unique.Add(".GIF");
  AddPictureExtensions(unique);
  EXPECT_EQ(unique.Count(), 12);
  EXPECT_EQ(unique.GetAt(0), ".GIF");
}

TEST(PictureHub, CopyGlobalBlockCopiesIntoANewBlock) {
  EXPECT_EQ(CopyGlobalBlock(nullptr), nullptr);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  std::memcpy(GlobalLock(block), "abcde", 5);
  GlobalUnlock(block);
  HGLOBAL copy = CopyGlobalBlock(block);
  ASSERT_NE(copy, nullptr);
  // The copy must be a block of its own. Both are freed below, which would free one block twice if
  // the same handle came back.
  EXPECT_NE(copy, block);
  EXPECT_EQ(GlobalSize(copy), 5u);
  EXPECT_EQ(std::memcmp(GlobalLock(copy), "abcde", 5), 0);
  GlobalUnlock(copy);
  GlobalFree(copy);
  GlobalFree(block);
}

TEST(PictureHub, TiffsOurReaderRefusesGoToTheKit) {
  struct Case {
    const char* name;
    picturetest::TiffSpec spec;
  };
  // Starts from a plain RGB picture of 40 x 24 and applies one change, so each case differs from
  // the others in the feature it is named after.
  auto spec = [](auto change) {
    picturetest::TiffSpec s;
    s.width = 40, s.height = 24, s.samples = 3, s.photometric = PHOTOMETRIC_RGB;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"tiled", spec([](picturetest::TiffSpec& s) { s.tiled = true; })},
      {"jpeg", spec([](picturetest::TiffSpec& s) { s.compression = COMPRESSION_JPEG, s.rowsPerStrip = 8; })},
      {"16-bit grey", spec([](picturetest::TiffSpec& s) { s.samples = 1, s.photometric = PHOTOMETRIC_MINISBLACK, s.bits = 16; })},
      {"separate planes", spec([](picturetest::TiffSpec& s) { s.planar = PLANARCONFIG_SEPARATE; })},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.Path() / "k.tif").string();
    ASSERT_TRUE(picturetest::WriteTiff(path, c.spec));
    int w = 0, h = 0;
    // The expected pixels are read from the same file by the fixture, so the test needs no table
    // of its own, even for lossy JPEG data.
    const std::vector<std::uint8_t> expected = picturetest::TiffRgb(path, w, h);
    Picture p(LoadPictureByExtension(dir.Win("k.tif").c_str()));
    ASSERT_NE(p.handle, nullptr);
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would try to print from
    // vectors of 40 * 24 * 3 = 2880 bytes.
    EXPECT_TRUE(p.rgb == expected);
  }
  // An error other than a refusal is no case for the kit.
  dir.Write("kaputt.tif", "II*\0\0\0\0\0");
  EXPECT_EQ(LoadPictureByExtension(dir.Win("kaputt.tif").c_str()), nullptr);
}

TEST(PictureHub, PngFromLibpngAndImageMagick) {
  TempDir dir;
  // libpng: colour, grey, and colour with alpha (composited onto black).
  const std::vector<BYTE> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  ASSERT_TRUE(WritePng(dir.Path() / "rgb.png", 3, 2, PNG_FORMAT_RGB, rgb));
  Picture colour(LoadPictureByExtension(dir.Win("rgb.png").c_str()));
  ASSERT_NE(colour.handle, nullptr);
  EXPECT_EQ(colour.width, 3);
  EXPECT_EQ(colour.height, 2);
  EXPECT_TRUE(colour.rgb == rgb);

  ASSERT_TRUE(WritePng(dir.Path() / "grey.png", 2, 1, PNG_FORMAT_GRAY, {0, 200}));
  Picture grey(LoadPictureByExtension(dir.Win("grey.png").c_str()));
  ASSERT_NE(grey.handle, nullptr);
  // A grey value must arrive in all three channels.
  EXPECT_EQ(grey.At(1, 0), (std::vector<int>{200, 200, 200}));

  ASSERT_TRUE(WritePng(dir.Path() / "alpha.png", 2, 1, PNG_FORMAT_RGBA, {255, 255, 255, 255, 255, 255, 255, 0}));
  Picture alpha(LoadPictureByExtension(dir.Win("alpha.png").c_str()));
  ASSERT_NE(alpha.handle, nullptr);
  EXPECT_EQ(alpha.At(0, 0), (std::vector<int>{255, 255, 255}));
  // This pixel is white with alpha 0. Black shows that the alpha was applied and not just dropped,
  // which would have left it white.
  EXPECT_EQ(alpha.At(1, 0), (std::vector<int>{0, 0, 0}));

  // ImageMagick: a palette PNG and a 48-bit one.
  Shell("convert -size 5x4 xc:'rgb(10,120,230)' png8:'" + (dir.Path() / "im8.png").string() + "'");
  Shell("convert -size 5x4 xc:'rgb(250,5,128)' -depth 16 png48:'" + (dir.Path() / "im48.png").string() + "'");
  Picture im8(LoadPictureByExtension(dir.Win("im8.png").c_str()));
  Picture im48(LoadPictureByExtension(dir.Win("im48.png").c_str()));
  ASSERT_NE(im8.handle, nullptr);
  ASSERT_NE(im48.handle, nullptr);
  EXPECT_EQ(im8.At(4, 3), (std::vector<int>{10, 120, 230}));
  // With 16 bits per channel the values are stored wider; they must come back as the same 8-bit
  // numbers.
  EXPECT_EQ(im48.At(2, 1), (std::vector<int>{250, 5, 128}));

  // A JPEG named .png is decoded by the kit's other decoders.
  Shell("convert -size 8x8 xc:'rgb(0,0,255)' jpg:'" + (dir.Path() / "wirklich_jpeg.png").string() + "'");
  Picture jpeg(LoadPictureByExtension(dir.Win("wirklich_jpeg.png").c_str()));
  ASSERT_NE(jpeg.handle, nullptr);
  // JPEG is lossy, so the blue is only required to be close to 255. The extension led to the kit,
  // and there the content decides.
  EXPECT_GT(jpeg.At(3, 3)[2], 240);
  dir.Write("text.png", "kein Bild");
  EXPECT_EQ(LoadPictureByExtension(dir.Win("text.png").c_str()), nullptr);
}

// An icon file of one image: header, directory entry, then the image.
std::string IconFile(int width, int height, int bits, const std::string& image) {
  // The header takes 6 bytes and the single directory entry 16, so the image starts at offset 22.
  // Width and height are one byte each, which limits this helper to sizes below 256.
  return Le16(0) + Le16(1) + Le16(1) + std::string(1, static_cast<char>(width)) +
         std::string(1, static_cast<char>(height)) + std::string(2, '\0') + Le16(1) + Le16(static_cast<std::uint16_t>(bits)) +
         Le32(static_cast<std::uint32_t>(image.size())) + Le32(22) + image;
}

std::string IconHeader(int width, int height, int bits) {
  // The height is doubled because an icon's header counts the colour rows and the mask rows
  // together. The fields written out take 16 bytes, and 24 zero bytes complete the 40.
  return Le32(40) + Le32(static_cast<std::uint32_t>(width)) + Le32(static_cast<std::uint32_t>(2 * height)) + Le16(1) +
         Le16(static_cast<std::uint16_t>(bits)) + std::string(24, '\0');
}

// Each icon pixel has a colour and a mask bit. Mask 0 shows the colour, mask 1 with black leaves
// the face colour as it is, and mask 1 with white inverts it.
TEST(PictureHub, IconsAreDrawnOverTheFaceColour) {
  const std::vector<int> face = {kIconFaceRed, kIconFaceGreen, kIconFaceBlue};
  TempDir dir;
  {
    // Monochrome 32 x 32: left half transparent; right half white on top,
    // black below. The picture is the mask's size, twice as high.
    std::string xorRows, andRows;
    // Row 0 is the bottom one, so rows 16 to 31 form the upper half. A row is 32 bits, that is two
    // bytes for the left half and two for the right.
    for (int row = 0; row < 32; ++row) {  // bottom-up
      const bool upper = row >= 16;
      xorRows += std::string(2, '\0') + std::string(2, upper ? '\xFF' : '\0');
      andRows += std::string(2, '\xFF') + std::string(2, '\0');
    }
    // Two colours of four bytes, black and then white. The zero bytes are added as sized strings,
    // since a plain literal would end at the first of them.
    const std::string table = std::string(4, '\0') + "\xFF\xFF\xFF" + std::string(1, '\0');
    dir.Write("mono.ico", IconFile(32, 32, 1, IconHeader(32, 32, 1) + table + xorRows + andRows));
    Picture p(LoadPictureByExtension(dir.Win("mono.ico").c_str()));
    ASSERT_NE(p.handle, nullptr);
    EXPECT_EQ(p.width, 32);
    EXPECT_EQ(p.height, 64);
    EXPECT_EQ(p.At(24, 4), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(p.At(24, 20), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(p.At(4, 4), face);
    // Row 40 lies below the 32 rows of the icon, in the second half of the doubled height, where
    // only the face colour may show.
    EXPECT_EQ(p.At(24, 40), face);
  }
  {
    // 24 bits, 16 x 16: red, with the bottom row transparent and its first
    // pixel inverting (mask set, colour white).
    std::string xorRows, andRows;
    for (int row = 0; row < 16; ++row) {
      std::string line;
      // Colours are stored blue, green, red. The explicit length of 3 is needed because "\0\0\xFF"
      // would otherwise count as an empty string.
      for (int x = 0; x < 16; ++x) line += row == 0 && x == 0 ? std::string("\xFF\xFF\xFF", 3) : std::string("\0\0\xFF", 3);
      // Behind the first pixel, 15 pixels of 3 bytes turn black. Together with the set mask bits
      // this makes them transparent, while the white first pixel inverts.
      if (row == 0) line.replace(3, 45, std::string(45, '\0'));
      xorRows += line;
      // The mask row has 16 bits, two bytes, and is filled up to four.
      andRows += row == 0 ? std::string("\xFF\xFF\0\0", 4) : std::string(4, '\0');
    }
    dir.Write("farbe.ico", IconFile(16, 16, 24, IconHeader(16, 16, 24) + xorRows + andRows));
    Picture p(LoadPictureByExtension(dir.Win("farbe.ico").c_str()));
    ASSERT_NE(p.handle, nullptr);
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 16);
    EXPECT_EQ(p.At(5, 5), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(p.At(5, 15), face);
    // The bottom row is y = 15 here, as At counts from the top. Inverting a channel gives 255
    // minus its value.
    EXPECT_EQ(p.At(0, 15), (std::vector<int>{255 - face[0], 255 - face[1], 255 - face[2]}));
  }
  {
    // An icon image stored as PNG: its transparent pixel shows the face.
    const std::string png = PngBytes(2, 1, PNG_FORMAT_RGBA, {0, 0, 255, 255, 0, 0, 255, 0});
    dir.Write("png.ico", IconFile(2, 1, 32, png));
    Picture p(LoadPictureByExtension(dir.Win("png.ico").c_str()));
    ASSERT_NE(p.handle, nullptr);
    EXPECT_EQ(p.At(0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(p.At(1, 0), face);
  }
  // A count of 0 images in the header is a valid start with nothing to draw, and must give no
  // picture.
  dir.Write("leer.ico", Le16(0) + Le16(1) + Le16(0));
  EXPECT_EQ(LoadPictureByExtension(dir.Win("leer.ico").c_str()), nullptr);
}

TEST(PictureHub, EveryKindThroughTheFrontDoor) {
  // LoadPicture belongs to the base library and reaches the picture readers through this
  // registration, so it has to come first.
  RegisterPictureReaders();
  TempDir dir;
  // Our TIFF reader (LZW), JPEG, PNG, a Photo CD base image, a GIF and a BMP.
  picturetest::TiffSpec tiff;
  tiff.width = 4, tiff.height = 4, tiff.samples = 3, tiff.photometric = PHOTOMETRIC_RGB;
  tiff.compression = COMPRESSION_LZW;
  tiff.pixels.clear();
  for (int i = 0; i < 16; ++i) tiff.pixels.insert(tiff.pixels.end(), {200, 0, 0});
  ASSERT_TRUE(picturetest::WriteTiff((dir.Path() / "a.tif").string(), tiff));
  Shell("convert -size 8x8 xc:'rgb(200,0,0)' -quality 100 '" + (dir.Path() / "a.jpg").string() + "'");
  Shell("convert -size 8x8 xc:'rgb(200,0,0)' '" + (dir.Path() / "a.png").string() + "'");
  Shell("convert -size 8x8 xc:'rgb(200,0,0)' '" + (dir.Path() / "a.gif").string() + "'");
  Shell("convert -size 8x8 xc:'rgb(200,0,0)' '" + (dir.Path() / "a.pcx").string() + "'");
  Shell("convert -size 8x8 xc:'rgb(200,0,0)' '" + (dir.Path() / "a.tga").string() + "'");
  dir.Write("a.bmp", BmpOf(200, 0, 0));
  for (const char* name : {"a.tif", "a.jpg", "a.png", "a.gif", "a.pcx", "a.tga", "a.bmp"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<TDib> dib(LoadPicture(dir.Win(name)));
    ASSERT_NE(dib, nullptr);
    // The TDib keeps its own handle, and Picture frees the one it gets, so it is given a copy.
    Picture p(CopyGlobalBlock(dib->Handle()));
    ASSERT_FALSE(p.rgb.empty());
    // The middle is pixel (4, 4) of the 8 x 8 pictures and (0, 0) of the one-pixel bitmap. The
    // margin of 3 leaves room for JPEG rounding.
    const std::vector<int> c = p.At(p.width / 2, p.height / 2);
    EXPECT_NEAR(c[0], 200, 3);
    EXPECT_NEAR(c[1], 0, 3);
    EXPECT_NEAR(c[2], 0, 3);
  }
}

TEST(PictureHub, PicturesInsideAnOpenFile) {
  TempDir dir;
  picturetest::TiffSpec tiff;
  tiff.width = 6, tiff.height = 5, tiff.compression = COMPRESSION_PACKBITS;
  ASSERT_TRUE(picturetest::WriteTiff((dir.Path() / "in.tif").string(), tiff));
  const std::string tiffBytes = testsupport::ReadFileBytes(dir.Path() / "in.tif");
  const std::string bmp = BmpOf(9, 8, 7);
  // Four foreign bytes stand before and after the pictures, so a reader that ignores the given
  // offset starts on the wrong bytes.
  dir.Write("box.bin", "xxxx" + bmp + tiffBytes + "zzzz");
  TFile box(dir.Win("box.bin"), TFile::ReadOnly);
  ASSERT_TRUE(box.IsOpen());

  // The name only selects the reader; no file called PIC.BMP exists in the folder. The data come
  // from the open file at the given offset.
  Picture fromBmp(LoadPictureFromOpenFileByExtension("PIC.BMP", box, 4, static_cast<std::int64_t>(bmp.size())));
  ASSERT_NE(fromBmp.handle, nullptr);
  EXPECT_EQ(fromBmp.At(0, 0), (std::vector<int>{9, 8, 7}));
  const std::int64_t tiffAt = 4 + static_cast<std::int64_t>(bmp.size());
  // Offsets inside a TIFF count from its own start, so the reader has to add tiffAt to each of
  // them to find its data in the box.
  Picture fromTiff(LoadPictureFromOpenFileByExtension("scan.tif", box, tiffAt, static_cast<std::int64_t>(tiffBytes.size())));
  ASSERT_NE(fromTiff.handle, nullptr);
  int w = 0, h = 0;
  EXPECT_TRUE(fromTiff.rgb == picturetest::TiffRgb((dir.Path() / "in.tif").string(), w, h));

  // A JPEG name opens the file of that name, not the open file.
  Shell("convert -size 4x4 xc:'rgb(0,200,0)' '" + (dir.Path() / "eigen.jpg").string() + "'");
  Picture jpeg(LoadPictureFromOpenFileByExtension(dir.Win("eigen.jpg").c_str(), box, 4, 10));
  ASSERT_NE(jpeg.handle, nullptr);
  EXPECT_GT(jpeg.At(1, 1)[1], 190);
  EXPECT_EQ(LoadPictureFromOpenFileByExtension("foto.jpeg", box, 4, 10), nullptr);
  EXPECT_EQ(LoadPictureFromOpenFileByExtension("", box, 4, 10), nullptr);
}

TEST(PictureHub, PhotoCdTakesTheLoaderSettings) {
  TempDir dir;
  // Base/16 and Base/4 of grey luma 100.
  std::string pack(static_cast<std::size_t>(kPcdBaseImages[1].Offset + 384 * 256 * 3 / 2), '\0');
  pack.replace(kPcdSignatureOffset, 7, "PCD_IPI");
  for (int r = 0; r < 2; ++r) {
    const TPcdBaseImage& b = kPcdBaseImages[r];
    // Two rows of brightness share one row each of the two colour parts at half width: 2 * 192 +
    // 96 + 96 = 576 bytes for a pair of the small image, which is the Width * 3 in the offset.
    for (int pair = 0; pair < b.Height / 2; ++pair) {
      const std::size_t at = static_cast<std::size_t>(b.Offset + pair * b.Width * 3);
      pack.replace(at, 2 * b.Width, std::string(2 * b.Width, 100));
      // The colour bytes 156 and 137 belong to a neutral grey, so the three channels must come out
      // equal.
      pack.replace(at + 2 * b.Width, b.Width / 2, std::string(b.Width / 2, static_cast<char>(156)));
      pack.replace(at + 2 * b.Width + b.Width / 2, b.Width / 2, std::string(b.Width / 2, static_cast<char>(137)));
    }
  }
  dir.Write("foto.pcd", pack);
  Picture best(LoadPictureByExtension(dir.Win("foto.pcd").c_str()));
  ASSERT_NE(best.handle, nullptr);
  EXPECT_EQ(best.width, 384) << "resolution 3 falls back to the largest there is";
  EXPECT_EQ(best.At(7, 7), (std::vector<int>{136, 136, 136}));

  const std::int16_t resolution = PcdResolution, mode = PcdColourMode;
  PcdResolution = 0;
  PcdColourMode = 3;
  Picture small(LoadPictureByExtension(dir.Win("foto.pcd").c_str()));
  // The settings are globals that later tests would see. They are put back directly after the
  // load, before an ASSERT that could leave the test early.
  PcdResolution = resolution;
  PcdColourMode = mode;
  ASSERT_NE(small.handle, nullptr);
  EXPECT_EQ(small.width, 192);
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(small.handle));
  // Colour mode 3 gives a bitmap of 8 bits per pixel. Resolution 0 is the smallest image, 192
  // pixels wide.
  EXPECT_EQ(h->biBitCount, 8);
  GlobalUnlock(small.handle);
}

}  // namespace

namespace {

// A container of a few files one after the other; extracted copies go to a folder of their own.
class PackedFiles : public TFileContainerBase {
 public:
  // Writes the files one after the other behind the four bytes of "KOPF", so the first entry
  // starts at offset 4 and none at 0. The object makes itself the active container, so there
  // should be one at a time, and it must live as long as pictures are loaded from it.
  PackedFiles(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) : dir_(dir) {
    std::string pack = "KOPF";
    for (const auto& [name, bytes] : files) {
      // The offset is the length of the pack so far, so it must be taken before the bytes are
      // appended.
      entries_[name] = {static_cast<std::int64_t>(pack.size()), static_cast<std::int64_t>(bytes.size())};
      pack += bytes;
    }
    dir.Write("pack.bin", pack);
    file_.Open(dir.Win("pack.bin"), TFile::ReadOnly);
    fs::create_directories(dir.Path() / "raus");
    ActiveFileContainer = this;
  }
  ~PackedFiles() override { ActiveFileContainer = nullptr; }
  // A hit leaves the shared file standing at the entry's first byte and remembers its length,
  // which ContainerFile and EntryDataLength then hand to the reader. A name that is not there
  // changes neither. Names must match exactly, including case.
  bool FindFile(std::string_view name, bool, TUSStrings*, std::int32_t, std::string* found) override {
    const auto it = entries_.find(std::string(name));
    if (it == entries_.end()) return false;
    file_.Seek(it->second.first, TFile::Begin);
    length_ = it->second.second;
    if (found) *found = it->first;
    return true;
  }
  TFile& ContainerFile() override { return file_; }
  std::int64_t EntryDataLength() const override { return length_; }
  // Logs the name, so that the test can see which pictures took this way, and copies the entry to
  // a file of its own. It moves the position of the shared file. An unknown name makes at() throw.
  bool ExtractFile(std::string_view name, BYTE, std::string& path) override {
    extracted.emplace_back(name);
    const auto& [offset, length] = entries_.at(std::string(name));
    std::string bytes(static_cast<std::size_t>(length), '\0');
    file_.Seek(offset, TFile::Begin);
    file_.Read(bytes.data(), bytes.size());
    dir_.Write("raus/" + std::string(name), bytes);
    path = dir_.Win("raus\\" + std::string(name));
    return true;
  }
  std::vector<std::string> extracted;

 private:
  // Only a reference is kept, so the folder must outlive the container; the test declares it
  // first.
  const TempDir& dir_;
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> entries_;
  TFile file_;
  std::int64_t length_ = 0;
};

TEST(PictureHub, PicturesInTheOpenFileContainer) {
  RegisterPictureReaders();
  TempDir dir;
  Shell("convert -size 4x4 xc:'rgb(0,0,250)' '" + (dir.Path() / "a.png").string() + "'");
  Shell("convert -size 4x4 xc:'rgb(0,0,250)' -quality 100 '" + (dir.Path() / "a.jpg").string() + "'");
  picturetest::TiffSpec tiled;
  tiled.width = tiled.height = 4, tiled.samples = 3, tiled.photometric = PHOTOMETRIC_RGB, tiled.tiled = true;
  for (int i = 0; i < 16; ++i) tiled.pixels.insert(tiled.pixels.end(), {0, 0, 250});
  ASSERT_TRUE(picturetest::WriteTiff((dir.Path() / "a.tif").string(), tiled));
  PackedFiles pack(dir, {{"a.png", testsupport::ReadFileBytes(dir.Path() / "a.png")},
                         {"a.jpg", testsupport::ReadFileBytes(dir.Path() / "a.jpg")},
                         {"a.tif", testsupport::ReadFileBytes(dir.Path() / "a.tif")},
                         {"a.bmp", BmpOf(0, 0, 250)}});
  // Each name is loaded bare, without a folder, so the picture can be found only through the
  // active container.
  for (const char* name : {"a.png", "a.jpg", "a.tif", "a.bmp"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<TDib> dib(LoadPicture(name));
    ASSERT_NE(dib, nullptr);
    Picture p(CopyGlobalBlock(dib->Handle()));
    EXPECT_NEAR(p.At(0, 0)[2], 250, 3);
  }
  // The bitmap is read from the container's file; a tiled TIFF that the
  // reader refuses there is extracted for the kit; copies are deleted.
  EXPECT_EQ(pack.extracted, (std::vector<std::string>{"a.png", "a.jpg", "a.tif"}));
  EXPECT_TRUE(fs::is_empty(dir.Path() / "raus"));
}

}  // namespace

namespace {

TEST(PictureHub, CutOrLyingIconsGiveNoPicture) {
  TempDir dir;
  std::string xorRows(16 * 48, '\x40'), andRows(16 * 4, '\0');
  const std::string icon = IconFile(16, 16, 24, IconHeader(16, 16, 24) + xorRows + andRows);
  // The file has 22 + 40 + 768 + 64 = 894 bytes and the last cut is at 889, so the complete icon
  // is never among them. Steps of 7 reach the directory, the header, the colours and the mask.
  for (std::size_t cut = 0; cut < icon.size(); cut += 7) {
    dir.Write("c.ico", icon.substr(0, cut));
    Picture p(LoadPictureByExtension(dir.Win("c.ico").c_str()));
    EXPECT_EQ(p.handle, nullptr) << cut;
  }
  // The directory entry claims more bytes than the file holds.
  std::string lying = icon;
  // Byte 14 is the lowest byte of the size field, 6 bytes of header and 8 of the entry further on.
  // The size 872 is 0x368 and becomes 0x37F, 895, which is 23 bytes more than there are.
  lying[14] = '\x7F';
  dir.Write("l.ico", lying);
  EXPECT_EQ(LoadPictureByExtension(dir.Win("l.ico").c_str()), nullptr);
}

}  // namespace
