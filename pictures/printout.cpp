/*
 * Prints a single page with an optional title and page number in the margins and, in TBmpPrintOut,
 * a picture between them. SetPrintParams turns the device data and the margins into page_, and the
 * layout is then done in points from that record. While printing, ApplyPageMapping comes first,
 * MoveOrigin selects the block to draw, and ToDevice turns points into pixels just before output.
 * The text measures depend on page_ and on the font selected in the DC at that moment, so both
 * must be in place before text is measured or wrapped.
 */
#include "pictures/printout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rounds to the nearest number for values from 0 up; the cast cuts toward zero, so -2.7 gives -2.
long Round(double v) { return static_cast<long>(v + 0.5); }

}  // namespace

TPrintDevice PrintDeviceOf(const TPrinterDC& dc) {
  TPrintDevice device;
  device.dpiX = dc.GetDeviceCaps(LOGPIXELSX);
  device.dpiY = dc.GetDeviceCaps(LOGPIXELSY);
  const TPoint offset = dc.GetPrintingOffset();
  device.offsetX = offset.x;
  device.offsetY = offset.y;
  device.widthMm = dc.GetDeviceCaps(HORZSIZE);
  device.heightMm = dc.GetDeviceCaps(VERTSIZE);
  return device;
}

TPrintPage ComputePrintPage(const TPrintDevice& device, const TBasePrintOutInfo& info) {
  TPrintPage p;
  // A device of 600 dpi gives 600 * 0.013837 = 8.3022 pixels per point.
  p.scaleX = PointsToInch(device.dpiX);
  p.scaleY = PointsToInch(device.dpiY);
  // Written as a negation so that NaN is caught along with 0 and negative values; the divisions
  // below need a positive scale.
  if (!(p.scaleX > 0)) p.scaleX = 1.0;
  if (!(p.scaleY > 0)) p.scaleY = 1.0;
  p.offsetX = device.offsetX / p.scaleX;
  p.offsetY = device.offsetY / p.scaleY;
  p.pageWidth = MmToPoints(device.widthMm);
  p.pageHeight = MmToPoints(device.heightMm);
  // Margins count from the paper's edge, but drawing starts at the printing offset, so the offset
  // is taken off. At 8.3022 pixels per point an offset of 100 pixels is 12.04 points, and a 20 mm
  // margin of 56.98 becomes 44.94. A margin inside the offset becomes 0. Right and bottom use the
  // same offsets as left and top.
  p.left = std::max(MmToPoints(info.LeftMargin) - p.offsetX, 0.0);
  p.right = std::max(MmToPoints(info.RightMargin) - p.offsetX, 0.0);
  p.top = std::max(MmToPoints(info.TopMargin) - p.offsetY, 0.0);
  p.bottom = std::max(MmToPoints(info.BottomMargin) - p.offsetY, 0.0);
  // Margins wider than the page make this negative; PageFits then keeps the page from being drawn.
  p.printableWidth = p.pageWidth - p.left - p.right;
  p.printableHeight = p.pageHeight - p.top - p.bottom;
  return p;
}

TPicturePlace PlacePrintPicture(const TBasePrintOutInfo& info, double printableWidth, double printableHeight,
                                long pictureWidth, long pictureHeight) {
  const double W = Round(printableWidth);
  const double H = Round(printableHeight);
  double w = 0, h = 0;
  // A fixed size is used as given and only shrunk, both sides by the same factor. 600 by 300
  // points in an area of 500 by 700 has the factor 1.2 and becomes 500 by 250.
  if (!(info.Options & TBasePrintOutInfo::kFillPage)) {
    w = MmToPoints(info.TargetWidth);
    h = MmToPoints(info.TargetHeight);
    if (w > W) {
      const double factor = w / W;
      w = W;
      h /= factor;
    }
    if (h > H) {
      w /= h / H;
      h = H;
    }
  } else if (info.Options & TBasePrintOutInfo::kKeepAspect) {
    // The longer side fills its direction first, and the result is shrunk if the other side sticks
    // out. An 800 by 700 picture in 500 by 300 points starts as 500 by 437.5 and ends as 343 by
    // 300 after rounding.
    if (pictureWidth > pictureHeight) {
      w = W;
      h = W * pictureHeight / pictureWidth;
      if (h > H) {
        w /= h / H;
        h = H;
      }
    } else {
      h = H;
      // A picture of 0 by 0 also comes here, hence the check before dividing.
      w = pictureHeight > 0 ? H * pictureWidth / pictureHeight : 0;
      if (w > W) {
        h /= w / W;
        w = W;
      }
    }
  } else {
    w = W;
    h = H;
  }
  TPicturePlace place;
  place.width = static_cast<int>(Round(w));
  place.height = static_cast<int>(Round(h));
  // Both halves are whole numbers: a width of 343 in 500 gives 250 - 171 = 79.
  place.x = static_cast<int>(W) / 2 - place.width / 2;
  place.y = static_cast<int>(H) / 2 - place.height / 2;
  return place;
}

