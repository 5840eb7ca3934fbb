#pragma once
// The process-wide resources of the base library, made by the program's
// start-up before anything else runs and released after the run: the Photo
// CD library binding with its two palettes, the touch window's picked point
// and colour, the 4096-byte scratch table of the bitmap code and the
// printer holder. A resource that cannot be had stays null; its users test
// for it. Nothing here shows a message.

#include <cstdint>
#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/geometry.h"
#include "platform/win_types.h"
#include "platform/window/printer.h"

// A text for every caller that needs an empty default.
extern const std::string SharedEmptyString;

// The Photo CD library, loaded by name at start when it is there. The
// pictures code calls it only through these entries and only while Module
// is set. The argument lists are the library's own; only the palette calls
// are made here.
using PCDcreatePaletteProc = int (*)(const BYTE* colourTable, int, int, int, int, int, int, int, int, int, int,
                                     HPALETTE* palette);
using PCDfreePaletteProc = int (*)(HPALETTE palette);

struct TPhotoCdLibrary {
  HMODULE Module = nullptr;
  PCDcreatePaletteProc PCDcreatePalette = nullptr;
  void* PCDfreeBitmap = nullptr;
  PCDfreePaletteProc PCDfreePalette = nullptr;
  void* PCDclose = nullptr;
  void* PCDopen = nullptr;
  void* PCDgetRotation = nullptr;
  void* PCDsetTransform = nullptr;
  void* PCDsetResolution = nullptr;
  void* PCDsetFormat = nullptr;
  void* PCDsetPalette = nullptr;
  void* PCDloadImage = nullptr;
  void* PCDgetCount = nullptr;
};

// The library's file name; the plug-in loader looks for it in the program folder.
inline constexpr const char* kPhotoCdLibraryName = "pcdlib32.dll";
// The 16 colours of the 16-colour palette, three bytes each.
extern const BYTE kPcdPalette16Colours[48];

extern TPhotoCdLibrary PhotoCdLibrary;
extern HPALETTE PcdPalette256;
extern HPALETTE PcdPalette16;

// Loads the library and resolves its entries in their order, stopping at
// the first one it lacks; then makes the two palettes when it can. A
// missing library leaves everything null.
void BindPhotoCdLibrary(TPhotoCdLibrary& library, HPALETTE& palette256, HPALETTE& palette16,
                        const char* name = kPhotoCdLibraryName);
// Frees the palettes that were made (the 16-colour one first) and unloads
// the library; everything is null afterwards.
void ReleasePhotoCdLibrary(TPhotoCdLibrary& library, HPALETTE& palette256, HPALETTE& palette16);

// The touch window's last picked point and picked colour: (0, 0) and black at start.
extern TPoint TouchWindowLastPoint;
extern COLORREF TouchWindowPickedColour;

// The scratch block of the bitmap code (its bit-reversal and nibble-swap
// tables); contents undefined until the pictures code fills them.
class TUtilVarMan {
 public:
  static constexpr std::size_t kBlockSize = 4096;
  TUtilVarMan() = default;
  ~TUtilVarMan();
  TUtilVarMan(const TUtilVarMan&) = delete;
  TUtilVarMan& operator=(const TUtilVarMan&) = delete;

  BYTE* Block() const { return block_; }
  // A new block, when there is none.
  void Allocate();
  void Free();

 private:
  BYTE* block_ = nullptr;
};
extern TUtilVarMan UtilVarMan;

// The holder of the program's one printer object, made on first use.
class TPrintMan {
 public:
  TPrintMan() = default;
  ~TPrintMan();
  TPrintMan(const TPrintMan&) = delete;
  TPrintMan& operator=(const TPrintMan&) = delete;

  TPrinter* Get();
  // Null until Get made one.
  TPrinter* Printer() const { return printer_; }
  // Deletes the printer object when one was made.
  void Release();

 private:
  TPrinter* printer_ = nullptr;
};
extern TPrintMan PrintMan;

// The program's printer object (the same on every call).
TPrinter* GetPrinter();

// Makes the resources above (called by main before anything else; a static
// initialiser in this library would be dropped with its object file).
void BaseLibraryStartup();
// Releases what the start-up and the run made; each part only when it was made.
void BaseLibraryCleanup();

// Start-up on construction, clean-up at the end of its scope.
class TBaseLibraryScope {
 public:
  TBaseLibraryScope() { BaseLibraryStartup(); }
  ~TBaseLibraryScope() { BaseLibraryCleanup(); }
  TBaseLibraryScope(const TBaseLibraryScope&) = delete;
  TBaseLibraryScope& operator=(const TBaseLibraryScope&) = delete;
};
