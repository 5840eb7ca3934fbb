/*
 * Writes small synthetic Photo CD files into a temporary directory, loads them through TKPCD and
 * compares the resulting DIB with colours worked out beforehand. ImagePack makes the input, while
 * Header and At read the global memory block that a successful Load leaves in DibHandle.
 * Resolution, ColourFormat and ResolutionFallback have to be set before Load, which writes the
 * resolution it found back into Resolution. The last test swaps the built-in decoder for a table
 * of fake functions, so that the search for a resolution can be checked without image data.
 */
#include "pictures/photo_cd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dib.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

struct Ycc {
  BYTE y, c1, c2;
};

// An image pack holding the base images up to `last`, every one with the
// same four quarters: grey at the top, a blue-ish lower left, a red-ish
// lower right (chroma at half width and half height).
std::string ImagePack(int last, int rotation = 0) {
  const TPcdBaseImage& end = kPcdBaseImages[last];
  // A base image takes Width * Height bytes of luma and two chroma planes of a quarter that size,
  // hence 3/2. For 192 x 128 that is 24576 + 2 * 6144 = 36864 bytes. The file ends exactly where
  // the last image does.
  std::string file(static_cast<std::size_t>(end.Offset + end.Width * end.Height * 3 / 2), '\0');
  file.replace(kPcdSignatureOffset, 7, "PCD_IPI");
  file[kPcdRotationOffset] = static_cast<char>(rotation);
  for (int r = 0; r <= last; ++r) {
    const TPcdBaseImage& b = kPcdBaseImages[r];
    const int w = b.Width;
    // Each pass fills two luma rows of w bytes and then one row shared by both chroma planes, w /
    // 2 bytes each. That makes 3 * w bytes for two picture rows, which is the step used in the
    // offset below.
    for (int pair = 0; pair < b.Height / 2; ++pair) {
      // For height 128 the first bottom pair is 32, so picture row 64 starts the lower half.
      const bool bottom = 2 * pair >= b.Height / 2;
      char* rows = &file[static_cast<std::size_t>(b.Offset + pair * w * 3)];
      for (int x = 0; x < 2 * w; ++x) rows[x] = static_cast<char>(bottom ? 50 : 100);
      for (int x = 0; x < w / 2; ++x) {
        const bool left = x < w / 4;
        // 156 and 137 are the neutral chroma values, with which a pixel stays grey. The coloured
        // quarters add 50 to one of them: 206 in the first plane at the left, 187 in the second at
        // the right.
        rows[2 * w + x] = static_cast<char>(bottom && left ? 206 : 156);
        rows[2 * w + w / 2 + x] = static_cast<char>(bottom && !left ? 187 : 137);
      }
    }
  }
  return file;
}

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel&) const = default;
};

// The pixel at (x, y), top row first, of an 8- or 24-bit packed DIB.
Pixel At(HGLOBAL dib, int x, int y) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  const BYTE* table = p + 40;
  // The pixels start after biClrUsed entries of four bytes. A 24-bit DIB with a count of 0 has
  // them directly behind the 40-byte header.
  const BYTE* bits = table + 4 * h.biClrUsed;
  // DIB rows are stored bottom row first, so y = 0 reads row biHeight - 1.
  const BYTE* line = bits + DibRowBytes(h.biWidth, h.biBitCount) * (h.biHeight - 1 - y);
  Pixel px;
  // Pixels and palette entries both store blue first, so the indices run backwards to give red,
  // green, blue.
  if (h.biBitCount == 24) px = {line[3 * x + 2], line[3 * x + 1], line[3 * x]};
  else px = {table[4 * line[x] + 2], table[4 * line[x] + 1], table[4 * line[x]]};
  GlobalUnlock(dib);
  return px;
}

// Leaves the block locked, because the reference points into it. The caller unlocks after its last
// use of the reference, or copies the header first.
const BITMAPINFOHEADER& Header(HGLOBAL dib) { return *static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib)); }

