#include "platform/window/printer.h"
#include "platform/window/printer_dc.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "platform/text_codec.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/window.h"

namespace {

constexpr int kMaxResolution = 600;

}  // namespace

// ---- printer device context ----

TPrinterDC::TPrinterDC(QPrinter& printer) : printer_(printer), painter_(std::make_unique<QPainter>()) {
  if (painter_->begin(&printer_)) Attach(painter_.get(), nullptr);
}

TPrinterDC::~TPrinterDC() { End(); }

bool TPrinterDC::Ok() const { return painter_->isActive(); }

bool TPrinterDC::NewPage() {
  if (!Ok()) return false;
  // The page's drawing state goes with the page; the next starts afresh.
  RestoreObjects();
  return printer_.newPage();
}

bool TPrinterDC::End() { return painter_->isActive() && painter_->end(); }

TPoint TPrinterDC::GetPrintingOffset() const {
  const QRect paint = printer_.pageLayout().paintRectPixels(printer_.resolution());
  return TPoint(paint.left(), paint.top());
}

int TPrinterDC::GetDeviceCaps(int index) const {
  const int dpi = printer_.resolution();
  const QPageLayout layout = printer_.pageLayout();
  const QRect paint = layout.paintRectPixels(dpi);
  const QRect full = layout.fullRectPixels(dpi);
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case HORZRES: return paint.width();
    case VERTRES: return paint.height();
    case HORZSIZE: return static_cast<int>(std::lround(paint.width() * 25.4 / dpi));
    case VERTSIZE: return static_cast<int>(std::lround(paint.height() * 25.4 / dpi));
    case PHYSICALWIDTH: return full.width();
    case PHYSICALHEIGHT: return full.height();
    case PHYSICALOFFSETX: return paint.left();
    case PHYSICALOFFSETY: return paint.top();
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case COLORRES: return 24;
    default: return 0;
  }
}

// ---- printout base ----

TPrintout::TPrintout(const char* title) : title_(title ? title : "") {}

void TPrintout::SetPrintParams(TPrinterDC* dc, const TSize& pageSize) {
  dc_ = dc;
  pageSize_ = pageSize;
}

void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = 1;
  maxPage = 1;
  selFromPage = selToPage = 0;
}

// ---- printer ----

TPrinter::TPrinter(TApplication* application) : application_(application) {}

TPrinter::~TPrinter() = default;

bool TPrinter::HasSystemPrinter() { return !QPrinterInfo::availablePrinters().isEmpty(); }

bool TPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt) {
  QPrinter printer(QPrinter::HighResolution);
  if (resolution_ > 0) printer.setResolution(resolution_);
  printer.setDocName(QString::fromStdString(platform::Cp1252ToUtf8(printout.GetTitle())));
  printer.setPageOrientation(orientation_ == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!outputFile_.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(outputFile_));
  } else if (!HasSystemPrinter() && !prompt) {
    return false;  // nowhere to print without asking
  }
  // Pictures are stretched in memory at device size: PDF output's 1200 dpi
  // would make a full page over 500 MB, so 600 dpi at most.
  if (resolution_ <= 0 && printer.resolution() > kMaxResolution) printer.setResolution(kMaxResolution);
  // Under a test's scripted answers the print dialog is answered with the
  // printer as it is set.
  if (prompt && !platform::DialogAnswers::Current()) {
    // Without a system printer Qt's dialog offers printing into a PDF file.
    QPrintDialog dialog(&printer, parent ? parent->Widget() : nullptr);
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  TPrinterDC dc(printer);
  if (!dc.Ok()) return false;
  const TSize pageSize(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
  printout.SetPrintParams(&dc, pageSize);
  printout.BeginPrinting();
  int minPage = 1, maxPage = 1, fromPage = 0, toPage = 0;
  printout.GetDialogInfo(minPage, maxPage, fromPage, toPage);
  printout.BeginDocument(1, maxPage > 0 ? maxPage : 1, 0);
  bool printed = false;
  for (int page = 1; printout.HasPage(page); ++page) {
    if (page > 1 && !dc.NewPage()) break;
    TRect rect(0, 0, pageSize.cx, pageSize.cy);
    printout.PrintPage(page, rect, 0);
    printed = true;
  }
  printout.EndDocument();
  printout.EndPrinting();
  const bool ended = dc.End();
  printout.SetPrintParams(nullptr, pageSize);
  return printed && ended;
}
