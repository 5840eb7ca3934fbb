#pragma once
// What the print action does with a picture: the page set-up dialog on its
// settings record, then, on OK, one page with the picture on the program's
// printer.

#include "book/print_settings.h"
#include "platform/global_memory.h"

class TPrinter;
class TWindow;

// packedDib stays the caller's. With printDialog the printer's print dialog
// comes before the job. printer null: the program's printer. False when
// the set-up was cancelled or nothing was printed.
bool PrintPictureWithSetup(TWindow* parent, TBasePrintOutInfo& settings, HGLOBAL packedDib, const char* title,
                           bool printDialog = true, TPrinter* printer = nullptr);
