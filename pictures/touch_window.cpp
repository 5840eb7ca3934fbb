/*
 * Shows a picture unscaled in a full-screen dialog and lets the user pick one pixel. The
 * constructor clears Picked in the global TouchResult, and a click on the picture stores position
 * and colour there and closes the dialog. Callers should test Picked, since the OK button can
 * close the dialog without a pick.
 */
#include "pictures/touch_window.h"

#include <cstdlib>

#include "base/system_info.h"
#include "pictures/dib_draw.h"
#include "pictures/dib_utils.h"
#include "platform/gdi/gdi.h"
#include "platform/window/cursors.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"

namespace {

constexpr TDialogItem kTouchItems[] = {
    {IDOK, "BUTTON", "OK", 40, 90, 50, 14, BS_DEFPUSHBUTTON, 0, true},
    {IDCANCEL, "BUTTON", "Abbruch", 110, 90, 50, 14, BS_PUSHBUTTON, 0, true},
};

}  // namespace

const TDialogTemplate kTouchTemplate{"IDD_TOUCH", "", WS_POPUP, 0, 0, 207, 111, "MS Sans Serif", 8, kTouchItems};

TTouchResult TouchResult;

DEFINE_RESPONSE_TABLE(TTouchWindow, TDialog,
                      EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown));

// The pointer is kept without copying the picture, so the picture must outlive the dialog.
TTouchWindow::TTouchWindow(TWindow* parent, const TDib* picture)
    : TDialog(parent, kTouchTemplate), picture_(picture) {
  TouchResult.Picked = false;
}

void TTouchWindow::SetupWindow() {
  TDialog::SetupWindow();
  const TInfoStruct info;
  SetWindowPos(nullptr, TRect(0, 0, info.ScreenWidth, info.ScreenHeight),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  ShowWindow(SW_SHOW);
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
}

void TTouchWindow::Paint(TDC& dc, bool, TRect&) {
  if (!picture_ || !picture_->IsOK()) return;
  // A top-down DIB has a negative height, so its size is the absolute value.
  const LONG height = std::abs(picture_->Height());
  dc.SetDIBitsToDevice(TRect(0, 0, picture_->Width(), height), TPoint(0, 0), *picture_);
}

void TTouchWindow::EvLButtonDown(UINT, const TPoint& p) {
  if (!picture_ || !picture_->IsOK()) return;
  // The picture is drawn at 0,0 without scaling, so client coordinates are pixel coordinates.
  // Clicks beside it are ignored and the dialog stays open.
  if (p.x < 0 || p.y < 0 || p.x >= picture_->Width() || p.y >= std::abs(picture_->Height())) return;
  TouchResult.X = p.x;
  TouchResult.Y = p.y;
  TouchResult.Picked = true;
  // What the screen shows there is the picture's own pixel.
  COLORREF screen = 0;
  GetDibPixelColor(picture_, p.x, p.y, screen);
  TouchResult.Colour = screen;
  const std::size_t colours = picture_->NumColors();
  const RGBQUAD* table = picture_->Colors();
  // With 256 colours each pixel is one byte, so its table entry gives the exact colour, even if
  // the screen shows an approximation.
  if (colours == 256 && table) {
    const BYTE* pixel = GetDibPixelAddress(*picture_, p.x, p.y);
    if (pixel) TouchResult.Colour = RGB(table[*pixel].rgbRed, table[*pixel].rgbGreen, table[*pixel].rgbBlue);
  } else if (colours && table) {
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY));
    auto* log = new (buffer.data()) LOGPALETTE;
    log->palNumEntries = static_cast<WORD>(colours);
    for (std::size_t i = 0; i < colours; ++i)
      log->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    HPALETTE palette = CreatePalette(log);
    const UINT index = GetNearestPaletteIndex(palette, screen);
    DeleteObject(palette);
    if (index < colours) TouchResult.Colour = RGB(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
  } else if (picture_->BitsPixel() == 24) {
    // 24-bit DIB pixels are stored blue, green, red, hence the reversed indices.
    const BYTE* pixel = GetDibPixelAddress(*picture_, p.x, p.y);
    if (pixel) TouchResult.Colour = RGB(pixel[2], pixel[1], pixel[0]);
  }
  CloseWindow(IDOK);
}
