/*
 * Prints a text file line by line over as many pages as it needs, with an optional header and
 * footer. SetPrintParams works out scale, margins and body rectangle, which the mapping and the
 * drawing depend on. A single PrintPage call goes through the whole file and starts further pages
 * itself through NewPage, so HasPage only reports whether that call has been made. On each page
 * the mapping comes first, then header and footer, then the body lines.
 */
#include "pictures/text_printout.h"

#include <cstdio>
#include <cstring>

#include "pictures/printout.h"
#include "platform/gdi/gdi.h"
#include "platform/paths.h"

namespace {

constexpr int kMaxLine = 1023;
constexpr double kFooterLift = 5.698;  // 2 mm in points

}  // namespace

TZAVPrintOut::TZAVPrintOut(const char* title, int number, int noBody, const char* filePath)
    : TPrintout(title),
      number_(number),
      footerText_(std::make_unique<std::string>()),
      noBody_(noBody),
      filePath_(filePath ? filePath : "") {
  SetPageNumber(1);
}

TZAVPrintOut::~TZAVPrintOut() = default;

// A null text gives an empty header; longer ones are cut to 79 characters.
void TZAVPrintOut::SetHeaderText(const char* text) { headerText_ = std::string(text ? text : "").substr(0, 79); }

void TZAVPrintOut::SetPrintParams(TPrinterDC* dc, const TSize& pageSize) {
  TPrintout::SetPrintParams(dc, pageSize);
  if (!dc) return;
  const TPrintDevice device = PrintDeviceOf(*dc);
  scaleX_ = PointsToInch(device.dpiX);
  scaleY_ = PointsToInch(device.dpiY);
  if (!(scaleX_ > 0)) scaleX_ = 1.0;
  if (!(scaleY_ > 0)) scaleY_ = 1.0;
  offsetX_ = device.offsetX / scaleX_;
  offsetY_ = device.offsetY / scaleY_;
  pageWidth_ = MmToPoints(device.widthMm);
  pageHeight_ = MmToPoints(device.heightMm);
  // Margins smaller than the printing offset are raised to it. The members themselves change, so a
  // raised margin stays raised for a later device.
  if (topMargin_ < offsetY_) topMargin_ = offsetY_;
  if (bottomMargin_ < offsetY_) bottomMargin_ = offsetY_;
  if (leftMargin_ < offsetX_) leftMargin_ = offsetX_;
  if (rightMargin_ < offsetX_) rightMargin_ = offsetX_;
  printableHeight_ = static_cast<int>(pageHeight_ - bottomMargin_ - topMargin_);
  printableWidth_ = static_cast<int>(pageWidth_ - leftMargin_ - rightMargin_);
  body_ = TRect(static_cast<int>(leftMargin_), static_cast<int>(topMargin_),
                static_cast<int>(leftMargin_ + printableWidth_), static_cast<int>(topMargin_ + printableHeight_));
}

void TZAVPrintOut::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = maxPage = selFromPage = selToPage = 0;
}

void TZAVPrintOut::BeginPrinting() {
  TPrintout::BeginPrinting();
  ApplyPageMapping();
  SetPageNumber(1);
}

bool TZAVPrintOut::HasPage(int) { return !finished_; }

// The footer text is built here, so number and footer change together.
void TZAVPrintOut::SetPageNumber(int number) {
  pageNumber_ = number;
  *footerText_ = "-" + std::to_string(number) + "-";
}

void TZAVPrintOut::ApplyPageMapping() {
  windowExtX_ = static_cast<long>(32767 / scaleX_);
  windowExtY_ = static_cast<long>(32767 / scaleY_);
  if (windowExtX_ < 1) windowExtX_ = 1;
  if (windowExtY_ < 1) windowExtY_ = 1;
  if (dc_) dc_->MoveTo(0, 0);
  // The body is written in the system font as the mapping makes it: its
  // height in points.
  LOGFONT lf{};
  GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  TEXTMETRIC tm;
  if (dc_) {
    // Puts the unscaled font back before measuring. It also takes an earlier bodyFont_ out of the
    // DC before that object is replaced below.
    dc_->SelectStockObject(SYSTEM_FONT);
    dc_->GetTextMetrics(tm);
    // The measured pixels are taken as points: a height of 16 at 8.3022 pixels per point becomes
    // 132.
    lf.lfHeight = static_cast<LONG>(tm.tmHeight * scaleY_);
    bodyFont_ = std::make_unique<TFont>(lf);
    dc_->SelectObject(*bodyFont_);
  }
}

