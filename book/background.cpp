#include "book/background.h"

#include <algorithm>
#include <cstring>

#include "base/mem_stream.h"
#include "base/picture_access.h"
#include "book/open_book.h"
#include "platform/file.h"

namespace {

// The twelve 8 x 8 patterns, one byte a row, the high bit leftmost; a set
// bit is black, a clear one white.
constexpr std::uint8_t kPatterns[TBackground::kPatternCount][8] = {
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // fine checks
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal lines
    {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},  // vertical lines
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // falling diagonals
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // rising diagonals
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // grid
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // sparse dots
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},  // dense dots
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},  // bricks
    {0x11, 0x22, 0x44, 0x88, 0x44, 0x22, 0x11, 0x00},  // zigzag
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},  // coarse checks
};

bool IsPictureKind(std::int16_t kind) { return kind == TBackground::kStretched || kind == TBackground::kTiled; }

int Channel(std::int32_t colour, int shift) { return (static_cast<std::uint32_t>(colour) >> shift) & 0xFF; }

}  // namespace

std::unique_ptr<TBitmap> LoadPatternBitmap(int resourceId) {
  const int index = resourceId - TBackground::kFirstPatternResource;
  if (index < 0 || index >= TBackground::kPatternCount) return nullptr;
  auto bitmap = std::make_unique<TBitmap>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      bitmap->Image().setPixel(x, y, (kPatterns[index][y] & (0x80 >> x)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return bitmap;
}

COLORREF SystemWindowColour() { return 0xFFFFFF; }

// --- life -------------------------------------------------------------------

TBackground::TBackground() { BuildBrush(); }

TBackground::TBackground(const TBackground& other) { Assign(other); }

TBackground& TBackground::operator=(const TBackground& other) {
  Assign(other);
  return *this;
}

TBackground::~TBackground() = default;

void TBackground::FreePicture() {
  Picture.reset();
  pictureImage_ = QImage();
}

void TBackground::Assign(const TBackground& other) {
  if (&other == this) return;
  RecordLength = other.RecordLength;
  Flags = other.Flags;
  Pattern = other.Pattern;
  Kind = other.Kind;
  Colour1 = other.Colour1;
  Colour2 = other.Colour2;
  PictureFile = other.PictureFile;
  FreePicture();
  Brush.reset();
  if (other.Picture) Picture = std::make_unique<TDib>(*other.Picture);
  BuildBrush();
}

// --- resources ----------------------------------------------------------------

void TBackground::BuildBrush() {
  if (Kind != kPattern && Kind != kColour) return;
  Brush.reset();
  if (Kind == kColour) {
    Brush = std::make_unique<TBrush>(static_cast<COLORREF>(Colour1));
  } else if (std::unique_ptr<TBitmap> pattern = LoadPatternBitmap(kFirstPatternResource + Pattern)) {
    Brush = std::make_unique<TBrush>(*pattern);
  }
}

bool TBackground::LoadPicture() {
  FreePicture();
  Picture.reset(::LoadPicture(PictureFile));
  return Picture != nullptr;
}

void TBackground::PrepareResources() {
  if (Kind == kPattern || Kind == kColour) {
    FreePicture();
    BuildBrush();
  } else if (IsPictureKind(Kind)) {
    Brush.reset();
    LoadPicture();
  } else {
    FreePicture();
    Brush.reset();
  }
}

const QImage& TBackground::PictureImage() {
  if (pictureImage_.isNull() && HasPicture()) pictureImage_ = platform::DibToImage(*Picture).convertToFormat(QImage::Format_RGB32);
  return pictureImage_;
}

// --- the record ---------------------------------------------------------------

namespace {

// Writes the record with the given flags and its length patched in place;
// `length` is what was patched.
bool WriteRecord(const TBackground& b, TFieldWriter& w, std::uint32_t flags, std::int32_t& length) {
  const std::int64_t start = w.Position();
  bool ok = w.Int32(b.RecordLength) && w.UInt32(flags) && w.Int16(b.Kind) && w.Int16(b.Pattern) &&
            w.Int32(b.Colour1) && w.Int32(b.Colour2) && w.String(b.PictureFile) &&
            w.Bytes(b.Reserved.data(), b.Reserved.size());
  if (ok && IsPictureKind(b.Kind) && !(flags & TBackground::kLinkedPicture)) {
    const bool present = b.Picture && b.Picture->IsOK();
    ok = w.UInt8(present ? 1 : 0) && (!present || w.Dib(b.Picture.get()));
  }
  const std::int64_t end = w.Position();
  length = static_cast<std::int32_t>(std::max<std::int64_t>(0, end - start));
  return ok && w.SeekTo(start) && w.Int32(length) && w.SeekTo(end);
}

}  // namespace

bool TBackground::Write(TFieldWriter& w) {
  Flags |= kPresenceStored;
  return WriteRecord(*this, w, Flags, RecordLength);
}

bool TBackground::Write(TFile& file) {
  TFieldWriter w(file);
  return Write(w);
}

TReadStatus TBackground::Read(TFieldReader& r) {
  FreePicture();
  Brush.reset();
  const std::int64_t start = r.Position();
  if (!r.Int32(RecordLength)) return TReadStatus::Damaged;
  if (RecordLength < 4 || static_cast<std::uint64_t>(RecordLength - 4) > r.Remaining()) return TReadStatus::Damaged;
  if (!r.UInt32(Flags) || !r.Int16(Kind) || !r.Int16(Pattern) || !r.Int32(Colour1) || !r.Int32(Colour2) ||
      !r.String(PictureFile) || !r.Bytes(Reserved.data(), Reserved.size()))
    return TReadStatus::Damaged;

  if (IsPictureKind(Kind)) {
    if (TOpenBook* book = OpenBook()) book->ResolvePath(PictureFile, -1, true);
    if (Flags & kLinkedPicture) {
      LoadPicture();
    } else {
      bool present = false;
      if (Flags & kPresenceStored) {
        std::uint8_t stored = 0;
        present = r.UInt8(stored) && stored != 0;
      } else {
        // Older records: a bitmap file header where the picture would be.
        const std::int64_t here = r.Position();
        char magic[2] = {};
        present = r.Bytes(magic, 2) && magic[0] == 'B' && magic[1] == 'M';
        r.SeekTo(here);
      }
      if (present)
        if (HGLOBAL dib = r.Dib()) {
          Picture = std::make_unique<TDib>(dib);
          if (!Picture->IsOK()) Picture.reset();
        }
    }
  }
  BuildBrush();
  if (!r.SeekTo(start + RecordLength)) return TReadStatus::Damaged;
  return TReadStatus::Ok;
}

TReadStatus TBackground::Read(TFile& file) {
  TFieldReader r(file);
  return Read(r);
}

bool operator==(const TBackground& a, const TBackground& b) {
  auto stored = [](const TBackground& x) {
    TMemStream stream;
    stream.Open();
    TFieldWriter w(stream);
    std::int32_t length = 0;
    WriteRecord(x, w, x.Flags | TBackground::kPresenceStored, length);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
  };
  return stored(a) == stored(b);
}

// --- painting -----------------------------------------------------------------

void TBackground::PaintGradient(TDC& dc, const TRect& rect) {
  if (rect.IsEmpty()) return;
  const int bands = (rect.Height() + kGradientBand - 1) / kGradientBand;
  const std::int32_t from = Kind == kGradientDown ? Colour1 : Colour2;
  const std::int32_t to = Kind == kGradientDown ? Colour2 : Colour1;
  int start[3], step[3];
  for (int c = 0; c < 3; ++c) {
    start[c] = Channel(from, 8 * c);
    step[c] = bands == 1 ? 0 : (Channel(to, 8 * c) - start[c]) / (bands - 1);
  }
  for (int i = 0; i < bands; ++i) {
    int value[3];
    for (int c = 0; c < 3; ++c) value[c] = std::clamp(start[c] + i * step[c], 0, 255);
    const TRect band(rect.left, rect.top + kGradientBand * i, rect.right,
                     std::min(rect.bottom, rect.top + kGradientBand * i + kGradientBand));
    dc.FillRect(band, TBrush(RGB(value[0], value[1], value[2])));
  }
}

void TBackground::Paint(TDC& dc, const TRect& area, const TPoint& offset, const TPoint& screenOrigin) {
  if ((Kind == kPattern || Kind == kColour) && Brush) {
    BuildBrush();
    if (Brush) {
      const TPoint previous = dc.SetBrushOrg(screenOrigin);
      dc.FillRect(area, *Brush);
      dc.SetBrushOrg(previous);
      return;
    }
  }
  if (Kind == kGradientDown || Kind == kGradientUp) {
    PaintGradient(dc, area);
    return;
  }
  if (Kind == kStretched && HasPicture()) {
    dc.StretchDIBits(area, TRect(0, 0, Picture->Width(), std::abs(Picture->Height())), *Picture);
    return;
  }
  if (Kind == kTiled && HasPicture()) {
    const QImage& image = PictureImage();
    const int w = image.width(), h = image.height();
    const int columns = (area.Width() + w - 1) / w, rows = (area.Height() + h - 1) / h;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) {
        const TRect tile = TRect(area.left + i * w, area.top + j * h, area.left + (i + 1) * w,
                                 area.top + (j + 1) * h) & area;
        if (tile.IsEmpty()) continue;
        if (tile.Width() == w && tile.Height() == h)
          dc.DrawImage(tile.left, tile.top, image);
        else
          dc.DrawImage(tile.left, tile.top, image.copy(0, 0, tile.Width(), tile.Height()));
      }
    return;
  }
  dc.FillRect(area.OffsetBy(offset.x, offset.y), TBrush(SystemWindowColour()));
}

void TBackground::PaintPage(PaintInfo& info) {
  if (!info.PaintDC) return;
  TDC& dc = *info.PaintDC;
  const int sx = info.OriginX, sy = info.OriginY;
  const TRect& u = info.PaintRect;
  const TRect moved = u.OffsetBy(-sx, -sy);

  if (Kind == kColour && Brush) {
    dc.FillRect(moved, *Brush);
  } else if (Kind == kPattern && Brush) {
    // The pattern stays aligned to the page whatever part is painted.
    const TPoint origin(sx <= 7 ? -sx : 8 - sx, sy <= 7 ? -sy : 8 - sy);
    const TPoint previous = dc.SetBrushOrg(origin);
    dc.FillRect(moved, *Brush);
    dc.SetBrushOrg(previous);
  } else if (Kind == kGradientDown || Kind == kGradientUp) {
    const TPoint previous = dc.SetViewportOrg(TPoint(-sx, -sy));
    PaintGradient(dc, info.PageRect);
    dc.SetViewportOrg(previous);
  } else if (Kind == kStretched && HasPicture()) {
    const TPoint previous = dc.SetViewportOrg(TPoint(-sx, -sy));
    dc.StretchDIBits(info.PageRect, TRect(0, 0, Picture->Width(), std::abs(Picture->Height())), *Picture);
    dc.SetViewportOrg(previous);
  } else if (Kind == kTiled && HasPicture()) {
    const QImage& image = PictureImage();
    const int w = image.width(), h = image.height();
    const int columns = u.Width() / w + 1 + (u.Width() % w ? 1 : 0);
    const int rows = u.Height() / h + 1 + (u.Height() % h ? 1 : 0);
    // Tiles lie on multiples of the picture size in page coordinates.
    const TPoint previous = dc.SetViewportOrg(TPoint(-(sx % w), -(sy % h)));
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) dc.DrawImage(moved.left + i * w, moved.top + j * h, image);
    dc.SetViewportOrg(previous);
  } else {
    dc.FillRect(moved, TBrush(SystemWindowColour()));
  }
}
