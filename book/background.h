#pragma once
// TBackground: the background of a page (and of a slide): nothing, one of
// twelve 8 x 8 patterns, a solid colour, a picture stretched over the page,
// a vertical gradient in either direction, or a tiled picture. The stored
// record starts with its own byte length; a reader always ends at start +
// that length. Colours are COLORREF values (red in the low byte).
//
// The brush (patterns, solid colour) and the picture (stretched, tiled) are
// run-time resources made from the stored fields: reading drops both and
// builds what the kind needs, Assign copies the picture and rebuilds the
// brush, PrepareResources rebuilds after the fields were set directly.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "base/field_io.h"
#include "book/paint_info.h"
#include "book/read_status.h"
#include "platform/dib.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/geometry.h"

class TFile;

class TBackground {
 public:
  enum : std::int16_t {
    kNone = 0,
    kPattern = 1,
    kColour = 2,
    kStretched = 3,
    kGradientDown = 4,  // Colour1 at the top to Colour2 at the bottom
    kGradientUp = 5,    // Colour2 at the top to Colour1 at the bottom
    kTiled = 6,
  };
  static constexpr std::uint32_t kLinkedPicture = 0x1;   // clear: the picture is embedded
  static constexpr std::uint32_t kPresenceStored = 0x4;  // the picture-present byte is there
  static constexpr int kPatternCount = 12;
  static constexpr int kFirstPatternResource = 9000;
  static constexpr int kGradientBand = 8;
  static constexpr std::size_t kReservedSize = 16;

  TBackground();
  TBackground(const TBackground& other);
  TBackground& operator=(const TBackground& other);
  virtual ~TBackground();

  // Copies the stored fields but the reserved bytes, and the picture;
  // rebuilds the brush.
  void Assign(const TBackground& other);
  // Reads the record at the reader's position and ends at its stored end.
  // Damaged when its length does not fit the bytes left or its fields end
  // early; a picture that cannot be had leaves the record valid.
  virtual TReadStatus Read(TFieldReader& reader);
  // Writes the record and patches its length.
  virtual bool Write(TFieldWriter& writer);
  TReadStatus Read(TFile& file);
  bool Write(TFile& file);

  // Kinds 1 and 2: a new brush (pattern 0-11 or the solid colour).
  void BuildBrush();
  // Loads PictureFile; whether a picture was loaded.
  bool LoadPicture();
  void PrepareResources();

  // Paints `area` of a DC that is no page image (the surround of a centred
  // page, a slide). `screenOrigin` is where the DC's origin lies on the
  // screen: patterns align to it.
  void Paint(TDC& dc, const TRect& area, const TPoint& offset, const TPoint& screenOrigin = TPoint());
  // Paints the page background into a page image (see PaintInfo).
  void PaintPage(PaintInfo& info);
  // Kinds 4 and 5: 8-pixel bands from the start colour to the end colour.
  void PaintGradient(TDC& dc, const TRect& rect);

  // The stored fields, the reserved bytes and the picture's bytes.
  friend bool operator==(const TBackground& a, const TBackground& b);

  std::int16_t Kind = kColour;
  std::int32_t RecordLength = -1;
  std::uint32_t Flags = kLinkedPicture;
  std::int32_t Colour1 = 0xC0C0C0;
  std::int32_t Colour2 = 0x00FFFF;
  std::string PictureFile;
  std::int16_t Pattern = 0;
  std::unique_ptr<TBrush> Brush;
  std::unique_ptr<TDib> Picture;
  std::array<std::uint8_t, kReservedSize> Reserved{};

 private:
  bool HasPicture() const { return Picture && Picture->IsOK() && Picture->Width() > 0 && Picture->Height() != 0; }
  // The picture as an image for the tiles, made once per picture.
  const QImage& PictureImage();
  void FreePicture();

  QImage pictureImage_;
};

// The 8 x 8 pattern bitmap of a resource id 9000-9011; none for another id.
std::unique_ptr<TBitmap> LoadPatternBitmap(int resourceId);

// The colour of the system's window background.
COLORREF SystemWindowColour();
