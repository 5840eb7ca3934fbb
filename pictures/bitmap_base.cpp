/*
 * Reads a picture into one locked global memory block that holds a packed DIB: header, optional
 * bit-field masks, colour table, pixels. Load and LoadFromFile both go through ReadPicture, and
 * ReadSteps fixes the order: the derived class's ReadHeader supplies size, depth and colour count,
 * ComputeSizes turns them into byte sizes, AllocateDib lays out the block, and the palette and
 * data steps write into it. BitsPtr, ColourTablePtr and Masks point into that block, so they hold
 * only as long as DibHandle does. A failing step ends with the block freed.
 */
#include "pictures/bitmap_base.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>

#include "platform/file.h"

namespace {

constexpr std::size_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr std::int32_t kMaskBytes = 12;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Calls f with each word of the options until it returns true.
template <typename F>
bool AnyWord(std::string_view options, F f) {
  std::size_t i = 0;
  while (i < options.size()) {
    while (i < options.size() && IsSeparator(options[i])) ++i;
    const std::size_t start = i;
    while (i < options.size() && !IsSeparator(options[i])) ++i;
    if (i > start && f(options.substr(start, i - start))) return true;
  }
  return false;
}

// Cuts the text to 63 characters so that the terminating zero fits the fixed 64-byte fields.
void CopyName(char (&target)[TBitmap_Base::kNameLength], std::string_view text) {
  const std::size_t n = std::min(text.size(), TBitmap_Base::kNameLength - 1);
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

}  // namespace

TBitmap_Base::TBitmap_Base() { Reset(); }

TBitmap_Base::~TBitmap_Base() { FreeDib(); }

// Only clears the fields: a held DibHandle is dropped, not freed, so FreeDib has to come first, as
// in Load.
void TBitmap_Base::Reset() {
  OwnsDib = 1;
  ColourCount = 0;
  Width = Height = 0;
  BitsPerPixel = 0;
  HeaderSize = 40;
  FileSize = ImageSize = ColourTableSize = DibSize = 0;
  XPelsPerMeter = YPelsPerMeter = 0;
  ImportantColours = 0;
  FormatName[0] = '\0';
  Capability = 0;
  Extensions[0] = '\0';
  Masks = nullptr;
  HasMasks = 0;
  FileOffset = 0;
  StoredLength = -1;
  DibPtr = nullptr;
  BitsPtr = nullptr;
  ColourTablePtr = nullptr;
  DibHandle = nullptr;
  MaskPosition = -1;
}

void TBitmap_Base::FreeDib() {
  if (!DibHandle) return;
  GlobalUnlock(DibHandle);
  if (OwnsDib) GlobalFree(DibHandle);
  DibHandle = nullptr;
  DibPtr = nullptr;
  BitsPtr = nullptr;
  ColourTablePtr = nullptr;
  Masks = nullptr;
}

// FreeDib does the unlocking and clears the pointers. OwnsDib is 0 just for that call, so that the
// block survives it, and 1 again for the next picture. Returns null when no DIB is held.
HGLOBAL TBitmap_Base::TakeDib() {
  HGLOBAL dib = DibHandle;
  OwnsDib = 0;
  FreeDib();
  OwnsDib = 1;
  return dib;
}

void TBitmap_Base::SetFormat(std::string_view name, std::string_view extensions, std::int32_t capability) {
  CopyName(FormatName, name);
  CopyName(Extensions, extensions);
  Capability = capability;
}

bool TBitmap_Base::HasOption(std::string_view options, std::string_view word) {
  return AnyWord(options, [word](std::string_view w) { return EqualNoCase(w, word); });
}

// The first word with the prefix decides. Digits count up to the first other character, so with
// the prefix "index=" the word "index=12x" gives 12 and "index=-1" gives 0.
bool TBitmap_Base::OptionNumber(std::string_view options, std::string_view prefix, std::int32_t& number) {
  return AnyWord(options, [prefix, &number](std::string_view w) {
    if (w.size() < prefix.size() || !EqualNoCase(w.substr(0, prefix.size()), prefix)) return false;
    std::int64_t value = 0;
    bool digits = false;
    for (char c : w.substr(prefix.size())) {
      if (c < '0' || c > '9') break;
      digits = true;
      // Capped at every digit, so a long digit string ends at 2147483647 and the 64-bit product
      // cannot overflow.
      value = std::min<std::int64_t>(value * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
    }
    number = digits ? static_cast<std::int32_t>(value) : 0;
    return true;
  });
}

std::int32_t TBitmap_Base::ColourCountForBits(int bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

int TBitmap_Base::ComputeSizes() {
  if (Width <= 0 || Height <= 0 || Width > kPictureMaxSide || Height > kPictureMaxSide) return kPictureNoSize;
  if (ColourCount < 0) return kPictureNoMemory;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives
  // 4 words, so the row takes 16 bytes.
  const std::int64_t row = (static_cast<std::int64_t>(Width) * BitsPerPixel + 31) / 32 * 4;
  const std::int64_t image = row * Height;
  const std::int64_t table = static_cast<std::int64_t>(ColourCount) * 4;
  const std::int64_t dib = static_cast<std::int64_t>(kInfoHeaderBytes) + table + image + (HasMasks ? kMaskBytes : 0);
  // Sides within the limit can still fail here: 32768 x 32768 at 32 bits needs 4294967296 bytes,
  // more than the 32-bit size fields hold.
  if (image > kMax || table > kMax || dib > kMax) return kPictureNoMemory;
  ImageSize = static_cast<std::int32_t>(image);
  ColourTableSize = static_cast<std::int32_t>(table);
  DibSize = static_cast<std::int32_t>(dib);
  return kPictureOk;
}

std::int64_t TBitmap_Base::BytesAvailable(int file, std::int64_t position) const {
  std::int64_t end = platform::FileLength(file);
  // An embedded picture ends at its stored length even if the file goes on; a stored length past
  // the end of the file is cut to it.
  if (StoredLength >= 0) end = std::min(end, FileOffset + StoredLength);
  return end > position ? end - position : 0;
}

int TBitmap_Base::Load(std::string_view path) {
  FreeDib();
  // The format's name and capability describe the class, not the picture.
  char name[kNameLength], extensions[kNameLength];
  std::memcpy(name, FormatName, kNameLength);
  std::memcpy(extensions, Extensions, kNameLength);
  const std::int32_t capability = Capability;
  Reset();
  std::memcpy(FormatName, name, kNameLength);
  std::memcpy(Extensions, extensions, kNameLength);
  Capability = capability;
  const int file = platform::FileOpen(path, platform::kOpenRead | platform::kOpenBinary, platform::kShareDenyWrite);
  if (file < 0) return kPictureCannotOpen;
  const int result = ReadPicture(file, {});
  platform::FileClose(file);
  return result;
}

int TBitmap_Base::LoadFromFile(int file, std::string_view options) {
  FreeDib();
  if (file < 0) return kPictureCannotOpen;
  return ReadPicture(file, options);
}

int TBitmap_Base::ReadPicture(int file, std::string_view options) {
  MaskPosition = -1;
  const int result = ReadSteps(file, options);
  // A picture that fails leaves no half-read DIB behind.
  if (result != kPictureOk) FreeDib();
  return result;
}

int TBitmap_Base::ReadSteps(int file, std::string_view options) {
  int result = ReadHeader(file, options);
  if (result != kPictureOk) return result;
  if ((result = ComputeSizes()) != kPictureOk) return result;
  if ((result = AllocateDib()) != kPictureOk) return result;
  // The masks are read straight into the block, so this must follow AllocateDib, which sets Masks.
  // MaskPosition is -1 unless the format's ReadHeader has set it.
  if (HasMasks && MaskPosition >= 0) {
    if (platform::FileSeek(file, MaskPosition, platform::kSeekBegin) != MaskPosition ||
        platform::FileRead(file, Masks, kMaskBytes) != kMaskBytes)
      return kPictureReadError;
  }
  if (BitsPerPixel <= 8 && (result = ReadPalette(file, ColourTablePtr)) != kPictureOk) return result;
  return ReadData(file, BitsPtr);
}

int TBitmap_Base::AllocateDib() {
  FreeDib();
  // Zero-filled also from an open file, so that a short read leaves no
  // undefined bytes in the picture.
  DibHandle = GlobalAlloc(GHND, static_cast<std::size_t>(DibSize));
  if (!DibHandle) return kPictureNoMemory;
  auto* block = static_cast<BYTE*>(GlobalLock(DibHandle));
  DibPtr = reinterpret_cast<BITMAPINFOHEADER*>(block);
  // For 256 colours without masks the table starts at byte 40 and the pixels at 40 + 1024 = 1064;
  // masks push both back by 12.
  std::size_t tableAt = kInfoHeaderBytes;
  if (HasMasks) {
    Masks = block + kInfoHeaderBytes;
    tableAt += kMaskBytes;
  }
  ColourTablePtr = reinterpret_cast<RGBQUAD*>(block + tableAt);
  BitsPtr = block + tableAt + static_cast<std::size_t>(ColourTableSize);
  WriteDibHeader();
  return kPictureOk;
}

void TBitmap_Base::WriteDibHeader() {
  BITMAPINFOHEADER h;
  h.biSize = kInfoHeaderBytes;
  h.biWidth = Width;
  h.biHeight = Height;
  h.biPlanes = 1;
  h.biBitCount = BitsPerPixel;
  // BI_BITFIELDS tells whoever uses the DIB that the 12 mask bytes stand between the header and
  // the colour table.
  h.biCompression = HasMasks ? BI_BITFIELDS : BI_RGB;
  h.biSizeImage = static_cast<DWORD>(ImageSize);
  h.biXPelsPerMeter = XPelsPerMeter ? XPelsPerMeter : platform::kDibPixelsPerMeter;
  h.biYPelsPerMeter = YPelsPerMeter ? YPelsPerMeter : platform::kDibPixelsPerMeter;
  h.biClrUsed = static_cast<DWORD>(ColourCount);
  h.biClrImportant = static_cast<DWORD>(ImportantColours);
  std::memcpy(DibPtr, &h, sizeof h);
}