TPoint TZAVPrintOut::ToDevice(double x, double y) const {
  return TPoint(static_cast<int>(x * 32767.0 / windowExtX_), static_cast<int>(y * 32767.0 / windowExtY_));
}

void TZAVPrintOut::DrawHeaderAndFooter() {
  if (!dc_ || (!showHeader_ && !showFooter_)) return;
  TFont font(fontFace_.c_str(), static_cast<int>(fontHeight_ * scaleY_ + 0.5), FW_BOLD);
  dc_->SelectObject(font);
  auto draw = [&](const std::string& text, int alignment, double y, UINT vertical) {
    double x = 0;
    UINT align = TA_LEFT;
    // The order here is 0 left, 1 right, 2 centre, unlike the alignment in TBasePrintOut.
    if (alignment == 0) {
      x = leftMargin_;
    } else if (alignment == 1) {
      x = pageWidth_ - rightMargin_;
      align = TA_RIGHT;
    } else if (alignment == 2) {
      x = pageWidth_ / 2;
      align = TA_CENTER;
    }
    dc_->SetTextAlign(align | vertical);
    const TPoint at = ToDevice(x, y);
    dc_->TextOut(at.x, at.y, text);
  };
  if (showHeader_) draw(headerText_, headerAlignment_, 0, TA_TOP);
  if (showFooter_) draw(*footerText_, footerAlignment_, pageHeight_ - static_cast<int>(kFooterLift), TA_BOTTOM);
  // The header font ends with this function, so another font has to be selected before it returns.
  if (bodyFont_) dc_->SelectObject(*bodyFont_);
  else dc_->RestoreFont();
}

void TZAVPrintOut::NewPage() {
  // The font is released before the page changes, and ApplyPageMapping selects a new one for the
  // next page.
  dc_->RestoreObjects();
  dc_->NewPage();
  ApplyPageMapping();
  DrawHeaderAndFooter();
  // Counts up only after the footer is drawn, so the first page shows -1- and the number then
  // stands ready for the next.
  SetPageNumber(pageNumber_ + 1);
}

void TZAVPrintOut::PrintPage(int, TRect&, unsigned) {
  std::FILE* file = nullptr;
  // Without a body or a readable file nothing is drawn, not even the header.
  if (!noBody_ && dc_) file = std::fopen(platform::ToLinuxPath(filePath_).c_str(), "r");
  if (file) {
    ApplyPageMapping();
    DrawHeaderAndFooter();
    SetPageNumber(pageNumber_ + 1);
    TEXTMETRIC tm;
    dc_->GetTextMetrics(tm);
    const double lineHeight = (tm.tmHeight + tm.tmExternalLeading) / scaleY_;
    // Lines stay inside the body: the running position counts from its top.
    const double bound = printableHeight_;
    double position = 0;
    char buffer[kMaxLine + 1];
    // A line longer than the buffer arrives in pieces of up to 1023 characters, each printed as a
    // line of its own.
    while (std::fgets(buffer, sizeof buffer, file)) {
      // With lines of 16 points and a bound of 50, three lines end at 48 and the fourth starts a
      // new page.
      if (position + lineHeight >= bound) {
        NewPage();
        position = 0;
      }
      // Moves on before drawing, since TA_BOTTOM puts the text above the given point.
      position += lineHeight;
      std::string line;
      for (const char* c = buffer; *c; ++c)
        if (*c != '\r' && *c != '\n') line += *c;
      dc_->SetTextAlign(TA_LEFT | TA_BOTTOM);
      // body_ counts from the paper's edge, the DC from the printing offset, so the offset is
      // taken off.
      const TPoint at = ToDevice(static_cast<int>(body_.left - offsetX_),
                                 static_cast<int>(position + body_.top - offsetY_));
      dc_->TextOut(at.x, at.y, line);
    }
    std::fclose(file);
  }
  // Set even when no file was opened, as HasPage would otherwise ask for pages without end.
  finished_ = true;
}