TEST(PhotoCd, TheBaseImageDecodesToItsPlanes) {
  TempDir dir;
  dir.Write("bild.pcd", ImagePack(0));
  TKPCD pcd(BuiltInPhotoCd());
  ASSERT_TRUE(pcd.Load(dir.Win("bild.pcd")));
  EXPECT_EQ(pcd.Resolution, 0) << "resolution 3 was asked for, searching downward";
  const BITMAPINFOHEADER& h = Header(pcd.DibHandle);
  EXPECT_EQ(h.biWidth, 192);
  EXPECT_EQ(h.biHeight, 128);
  EXPECT_EQ(h.biBitCount, 24);
  GlobalUnlock(pcd.DibHandle);
  // Y 100 without chroma is grey 136; Y 50 with C1 + 50 or C2 + 50.
  EXPECT_EQ(At(pcd.DibHandle, 0, 0), (Pixel{136, 136, 136}));
  // Rows 63 and 64 lie on either side of the change from the grey half to the coloured one, and
  // columns 95 and 96 on either side of the change from blue to red. A plane read one row or
  // column off would show here.
  EXPECT_EQ(At(pcd.DibHandle, 191, 63), (Pixel{136, 136, 136}));
  // Luma 50 alone gives grey 68. The raised first chroma value lifts blue by 111 to 179 and lowers
  // green by 22 to 46, leaving red at 68.
  EXPECT_EQ(At(pcd.DibHandle, 0, 64), (Pixel{68, 46, 179}));
  EXPECT_EQ(At(pcd.DibHandle, 95, 127), (Pixel{68, 46, 179}));
  // The raised second chroma value lifts red by 91 to 159 and lowers green by 46 to 22, leaving
  // blue at 68.
  EXPECT_EQ(At(pcd.DibHandle, 96, 64), (Pixel{159, 22, 68}));
  EXPECT_EQ(At(pcd.DibHandle, 191, 127), (Pixel{159, 22, 68}));
}

TEST(PhotoCd, ResolutionsFormatsAndRotation) {
  struct Case {
    const char* name;
    int last, rotation, resolution, format;
    LONG width, height;
    WORD bits;
    DWORD colours;
  };
  // The first row asks for resolution 3 in a pack that ends at 2, so the downward search has to
  // deliver 768 x 512. The second finds its resolution 1 directly although a larger image is
  // present.
  const Case cases[] = {
      {"base", 2, 0, 3, 2, 768, 512, 24, 0},
      {"base/4", 2, 0, 1, 2, 384, 256, 24, 0},
      {"grey", 1, 0, 1, 3, 384, 256, 8, 256},
      {"256 colours", 0, 0, 0, 1, 192, 128, 8, 256},
      {"16 colours", 0, 0, 0, 0, 192, 128, 8, 16},
      {"turned", 0, 1, 0, 2, 128, 192, 24, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("bild.pcd", ImagePack(c.last, c.rotation));
    TKPCD pcd(BuiltInPhotoCd());
    pcd.Resolution = c.resolution;
    pcd.ColourFormat = c.format;
    ASSERT_TRUE(pcd.Load(dir.Win("bild.pcd")));
    // Copied rather than bound to a reference, since the block is unlocked on the next line and
    // the fields are read after that.
    const BITMAPINFOHEADER h = Header(pcd.DibHandle);
    GlobalUnlock(pcd.DibHandle);
    EXPECT_EQ(h.biWidth, c.width);
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biClrUsed, c.colours);
    const Pixel grey = At(pcd.DibHandle, 0, 0);
    // Formats 2 and 3 can hold grey 136 exactly. Formats 0 and 1 go through a colour palette and
    // are compared with a tolerance.
    if (c.format >= 2) {
      EXPECT_EQ(grey, (Pixel{136, 136, 136}));
    } else {
      // The nearest colour of the palette: within a palette step.
      EXPECT_NEAR(grey.r, 136, c.colours == 16 ? 60 : 20);
      EXPECT_NEAR(grey.g, 136, c.colours == 16 ? 60 : 20);
    }
    // With the stored width of 192, a stored pixel (x, y) lands at (y, 191 - x). The red corner
    // (191, 127) therefore moves to (127, 0), and the blue corner (0, 127) to (127, 191).
    if (c.rotation == 1) {
      // A quarter turn anticlockwise: the stored top is on the left, the
      // stored bottom right at the top right.
      EXPECT_EQ(At(pcd.DibHandle, 127, 0), (Pixel{159, 22, 68}));
      EXPECT_EQ(At(pcd.DibHandle, 0, 191), (Pixel{136, 136, 136}));
      EXPECT_EQ(At(pcd.DibHandle, 127, 191), (Pixel{68, 46, 179}));
    }
  }
}

