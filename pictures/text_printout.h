#pragma once
// Printout of a plain text file, line by line over as many pages as it
// needs, with an optional header text and a page-number footer in bold
// Courier New. Same point-based page mapping as the picture printouts.

#include <memory>
#include <string>

#include "platform/gdi/objects.h"
#include "platform/window/printer.h"
#include "platform/window/printer_dc.h"

class TZAVPrintOut : public TPrintout {
 public:
  TZAVPrintOut(const char* title, int number, int noBody, const char* filePath);
  ~TZAVPrintOut() override;

  void SetPrintParams(TPrinterDC* dc, const TSize& pageSize) override;
  void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
  void BeginPrinting() override;
  bool HasPage(int page) override;
  void PrintPage(int page, TRect& rect, unsigned flags) override;

  void SetHeaderText(const char* text);
  void ShowHeader(bool show) { showHeader_ = show; }
  void ShowFooter(bool show) { showFooter_ = show; }
  // 0 left, 1 right, 2 centred.
  void SetHeaderAlignment(int alignment) { headerAlignment_ = alignment; }
  void SetFooterAlignment(int alignment) { footerAlignment_ = alignment; }
  int GetPageNumber() const { return pageNumber_; }
  const std::string& GetFooterText() const { return *footerText_; }
  const TRect& GetBody() const { return body_; }

 private:
  void ApplyPageMapping();
  void SetPageNumber(int number);
  void DrawHeaderAndFooter();
  void NewPage();
  TPoint ToDevice(double x, double y) const;

  double topMargin_ = 56.98, bottomMargin_ = 56.98, leftMargin_ = 56.98, rightMargin_ = 56.98;
  int headerAlignment_ = 2;
  int footerAlignment_ = 2;
  bool showHeader_ = false, showFooter_ = false;
  std::string headerText_;
  std::string fontFace_ = "Courier New";
  int fontHeight_ = 12;
  int number_;
  std::unique_ptr<std::string> footerText_;
  int noBody_;
  TRect body_;
  int pageNumber_ = 0;
  int printableHeight_ = 0, printableWidth_ = 0;
  double scaleX_ = 1.0, scaleY_ = 1.0;
  double offsetX_ = 0, offsetY_ = 0;
  double pageWidth_ = 0, pageHeight_ = 0;
  bool finished_ = false;
  std::string filePath_;
  long windowExtX_ = 32767, windowExtY_ = 32767;
  std::unique_ptr<TFont> bodyFont_;
};
