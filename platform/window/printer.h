#pragma once
// The class library's printer object, its printer device context and the
// printout base that it drives. Made without an application the printer
// stands for the system's default printer. Printing goes through Qt's
// printing: a printer of the system (CUPS) or, where the caller names an
// output file or the print dialog chooses one, a PDF file.

#include <memory>
#include <string>

#include "platform/geometry.h"

class QPrinter;
class TPrinterDC;
class TApplication;
class TWindow;

class TPrintout {
 public:
  explicit TPrintout(const char* title);
  virtual ~TPrintout() = default;
  TPrintout(const TPrintout&) = delete;
  TPrintout& operator=(const TPrintout&) = delete;

  // The printer calls these in this order: SetPrintParams, BeginPrinting,
  // GetDialogInfo, BeginDocument, then HasPage and PrintPage for pages 1, 2,
  // ... while HasPage answers true, EndDocument, EndPrinting.
  virtual void SetPrintParams(TPrinterDC* dc, const TSize& pageSize);
  virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage);
  virtual void BeginPrinting() {}
  virtual void BeginDocument(int /*startPage*/, int /*endPage*/, unsigned /*flags*/) {}
  virtual bool HasPage(int page) { return page == 1; }
  virtual void PrintPage(int /*page*/, TRect& /*rect*/, unsigned /*flags*/) {}
  virtual void EndDocument() {}
  virtual void EndPrinting() {}

  const std::string& GetTitle() const { return title_; }
  TPrinterDC* GetDC() const { return dc_; }
  const TSize& GetPageSize() const { return pageSize_; }

 protected:
  TPrinterDC* dc_ = nullptr;
  TSize pageSize_;

 private:
  std::string title_;
};

class TPrinter {
 public:
  static constexpr int kPortrait = 1;
  static constexpr int kLandscape = 2;

  explicit TPrinter(TApplication* application = nullptr);
  virtual ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  TApplication* GetApplication() const { return application_; }

  // Page orientation of the device settings: kPortrait or kLandscape.
  int GetOrientation() const { return orientation_; }
  void SetOrientation(int orientation) { orientation_ = orientation; }
  // A non-empty name prints into that PDF file instead of a printer.
  void SetOutputFileName(const std::string& path) { outputFile_ = path; }
  const std::string& GetOutputFileName() const { return outputFile_; }
  // Device pixels per inch; 0 leaves the printer's own.
  void SetResolution(int dpi) { resolution_ = dpi; }
  // Whether the system has a printer installed.
  static bool HasSystemPrinter();

  // Runs the print job of the printout. With prompt the print dialog comes
  // first (where no printer is installed it offers printing into a PDF
  // file); Cancel there prints nothing. False when nothing was printed.
  virtual bool Print(TWindow* parent, TPrintout& printout, bool prompt);

 private:
  TApplication* application_;
  int orientation_ = kPortrait;
  int resolution_ = 0;
  std::string outputFile_;
};
