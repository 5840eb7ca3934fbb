#pragma once
// The printer's device context (kept apart from the printer object so that
// users of the printer object need no Qt headers).

#include <memory>

#include "platform/gdi/dc.h"

class QPrinter;

// A device context on one page after another of a print job. Its logical
// units are the printer's device pixels, the origin the printable area's
// top-left corner.
class TPrinterDC : public TDC {
 public:
  // Starts the job; Ok() tells whether the printer could be opened.
  explicit TPrinterDC(QPrinter& printer);
  ~TPrinterDC() override;
  bool Ok() const;
  // Ends the page and starts the next one.
  bool NewPage();
  // Ends the job.
  bool End();
  // LOGPIXELSX/Y, HORZRES/VERTRES (printable pixels), HORZSIZE/VERTSIZE
  // (printable mm), PHYSICALWIDTH/HEIGHT and PHYSICALOFFSETX/Y (pixels).
  int GetDeviceCaps(int index) const override;
  // The printing offset in device pixels (where the printable area starts).
  TPoint GetPrintingOffset() const;

 private:
  QPrinter& printer_;
  std::unique_ptr<QPainter> painter_;
};
