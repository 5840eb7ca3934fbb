/*
 * Runs a push button that draws itself: a raised edge, a picture centred on the face, and a dotted
 * frame when it has the focus. Mouse, focus and button messages change selected_ and call Redraw,
 * which notes the reason in pendingAction_ and invalidates the window. The next Paint turns that
 * reason into a DRAWITEMSTRUCT and goes through the ODA methods to DrawButton, which does the
 * drawing. A completed click reaches the parent as WM_COMMAND. Two flags matter: selected_ follows
 * the input at once, while Pressed, which the drawing uses, follows when a selection change is
 * painted.
 */
#include "objects/owner_draw_button.h"

#include <cstring>
#include <iterator>

#include "objects/object_bitmaps.h"
#include "platform/gdi/objects.h"
#include "platform/system_colours.h"
#include "platform/window/user.h"

namespace {

enum : BYTE { kLightGrey = 0, kBlack, kDarkGrey, kWhite, kYellow };
// Blue comes first in an RGBQUAD, so the last entry is yellow. It is the one colour that
// MapSystemColours leaves as it is.
constexpr RGBQUAD kColours[] = {
    {192, 192, 192, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}, {255, 255, 255, 0}, {0, 255, 255, 0},
};

// An open folder, 20 x 20, top row first: 'l' light grey, 'b' black,
// 'g' dark grey, 'w' white, 'y' yellow.
constexpr const char* kFolder[] = {
    "llllllllllllllllllll", "llllllllllllllllllll", "llllllllllllllllllll", "llllbbbbblllllllllll",
    "lllbwyyyybbbbbbbllll", "lllbwyyyyyyyyyybllll", "lllbwyyyyyyyyyybllll", "lllbwyybbbbbbbbbbbbl",
    "lllbwybwwwwwwwwwwwbl", "lllbwbwyyyyyyyyyygbl", "lllbybwyyyyyyyyyybll", "lllbbwyyyyyyyyyygbll",
    "lllbbwyyyyyyyyyyblll", "lllbwyyyyyyyyyyygbll", "lllbbbbbbbbbbbbbblll", "llllggggggggggggglll",
    "llllllllllllllllllll", "llllllllllllllllllll", "llllllllllllllllllll", "llllllllllllllllllll",
};

std::unique_ptr<TDib> Folder() {
  constexpr int n = 20;
  auto dib = std::make_unique<TDib>(n, n, 8);
  BITMAPINFOHEADER* h = dib->Info();
  h->biClrUsed = std::size(kColours);
  h->biXPelsPerMeter = h->biYPelsPerMeter = platform::kDibPixelsPerMeter;
  std::memcpy(dib->Colors(), kColours, sizeof(kColours));
  const std::size_t stride = DibRowBytes(n, 8);
  for (int y = 0; y < n; ++y) {
    BYTE* row = dib->Bits() + (n - 1 - y) * stride;
    for (int x = 0; x < n; ++x) {
      switch (kFolder[y][x]) {
        case 'b': row[x] = kBlack; break;
        case 'g': row[x] = kDarkGrey; break;
        case 'w': row[x] = kWhite; break;
        case 'y': row[x] = kYellow; break;
        default: row[x] = kLightGrey; break;
      }
    }
  }
  return dib;
}

// RGBQUAD and COLORREF order their bytes differently, so table entries are converted before they
// are compared with RGB values.
COLORREF Ref(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// Light grey, black, dark grey and white of the picture become the 3-D
// face, button text, shadow and highlight colours of the system.
void MapSystemColours(TDib& dib) {
  // Changing the colour table recolours all pixels that use an entry without touching the pixels.
  // Each entry is looked up once by its old value, so a system colour just written is not mapped a
  // second time.
  const std::size_t count = DibColorCount(*dib.Info());
  RGBQUAD* colours = dib.Colors();
  for (std::size_t i = 0; i < count; ++i) {
    int index = -1;
    switch (Ref(colours[i])) {
      case RGB(192, 192, 192): index = COLOR_BTNFACE; break;
      case RGB(0, 0, 0): index = COLOR_BTNTEXT; break;
      case RGB(128, 128, 128): index = COLOR_BTNSHADOW; break;
      case RGB(255, 255, 255): index = COLOR_BTNHIGHLIGHT; break;
      default: break;
    }
    if (index < 0) continue;
    const COLORREF c = GetSysColor(index);
    colours[i] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
  }
}

// Works for 8-bit bitmaps stored bottom row first. x and y must lie within the picture, as they
// are not checked.
COLORREF PixelOf(const TDib& dib, int x, int y) {
  const BYTE* row = dib.Bits() + (dib.Height() - 1 - y) * DibRowBytes(dib.Width(), 8);
  return Ref(dib.Colors()[row[x]]);
}

enum FaceState { kNormal = 0, kDown = 1, kDisabled = 3 };

// The bitmap button face: the face colour with the picture centred on it,
// one pixel lower right when down; disabled, every pixel of the picture
// that is neither of the two colours is embossed in highlight and shadow.
void PaintFace(TDC& dc, const TRect& f, const TDib& dib, FaceState state, COLORREF light, COLORREF face) {
  dc.FillRect(f, TBrush(face));
  const int w = dib.Width(), h = dib.Height();
  int x0 = f.left + (f.Width() - w) / 2, y0 = f.top + (f.Height() - h) / 2;
  if (state == kDown) ++x0, ++y0;
  dc.SaveDC();
  // SetupWindow makes the face exactly as large as the picture, so moving the picture by one pixel
  // when down would spill onto the edge. The clip cuts that off, and RestoreDC lifts it again.
  dc.IntersectClipRect(f);
  if (state == kDisabled) {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // All highlights are set before any shadow. Picture pixel (5, 5) puts its highlight where
    // pixel (6, 6) puts its shadow; in a single pass the order of the pixels would decide which
    // one survives, while here the shadow wins.
    for (int pass = 0; pass < 2; ++pass)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const COLORREF c = PixelOf(dib, x, y);
          if (c == light || c == face) continue;
          if (pass == 0) dc.SetPixel(x0 + x + 1, y0 + y + 1, light);
          else dc.SetPixel(x0 + x, y0 + y, shadow);
        }
  } else {
    dc.SetDIBitsToDevice(TRect(x0, y0, x0 + w, y0 + h), TPoint(0, 0), dib);
  }
  dc.RestoreDC();
}

// The raised soft edge, two pixels on each side.
void DrawRaisedEdge(TDC& dc, const TRect& r) {
  // Right and bottom of a TRect are exclusive. The top and left strips stop one pixel short, which
  // leaves the top right and bottom left corners to the darker colour.
  auto frame = [&dc](const TRect& q, COLORREF topLeft, COLORREF bottomRight) {
    dc.FillRect(TRect(q.left, q.top, q.right - 1, q.top + 1), TBrush(topLeft));
    dc.FillRect(TRect(q.left, q.top, q.left + 1, q.bottom - 1), TBrush(topLeft));
    dc.FillRect(TRect(q.left, q.bottom - 1, q.right, q.bottom), TBrush(bottomRight));
    dc.FillRect(TRect(q.right - 1, q.top, q.right, q.bottom), TBrush(bottomRight));
  };
  frame(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNTEXT));
  frame(TRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), GetSysColor(COLOR_BTNFACE),
        GetSysColor(COLOR_BTNSHADOW));
}

}  // namespace

