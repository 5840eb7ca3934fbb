#pragma once
// Picture printing: the general printout (page mapping in points, page
// title and page number in the margins) and the picture printout that puts
// one picture on one page, sized by the print settings record that the
// print actions store (TBasePrintOutInfo).

#include <memory>
#include <string>
#include <vector>

#include "book/print_settings.h"
#include "platform/dib.h"
#include "platform/window/printer.h"
#include "platform/window/printer_dc.h"

// Length units; on the page everything is in points of 1/72.27 inch.
constexpr double InchToMm(double v) { return v * 25.4; }
constexpr double MmToInch(double v) { return v * 0.03937; }
constexpr double InchToPoints(double v) { return v * 72.27; }
constexpr double PointsToInch(double v) { return v * 0.013837; }
constexpr double InchToDeciPoints(double v) { return v * 722.7; }
constexpr double DeciPointsToInch(double v) { return v * 0.0013837; }
constexpr double MmToPoints(double v) { return v * 2.849; }
constexpr double PointsToMm(double v) { return v * 0.351; }
constexpr double CmToPoints(double v) { return v * 28.49; }
constexpr double PointsToCm(double v) { return v * 0.0351; }

// What the printouts take from the device: pixels per inch, the printing
// offset in pixels and the printable size in mm.
struct TPrintDevice {
  int dpiX = 0;
  int dpiY = 0;
  int offsetX = 0;
  int offsetY = 0;
  int widthMm = 0;
  int heightMm = 0;
};

TPrintDevice PrintDeviceOf(const TPrinterDC& dc);

// The page in points, computed from the device and the settings' margins.
struct TPrintPage {
  double scaleX = 1.0, scaleY = 1.0;    // device pixels per point
  double offsetX = 0, offsetY = 0;      // printing offset, points
  double pageWidth = 0, pageHeight = 0;
  double left = 0, top = 0, right = 0, bottom = 0;  // from the printable area
  double printableWidth = 0, printableHeight = 0;
};

TPrintPage ComputePrintPage(const TPrintDevice& device, const TBasePrintOutInfo& info);

// Where the picture goes, in points from the (left margin, top margin)
// origin, for a printable area of printableWidth x printableHeight points.
struct TPicturePlace {
  int x = 0, y = 0, width = 0, height = 0;
};

TPicturePlace PlacePrintPicture(const TBasePrintOutInfo& info, double printableWidth, double printableHeight,
                                long pictureWidth, long pictureHeight);

// A font of a settings font record, its height in device pixels for the
// record's point size on a device of the given pixels per point.
std::unique_ptr<TFont> MakePrintFont(const TChooseFontDialog::TData& record, double scaleY);

class TBasePrintOut : public TPrintout {
 public:
  explicit TBasePrintOut(const char* title);

  void SetPrintParams(TPrinterDC* dc, const TSize& pageSize) override;
  void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
  void BeginPrinting() override;
  bool HasPage(int page) override;
  void PrintPage(int page, TRect& rect, unsigned flags) override;

  // The settings are copied in (the fonts are made from the records when
  // the page is printed).
  void SetInfo(const TBasePrintOutInfo& info) { Info = info; }
  const TBasePrintOutInfo& GetInfo() const { return Info; }
  const TPrintPage& GetPage() const { return page_; }

  // Text measures of the DC's current font, in points.
  double TextHeight(bool externalLeading) const;
  double TextWidth(const std::string& text) const;
  // Wraps the text into lines of at most maxWidth points; the lines stay
  // in the printout until the next call.
  const std::vector<std::string>& WrapText(const std::string& text, double maxWidth);
  int GetPageNumber() const { return PageNumber; }

 protected:
  // One logical unit a point, origin (0, 0).
  void ApplyPageMapping();
  // The origin to (x, y) points.
  void MoveOrigin(double x, double y);
  // Points from the current origin to device pixels.
  TPoint ToDevice(double x, double y) const;
  // Title and page number; the page number goes up by one.
  void PrintPageFrame();
  bool PageFits() const { return page_.printableWidth >= 0 && page_.printableHeight >= 0; }

  std::int16_t PageNumber = 0;
  bool Finished = false;
  bool PlainTextExtents = true;
  int TabStops[3] = {14, 28, 43};
  int TabStopCount = 3;
  TBasePrintOutInfo Info;

 private:
  void WrapParagraph(std::string paragraph, double maxWidth);

  std::vector<std::string> lines_;
  void PrintMarginText(const std::string& text, const TChooseFontDialog::TData& font, int alignment, double space,
                       double originY);

  TPrintPage page_;
  long windowExtX_ = 32767, windowExtY_ = 32767;
  TPoint viewportOrg_;
};

class TBmpPrintOut : public TBasePrintOut {
 public:
  // Takes a copy of the picture; null prints only the page frame.
  TBmpPrintOut(const char* title, const TDib* picture);
  void PrintPage(int page, TRect& rect, unsigned flags) override;

 private:
  std::unique_ptr<TDib> picture_;
};
