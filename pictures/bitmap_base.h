#pragma once
// The frame shared by the picture format readers: open the file (or take an
// open one), let the format read its header, allocate one movable block for
// the packed DIB, write its 40-byte header and let the format fill the
// colour table and the pixel rows. A format class supplies only the header,
// palette and data steps (and a writer where it has one).

#include <cstdint>
#include <string_view>

#include "platform/dib.h"
#include "platform/global_memory.h"

// Result codes of every reader; 0 is success. Only numbers, never shown.
// The codes from 12 on mean different things per format; the names give the
// BMP meaning and the comments the others.
constexpr int kPictureOk = 0;
constexpr int kPictureNoMemory = 1;         // DIB block or work buffer
constexpr int kPictureNotSupported = 2;     // TIFF feature or compression
constexpr int kPictureWrongFormat = 5;      // signature missing
constexpr int kPictureNoSize = 6;           // width or height not positive (or too large)
constexpr int kPictureReadError = 7;        // file shorter than the data
constexpr int kPictureCannotOpen = 8;       // file cannot be opened, or an invalid handle
constexpr int kPictureWriteShort = 9;       // writer: fewer bytes written than the DIB holds
constexpr int kPictureNoDib = 10;           // writer: no DIB given
constexpr int kPictureBadPlanes = 12;       // PCX version; Targa depth for its type
constexpr int kPictureBadDepth = 13;        // PCX encoding; Targa image type; GIF block introducer
constexpr int kPictureBadLayout = 14;       // PCX bits and planes; Targa colour-map entry size
constexpr int kPictureBadCompression = 15;  // PCX 256-colour palette marker
constexpr int kPictureBadIndex = 16;        // BMP array index; GIF colour table; TIFF bit depth
constexpr int kPictureDamagedData = 17;     // GIF LZW data
constexpr int kPictureOutsideScreen = 18;   // GIF image outside the logical screen
constexpr int kPictureNoImage = 19;         // TIFF byte-order mark; GIF image asked for is absent

// The largest side a reader accepts, in pixels.
constexpr std::int32_t kPictureMaxSide = 32768;

class TBitmap_Base {
 public:
  static constexpr std::size_t kNameLength = 64;

  TBitmap_Base();
  virtual ~TBitmap_Base();
  TBitmap_Base(const TBitmap_Base&) = delete;
  TBitmap_Base& operator=(const TBitmap_Base&) = delete;

  // The format steps. `file` is a handle of platform::FileOpen.
  virtual int ReadHeader(int file, std::string_view options) = 0;
  virtual int ReadPalette(int file, RGBQUAD* colourTable) = 0;
  virtual int ReadData(int file, BYTE* bits) = 0;
  // Writes the DIB as a file of the format; 0 without writing for a format
  // that has no writer.
  virtual int Write(int file, HGLOBAL dib) = 0;

  // Frees the previous DIB, resets (keeping the format's name, extensions
  // and capability), opens the path and reads the picture from its start,
  // without options. The DIB stays locked while held.
  virtual int Load(std::string_view path);
  // The same on an open handle from FileOffset, with the options given;
  // FileOffset and StoredLength stay as the caller set them. A result other
  // than 0 leaves no DIB.
  virtual int LoadFromFile(int file, std::string_view options);

  // Every field as after construction: no DIB, owns it, header size 40,
  // offset 0, stored length -1, names empty.
  void Reset();
  // Unlocks the DIB and frees it when OwnsDib is set.
  void FreeDib();
  // Hands the DIB over to the caller (unlocked; the object no longer frees it).
  HGLOBAL TakeDib();
  // The name, extension list and capability byte of the format.
  void SetFormat(std::string_view name, std::string_view extensions, std::int32_t capability);

  // Whether the options hold the word (blanks, tabs or commas between
  // words, compared without regard to case).
  static bool HasOption(std::string_view options, std::string_view word);
  // The decimal number after a word that starts with `prefix`, 0 when it
  // cannot be read; false when no word starts so.
  static bool OptionNumber(std::string_view options, std::string_view prefix, std::int32_t& number);
  // Colour-table entries for a bit depth: 2, 16, 256, else 0.
  static std::int32_t ColourCountForBits(int bits);

  std::int32_t OwnsDib = 1;
  std::int32_t ColourCount = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint16_t BitsPerPixel = 0;
  std::int32_t HeaderSize = 40;
  std::int32_t FileSize = 0;
  std::int32_t ImageSize = 0;
  std::int32_t ColourTableSize = 0;
  std::int32_t DibSize = 0;
  std::int32_t XPelsPerMeter = 0;  // 0: 2953 in the header
  std::int32_t YPelsPerMeter = 0;
  std::int32_t ImportantColours = 0;
  char FormatName[kNameLength] = {};
  std::int32_t Capability = 0;
  char Extensions[kNameLength] = {};
  BYTE* Masks = nullptr;     // the three bit-field masks inside the DIB
  std::int32_t HasMasks = 0;  // the header announced BI_BITFIELDS
  std::int64_t FileOffset = 0;     // where the picture starts in the file
  std::int64_t StoredLength = -1;  // bytes of the picture; -1: up to the end of the file
  BITMAPINFOHEADER* DibPtr = nullptr;
  BYTE* BitsPtr = nullptr;
  RGBQUAD* ColourTablePtr = nullptr;
  HGLOBAL DibHandle = nullptr;

 protected:
  // Image, colour-table and DIB sizes from width, height, bits, colour count
  // and masks, with checked arithmetic (the frame calls it after ReadHeader): kPictureNoSize for a side that is
  // not positive or above kPictureMaxSide, kPictureNoMemory for sizes that
  // do not fit the fields.
  int ComputeSizes();
  // Bytes of the picture from the file position `position` to its end (the
  // stored length or the end of the file); 0 when the position lies beyond.
  std::int64_t BytesAvailable(int file, std::int64_t position) const;
  // Allocates the DibSize block (zero-filled), locks it, sets the DIB, masks,
  // colour table and bits pointers and writes the 40-byte header.
  int AllocateDib();
  // Where the 12 mask bytes stand in the file when HasMasks is set.
  std::int64_t MaskPosition = -1;

 private:
  int ReadPicture(int file, std::string_view options);
  int ReadSteps(int file, std::string_view options);
  void WriteDibHeader();
};
