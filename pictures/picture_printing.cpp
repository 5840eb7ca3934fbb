/*
 * The set-up dialog and the printout share one private copy of the picture, and the settings reach
 * the printout only after the dialog has closed with OK.
 */
#include "pictures/picture_printing.h"

#include "base/base_statics.h"
#include "pictures/picture_loader.h"
#include "pictures/print_dialog.h"
#include "pictures/printout.h"

bool PrintPictureWithSetup(TWindow* parent, TBasePrintOutInfo& settings, HGLOBAL packedDib, const char* title,
                           bool printDialog, TPrinter* printer) {
  if (!printer) printer = GetPrinter();
  TDib picture(packedDib ? CopyGlobalBlock(packedDib) : nullptr);
  // Points into picture, which is declared first and so outlives the dialog and the printout.
  const TDib* shown = picture.IsOK() ? &picture : nullptr;
  TBasePrintInfoDialog dialog(parent, settings, shown, printer);
  if (dialog.Execute() != IDOK) return false;
  TBmpPrintOut printout(title, shown);
  printout.SetInfo(settings);
  return printer && printer->Print(parent, printout, printDialog);
}
