#include "base/base_statics.h"

#include <iterator>

#include "platform/plugin.h"

// The statics below start empty; BaseLibraryStartup fills them and
// BaseLibraryCleanup empties them again. Their destructors free whatever a
// run that never cleaned up left.

const std::string SharedEmptyString;

const BYTE kPcdPalette16Colours[48] = {
    0x00, 0x9c, 0x89, 0x1b, 0x8b, 0xb8, 0x37, 0x7a, 0x5f, 0x53, 0x69, 0x91, 0x0a, 0xcf, 0x81, 0x27,
    0xbe, 0xb2, 0x42, 0xad, 0x58, 0x8d, 0x9c, 0x89, 0x5b, 0x9c, 0x89, 0x38, 0x79, 0xeb, 0x6e, 0x58,
    0x37, 0xa6, 0x36, 0x99, 0x16, 0xff, 0x79, 0x4e, 0xdf, 0xdb, 0x84, 0xbe, 0x26, 0xbc, 0x9c, 0x89};

TPhotoCdLibrary PhotoCdLibrary;
HPALETTE PcdPalette256 = nullptr;
HPALETTE PcdPalette16 = nullptr;

void BindPhotoCdLibrary(TPhotoCdLibrary& library, HPALETTE& palette256, HPALETTE& palette16, const char* name) {
  library = TPhotoCdLibrary();
  palette256 = palette16 = nullptr;
  library.Module = LoadLibrary(name);
  if (!library.Module) return;
  void** const slots[] = {reinterpret_cast<void**>(&library.PCDcreatePalette),
                          &library.PCDfreeBitmap,
                          reinterpret_cast<void**>(&library.PCDfreePalette),
                          &library.PCDclose,
                          &library.PCDopen,
                          &library.PCDgetRotation,
                          &library.PCDsetTransform,
                          &library.PCDsetResolution,
                          &library.PCDsetFormat,
                          &library.PCDsetPalette,
                          &library.PCDloadImage,
                          &library.PCDgetCount};
  const char* const names[] = {"PCDcreatePalette", "PCDfreeBitmap",    "PCDfreePalette", "PCDclose",
                               "PCDopen",          "PCDgetRotation",   "PCDsetTransform", "PCDsetResolution",
                               "PCDsetFormat",     "PCDsetPalette",    "PCDloadImage",   "PCDgetCount"};
  static_assert(std::size(slots) == std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    void* entry = GetProcAddress(library.Module, names[i]);
    if (!entry) break;
    *slots[i] = entry;
  }
  if (!library.PCDcreatePalette) return;
  library.PCDcreatePalette(nullptr, 0, 0, 256, 0, 3, 3, 2, 1, 1, 1, &palette256);
  library.PCDcreatePalette(kPcdPalette16Colours, 1, 3, 16, 0, 4, 4, 3, 0, 0, 1, &palette16);
}

void ReleasePhotoCdLibrary(TPhotoCdLibrary& library, HPALETTE& palette256, HPALETTE& palette16) {
  if (library.Module) {
    if (library.PCDfreePalette) {
      if (palette16) library.PCDfreePalette(palette16);
      if (palette256) library.PCDfreePalette(palette256);
    }
    FreeLibrary(library.Module);
  }
  library = TPhotoCdLibrary();
  palette256 = palette16 = nullptr;
}

TPoint TouchWindowLastPoint{0, 0};
COLORREF TouchWindowPickedColour = RGB(0, 0, 0);

TUtilVarMan::~TUtilVarMan() { Free(); }

void TUtilVarMan::Allocate() {
  if (!block_) block_ = new BYTE[kBlockSize];
}

void TUtilVarMan::Free() {
  delete[] block_;
  block_ = nullptr;
}

TUtilVarMan UtilVarMan;

TPrintMan::~TPrintMan() { Release(); }

void TPrintMan::Release() {
  delete printer_;
  printer_ = nullptr;
}

TPrinter* TPrintMan::Get() {
  if (!printer_) printer_ = new TPrinter(nullptr);
  return printer_;
}

TPrintMan PrintMan;

TPrinter* GetPrinter() { return PrintMan.Get(); }

void BaseLibraryStartup() {
  BindPhotoCdLibrary(PhotoCdLibrary, PcdPalette256, PcdPalette16);
  TouchWindowLastPoint = TPoint(0, 0);
  TouchWindowPickedColour = RGB(0, 0, 0);
  UtilVarMan.Allocate();
  PrintMan.Release();
}

void BaseLibraryCleanup() {
  PrintMan.Release();
  UtilVarMan.Free();
  ReleasePhotoCdLibrary(PhotoCdLibrary, PcdPalette256, PcdPalette16);
}