TEST(PhotoCd, RefusesWhatItCannotLoad) {
  TempDir dir;
  dir.Write("text.pcd", std::string(0x3000, 'x'));
  // The cut leaves 8292 bytes, fewer than the 36864 that the smallest image needs for its pixels
  // alone.
  dir.Write("short.pcd", ImagePack(0).substr(0, 0x2000 + 100));
  TKPCD pcd(BuiltInPhotoCd());
  EXPECT_FALSE(pcd.Load(dir.Win("text.pcd")));
  EXPECT_FALSE(pcd.Load(dir.Win("short.pcd"))) << "no base image is whole";
  EXPECT_FALSE(pcd.Load(dir.Win("fehlt.pcd")));
  // The file written next is a complete image pack, so the refusal can come only from the format,
  // which lies outside the 0 to 3 used above.
  pcd.ColourFormat = 4;
  dir.Write("bild.pcd", ImagePack(0));
  EXPECT_FALSE(pcd.Load(dir.Win("bild.pcd")));
  // Without a library nothing loads.
  TPhotoCdLibrary none;
  TKPCD without(TPhotoCdBinding{&none, nullptr, nullptr});
  EXPECT_FALSE(without.Load(dir.Win("bild.pcd")));
}

// A library whose images have the resolutions 0 to 4.
struct FakeLibrary {
  // Records the last resolution handed to the library; -1 means that no call was made. It is
  // static because the functions in the table are plain pointers without an object.
  static inline std::int32_t resolutionSet = -1;
  // The comma expression stores the result through the pointer and then returns 0 for success. The
  // other functions with an output follow the same pattern.
  static int Open(const char*, std::int32_t* image) { return *image = 7, 0; }
  static int Close(std::int32_t) { return 0; }
  // Bit n stands for resolution n, so 0x1F, the lowest five bits, offers 0 to 4.
  static int Count(std::int32_t, DWORD* set, DWORD*) { return *set = 0x1F, 0; }
  static int Rotation(std::int32_t, std::int32_t* r) { return *r = 0, 0; }
  static int Transform(std::int32_t, std::int32_t) { return 0; }
  static int Resolution(std::int32_t, std::int32_t r) { return resolutionSet = r, 0; }
  static int Format(std::int32_t, std::int32_t) { return 0; }
  static int Palette(std::int32_t, HPALETTE) { return 0; }
  static int Load(std::int32_t, std::int32_t, HGLOBAL* dib) { return *dib = GlobalAlloc(GHND, 64), 0; }
  static int Free(HGLOBAL dib) { return GlobalFree(dib), 0; }
  static TPhotoCdLibrary Make() {
    TPhotoCdLibrary l;
    static BYTE module;
    // The address of a static byte serves as a non-null module handle, without a DLL being loaded.
    l.Module = reinterpret_cast<HMODULE>(&module);
    // The casts to void* drop the function types, so the compiler cannot tell whether a signature
    // here still fits the one it is called with.
    l.PCDopen = reinterpret_cast<void*>(&Open);
    l.PCDclose = reinterpret_cast<void*>(&Close);
    l.PCDgetCount = reinterpret_cast<void*>(&Count);
    l.PCDgetRotation = reinterpret_cast<void*>(&Rotation);
    l.PCDsetTransform = reinterpret_cast<void*>(&Transform);
    l.PCDsetResolution = reinterpret_cast<void*>(&Resolution);
    l.PCDsetFormat = reinterpret_cast<void*>(&Format);
    l.PCDsetPalette = reinterpret_cast<void*>(&Palette);
    l.PCDloadImage = reinterpret_cast<void*>(&Load);
    l.PCDfreeBitmap = reinterpret_cast<void*>(&Free);
    return l;
  }
};

TEST(PhotoCd, AMissingResolutionIsSearchedAsTheFallbackSays) {
  struct Case {
    std::int32_t asked, fallback;
    bool loads;
    std::int32_t found;
  };
  // From 5, searching down finds 4, while an exact or upward search finds nothing and leaves
  // Resolution at 5. From -1, searching up finds 0.
  const Case cases[] = {
      {5, TKPCD::kSearchDown, true, 4}, {5, TKPCD::kExact, false, 5}, {5, TKPCD::kSearchUp, false, 5},
      {2, TKPCD::kExact, true, 2},      {-1, TKPCD::kSearchUp, true, 0},
  };
  const TPhotoCdLibrary library = FakeLibrary::Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked * 10 + c.fallback);
    // The static value outlives each case. Without the reset, a number left by the previous case
    // could satisfy the check below.
    FakeLibrary::resolutionSet = -1;
    TKPCD pcd(TPhotoCdBinding{&library, nullptr, nullptr});
    pcd.Resolution = c.asked;
    pcd.ResolutionFallback = c.fallback;
    EXPECT_EQ(pcd.Load("C:\\bild.pcd"), c.loads);
    EXPECT_EQ(pcd.Resolution, c.found);
    if (c.loads) {
      EXPECT_EQ(FakeLibrary::resolutionSet, c.found);
    }
  }
}

}  // namespace