std::unique_ptr<TDib> LoadButtonBitmap(const char* name) {
  if (!name) return nullptr;
  // A name may be a small number carried in the pointer instead of text. This must be settled
  // before LoadObjectBitmap, which would read the pointer as a string.
  if (IsIntResource(name)) {
    return reinterpret_cast<std::uintptr_t>(name) == kFolderBitmapId ? Folder() : nullptr;
  }
  return LoadObjectBitmap(name);
}

DEFINE_RESPONSE_TABLE(TOwnerDrawPushbutton, TButton,
  EV_MOUSE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MOUSE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MOUSE(WM_LBUTTONUP, EvLButtonUp),
  EV_MOUSE(WM_MOUSEMOVE, EvMouseMove),
  EV_FOCUS(WM_SETFOCUS, EvSetFocus),
  EV_FOCUS(WM_KILLFOCUS, EvKillFocus));

TOwnerDrawPushbutton::TOwnerDrawPushbutton(TWindow* parent, int resourceId, const char* bitmapName, TModule* module)
    : TButton(parent, resourceId, module), BitmapName(bitmapName) {
  // Only the bits of the button type are replaced; the other style bits set by the base class
  // stay.
  Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
  Pressed = false;
}

TSize TOwnerDrawPushbutton::GetBitmapExtent() const {
  const auto dib = LoadButtonBitmap(BitmapName);
  // The four extra pixels are the two-pixel edge on either side: the 20 x 20 folder gives a button
  // of 24 x 24. Without a picture only the edge is left.
  return dib ? TSize(dib->Width() + 4, dib->Height() + 4) : TSize(4, 4);
}