std::unique_ptr<TFont> MakePrintFont(const TChooseFontDialog::TData& record, double scaleY) {
  LOGFONT lf = record.LogFont;
  // PointSize counts tenths of a point, so 120 at 8.3022 pixels per point gives 100 pixels. A
  // positive lfHeight asks GDI for the cell height, not the character height.
  lf.lfHeight = static_cast<LONG>(Round((record.PointSize / 10) * scaleY));
  return std::make_unique<TFont>(lf);
}

// ---- TBasePrintOut ----

TBasePrintOut::TBasePrintOut(const char* title) : TPrintout(title) {}

void TBasePrintOut::SetPrintParams(TPrinterDC* dc, const TSize& pageSize) {
  TPrintout::SetPrintParams(dc, pageSize);
  // The margins are read here, so SetInfo has to come first; a later call leaves page_ as it was.
  if (dc) page_ = ComputePrintPage(PrintDeviceOf(*dc), Info);
}

void TBasePrintOut::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = maxPage = selFromPage = selToPage = 0;
}

void TBasePrintOut::BeginPrinting() {
  TPrintout::BeginPrinting();
  PageNumber = 1;
}

bool TBasePrintOut::HasPage(int) { return !Finished; }

void TBasePrintOut::PrintPage(int, TRect&, unsigned) {
  // A page that does not fit prints nothing but still sets Finished, so that HasPage ends the run.
  if (PageFits()) PrintPageFrame();
  Finished = true;
}

void TBasePrintOut::ApplyPageMapping() {
  // The scale is held as 32767 pixels to this many points: 8.3022 gives 3947, and ToDevice then
  // takes 100 points to 830 pixels. The minimum of 1 keeps ToDevice from dividing by 0.
  windowExtX_ = std::max(1L, Round(32767 / page_.scaleX));
  windowExtY_ = std::max(1L, Round(32767 / page_.scaleY));
  viewportOrg_ = TPoint(0, 0);
  if (dc_) dc_->MoveTo(0, 0);
}

void TBasePrintOut::MoveOrigin(double x, double y) {
  viewportOrg_ = TPoint(static_cast<int>(Round(x * page_.scaleX)), static_cast<int>(Round(y * page_.scaleY)));
  if (dc_) dc_->MoveTo(viewportOrg_);
}

TPoint TBasePrintOut::ToDevice(double x, double y) const {
  return TPoint(static_cast<int>(std::lround(x * 32767.0 / windowExtX_)) + viewportOrg_.x,
                static_cast<int>(std::lround(y * 32767.0 / windowExtY_)) + viewportOrg_.y);
}

void TBasePrintOut::PrintMarginText(const std::string& text, const TChooseFontDialog::TData& font, int alignment,
                                    double space, double originY) {
  // The font object must live until RestoreFont takes it out of the DC below.
  std::unique_ptr<TFont> object = MakePrintFont(font, page_.scaleY);
  dc_->SelectObject(*object);
  const COLORREF oldColor = dc_->SetTextColor(font.Color);
  TEXTMETRIC tm;
  dc_->GetTextMetrics(tm);
  const double h = tm.tmHeight / page_.scaleY;
  // Text is drawn only when the margin strip is higher than the line, and is centred in it: 12
  // points in a strip of 40 leave 14 above.
  if (space - h > 0) {
    MoveOrigin(page_.left, originY + (space - h) / 2);
    double x = page_.printableWidth / 2;
    UINT align = TA_CENTER;
    if (alignment == 0) {
      x = 0;
      align = TA_LEFT;
    } else if (alignment == 2) {
      x = page_.printableWidth;
      align = TA_RIGHT;
    }
    const UINT oldAlign = dc_->SetTextAlign(align | TA_TOP);
    const TPoint at = ToDevice(static_cast<double>(Round(x)), 0);
    dc_->TextOut(at.x, at.y, text);
    dc_->SetTextAlign(oldAlign);
  }
  dc_->RestoreFont();
  dc_->SetTextColor(oldColor);
}

void TBasePrintOut::PrintPageFrame() {
  // Returning here also leaves the page number as it is.
  if (!dc_) return;
  ApplyPageMapping();
  if (Info.ShowTitle) PrintMarginText(Info.Title, Info.TitleFont, Info.TitleAlignment, page_.top, 0);
  if (Info.ShowPageNumber) {
    char number[16];
    std::snprintf(number, sizeof number, "-%d-", PageNumber);
    PrintMarginText(number, Info.PageNumberFont, Info.PageNumberAlignment, page_.bottom,
                    page_.pageHeight - page_.bottom);
  }
  ++PageNumber;
}