void TOwnerDrawPushbutton::SetupWindow() {
  TButton::SetupWindow();
  const TSize size = GetBitmapExtent();
  // The size always comes from the picture, whatever the window was created with, while its
  // position and stacking order are kept. It needs the window handle, so the base class sets up
  // first.
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TOwnerDrawPushbutton::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_CLICK:
      if (IsWindowEnabled()) NotifyClicked();
      return 0;
    case BM_GETSTATE: return selected_ ? 0x4 : 0;
    case BM_SETSTATE:
      // The button is redrawn only when the state really changes. Setting it this way sends the
      // parent no click.
      if (selected_ != (wParam != 0)) {
        selected_ = wParam != 0;
        Redraw(ODA_SELECT);
      }
      return 0;
    // Swallowed, so that this message cannot replace the owner-draw type chosen in the
    // constructor.
    case BM_SETSTYLE: return 0;
    // Goes to TControl directly, passing over TButton's handling of messages.
    default: return TControl::DefWindowProc(msg, wParam, lParam);
  }
}

// A quick second click comes as a double click; it is taken as a press.
void TOwnerDrawPushbutton::PressOnDoubleClick() { SendMessage(WM_LBUTTONDOWN, 0, 0); }

void TOwnerDrawPushbutton::EvLButtonDblClk(UINT, const TPoint&) { PressOnDoubleClick(); }

void TOwnerDrawPushbutton::EvLButtonDown(UINT, const TPoint&) {
  if (!IsWindowEnabled() || tracking_) return;
  tracking_ = true;
  SetFocus();
  // With the mouse captured, moves and the release arrive even when the pointer has left the
  // button; EvMouseMove and EvLButtonUp depend on it.
  SetCapture();
  if (!selected_) {
    // This has to follow SetFocus: gaining the focus calls Redraw with ODA_FOCUS, and the last
    // action noted wins. The other way round Paint would see a focus change, and Pressed would not
    // be set.
    selected_ = true;
    Redraw(ODA_SELECT);
  }
}

void TOwnerDrawPushbutton::EvMouseMove(UINT, const TPoint& point) {
  if (!tracking_) return;
  // Dragging off the button lets it up and dragging back presses it again, so a release outside is
  // no click.
  const bool inside = GetClientRect().Contains(point);
  if (inside != selected_) {
    selected_ = inside;
    Redraw(ODA_SELECT);
  }
}

void TOwnerDrawPushbutton::EvLButtonUp(UINT, const TPoint&) {
  if (!tracking_) return;
  tracking_ = false;
  ReleaseCapture();
  // Remembered before selected_ is cleared. The parent is told last, when the capture is released
  // and the state settled, since its handler runs inside SendMessage and may do anything, even
  // close the window.
  const bool click = selected_;
  if (selected_) {
    selected_ = false;
    Redraw(ODA_SELECT);
  }
  if (click) NotifyClicked();
}

// BN_CLICKED is code 0, which the control's Notify leaves out.
void TOwnerDrawPushbutton::NotifyClicked() {
  TWindow* parent = GetParent();
  // Sent straight to the parent, with the id in the low word and the code in the high word of
  // wParam.
  if (parent && parent->GetHandle())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetId()), BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetHandle()));
}

void TOwnerDrawPushbutton::EvSetFocus(HWND) { Redraw(ODA_FOCUS); }
void TOwnerDrawPushbutton::EvKillFocus(HWND) { Redraw(ODA_FOCUS); }

void TOwnerDrawPushbutton::Redraw(UINT action) {
  // A single action is kept, so several changes before a paint leave just the last. The state
  // itself is read at paint time by ItemState and so is current. No erasing is needed, as
  // DrawButton covers the whole client area.
  pendingAction_ = action;
  if (GetHandle()) Invalidate(false);
}

UINT TOwnerDrawPushbutton::ItemState() const {
  UINT state = 0;
  if (selected_) state |= ODS_SELECTED;
  if (GetHandle() && ::GetFocus() == GetHandle()) state |= ODS_FOCUS;
  if (GetHandle() && !IsWindowEnabled()) state |= ODS_DISABLED;
  return state;
}

void TOwnerDrawPushbutton::Paint(TDC& dc, bool, TRect&) {
  DRAWITEMSTRUCT info;
  info.CtlType = ODT_BUTTON;
  info.CtlID = static_cast<UINT>(GetId());
  info.itemAction = pendingAction_;
  info.itemState = ItemState();
  info.hwndItem = GetHandle();
  info.hDC = &dc;
  info.rcItem = GetClientRect();
  // Reset at once, so that a paint not asked for by Redraw, such as after the window is uncovered,
  // draws the entire button.
  pendingAction_ = ODA_DRAWENTIRE;
  switch (info.itemAction) {
    case ODA_SELECT: ODASelect(info); break;
    case ODA_FOCUS: ODAFocus(info); break;
    default: ODADrawEntire(info); break;
  }
}

void TOwnerDrawPushbutton::ODADrawEntire(DRAWITEMSTRUCT& drawInfo) { DrawEntire(drawInfo); }

void TOwnerDrawPushbutton::ODAFocus(DRAWITEMSTRUCT& drawInfo) {
  if (drawInfo.itemState & ODS_FOCUS) DrawFocused(drawInfo);
  else DrawEntire(drawInfo);
}

void TOwnerDrawPushbutton::ODASelect(DRAWITEMSTRUCT& drawInfo) {
  if (drawInfo.itemState & ODS_SELECTED) {
    // ODASelect is the one place that sets Pressed. Paints for focus or uncovering reuse its last
    // value, so a held button stays down through them.
    Pressed = true;
    DrawPressed(drawInfo);
  } else {
    Pressed = false;
    DrawFocused(drawInfo);
  }
}

void TOwnerDrawPushbutton::DrawEntire(DRAWITEMSTRUCT& drawInfo) { DrawButton(drawInfo); }
void TOwnerDrawPushbutton::DrawPressed(DRAWITEMSTRUCT& drawInfo) { DrawButton(drawInfo); }
void TOwnerDrawPushbutton::DrawFocused(DRAWITEMSTRUCT& drawInfo) { DrawButton(drawInfo); }

void TOwnerDrawPushbutton::DrawButton(DRAWITEMSTRUCT& drawInfo) {
  TDC& dc = *drawInfo.hDC;
  const TRect r = GetClientRect();
  auto dib = LoadButtonBitmap(BitmapName);
  DrawRaisedEdge(dc, r);
  const TRect f(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  FaceState state = Pressed ? kDown : kNormal;
  if (!IsWindowEnabled()) {
    // Disabled takes precedence over down, and clearing Pressed keeps the button from appearing
    // down once it is enabled again.
    Pressed = false;
    state = kDisabled;
  }
  if (dib) {
    // The bitmap is new at each paint and still has its own colours, so a change of the system
    // colours shows at the next paint.
    MapSystemColours(*dib);
    PaintFace(dc, f, *dib, state, RGB(255, 255, 255), face);
  } else {
    dc.FillRect(f, TBrush(face));
  }
  const int mode = dc.SetBkMode(TRANSPARENT);
  if (GetHandle() && ::GetFocus() == GetHandle()) {
    const int left = r.left + 3, top = r.top + 3, right = r.right - 4, bottom = r.bottom - 4;
    // Every second pixel is set, one pixel inside the edge. On a button 24 wide the frame runs
    // from column 3 to column 20, with dots along the top at 3, 5 and so on to 19.
    for (int x = left; x <= right; x += 2) dc.SetPixel(x, top, 0), dc.SetPixel(x, bottom, 0);
    for (int y = top; y <= bottom; y += 2) dc.SetPixel(left, y, 0), dc.SetPixel(right, y, 0);
  }
  dc.SetBkMode(mode);
}