// ---- text helpers ----

double TBasePrintOut::TextHeight(bool externalLeading) const {
  if (!dc_) return 0;
  TEXTMETRIC tm;
  dc_->GetTextMetrics(tm);
  return (tm.tmHeight + (externalLeading ? tm.tmExternalLeading : 0)) / page_.scaleY;
}

double TBasePrintOut::TextWidth(const std::string& text) const {
  if (!dc_ || text.empty()) return 0;
  if (PlainTextExtents) return dc_->GetTextExtent(text).cx / page_.scaleX;
  // Tabs go to the next of the three stops (points), past them one stop on.
  double x = 0;
  std::size_t from = 0;
  // The equal case lets a tab at the very end finish with an empty last piece.
  while (from <= text.size()) {
    const std::size_t tab = text.find('\t', from);
    const std::string piece = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    x += dc_->GetTextExtent(piece).cx / page_.scaleX;
    if (tab == std::string::npos) break;
    // 0 means that no stop has been found yet, which works because a chosen stop is greater than
    // x. Text ending at 20 goes on at 28; text ending at 50 is past the stops and goes on at 64.
    double next = 0;
    for (int i = 0; i < TabStopCount && !next; ++i)
      if (TabStops[i] > x) next = TabStops[i];
    if (!next) next = x + TabStops[0];
    x = next;
    from = tab + 1;
  }
  return x;
}

// Takes one line off the front per round. An empty paragraph still adds an empty line, which keeps
// blank lines in the text.
void TBasePrintOut::WrapParagraph(std::string paragraph, double maxWidth) {
  for (;;) {
    const std::size_t lead = paragraph.find_first_not_of(' ');
    paragraph.erase(0, lead == std::string::npos ? paragraph.size() : lead);
    if (paragraph.empty() || TextWidth(paragraph) <= maxWidth) {
      lines_.push_back(paragraph);
      return;
    }
    // The whole paragraph is known to be too wide, so the count stops before its end and
    // paragraph[fits] is a valid character.
    std::size_t fits = 0;
    while (fits < paragraph.size() && TextWidth(paragraph.substr(0, fits + 1)) <= maxWidth) ++fits;
    std::size_t end;
    if (paragraph[fits] == ' ') {
      end = fits;  // the break falls on a space
    } else {
      // Goes back to the last space before the cut. If 11 characters of "print the page" fit, the
      // space at 9 is found, the line is "print the" and " page" remains. Leading spaces were
      // removed, so a found space is never at 0 and each round makes progress.
      const std::size_t space = paragraph.rfind(' ', fits ? fits - 1 : 0);
      if (space == std::string::npos || fits == 0) {
        lines_.push_back(paragraph);  // nowhere to break
        return;
      }
      end = space;
    }
    std::string line = paragraph.substr(0, end);
    line.erase(line.find_last_not_of(' ') + 1);
    lines_.push_back(line);
    paragraph.erase(0, end);
  }
}

const std::vector<std::string>& TBasePrintOut::WrapText(const std::string& text, double maxWidth) {
  lines_.clear();
  std::string paragraph;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      WrapParagraph(paragraph, maxWidth);
      paragraph.clear();
      continue;
    }
    paragraph += c == '\t' && PlainTextExtents ? ' ' : c;
  }
  // Runs for the text after the last line break even if there is none, so "a" with a line break
  // gives two lines and an empty text gives one.
  WrapParagraph(paragraph, maxWidth);
  return lines_;
}

// ---- TBmpPrintOut ----

TBmpPrintOut::TBmpPrintOut(const char* title, const TDib* picture) : TBasePrintOut(title) {
  if (picture && picture->IsOK()) picture_ = std::make_unique<TDib>(*picture);
}

void TBmpPrintOut::PrintPage(int, TRect&, unsigned) {
  if (dc_ && PageFits()) {
    PrintPageFrame();
    if (picture_) {
      const TPrintPage& page = GetPage();
      const TPicturePlace place =
          PlacePrintPicture(Info, page.printableWidth, page.printableHeight, picture_->Width(), picture_->Height());
      // PrintPageFrame may have left the origin in a margin strip, so it is set anew for the
      // picture.
      MoveOrigin(page.left, page.top);
      const TPoint from = ToDevice(place.x, place.y);
      const TPoint to = ToDevice(place.x + place.width, place.y + place.height);
      // COLORONCOLOR drops surplus rows and columns when shrinking; the default mode combines them
      // bit by bit, which spoils colours.
      const int oldMode = dc_->SetStretchBltMode(COLORONCOLOR);
      dc_->StretchDIBits(TRect(from.x, from.y, to.x, to.y), TRect(0, 0, picture_->Width(), picture_->Height()),
                         *picture_);
      dc_->SetStretchBltMode(oldMode);
    }
  }
  Finished = true;
}
