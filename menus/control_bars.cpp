/*
 * Gives each book page its status line and docked palettes and turns mouse input on them into
 * commands and object actions. BuildPageControlBars empties and hides the old bars, makes those
 * that are lacking, has them docked, then fills, sizes and shows them before the frame lays itself
 * out. Each bar tracks one hovered and one pressed button; a finished click is posted to the bar
 * as WM_COMMAND and passed on to the page window. The bars share the table from ControlBars, the
 * docking table PaletteBars, the entries of the open popup menu and a flag telling whether the
 * status line shows a button's text.
 */
#include "menus/control_bars.h"

#include <algorithm>
#include <type_traits>

#include "book/object_manager.h"
#include "book/object_services.h"
#include "book/open_book.h"
#include "menus/run_time_menus.h"
#include "platform/fxkit/fxkit.h"
#include "platform/window/decorated_frame.h"
#include "platform/gdi/objects.h"
#include "platform/window/frame_window.h"
#include "platform/window/user.h"

namespace {

constexpr COLORREF kFace = 0xC0C0C0;
constexpr COLORREF kHighlight = 0xFFFFFF;
constexpr COLORREF kShadow = 0x808080;
// Borders of a button: 2 left and top, shadow style 2 plus 1 right and bottom.
constexpr int kBorderLeftTop = 2;
constexpr int kBorderRightBottom = 3;
// Extent along the bar of a separator line; its two strokes lie at offsets 1 and 2 inside it.
constexpr int kSeparatorThickness = 4;
// Extent of a gap across the bar. It counts in LayoutGadgets, so a bar holding a gap is at least
// 10 plus two margins, 14, thick.
constexpr int kGapAcross = 10;
constexpr int kBarMargin = 2;
// Space kept free on the status line before the first button, for the text field.
constexpr int kStatusTextMinWidth = 200;
constexpr UINT kTrackRightButton = 0x2;

// Counts downwards and is not reset per page, so buttons without a menu command get different
// numbers across all bars.
std::int32_t g_unboundId = kFirstUnboundGadgetId;
// A button's status text is on show in the status line.
bool g_buttonTextShown = false;

// Draws a one-pixel frame, raised or, with the pens swapped, sunken. GDI leaves out the end point
// of a line, so the top right pixel falls to the second pen and the bottom left one keeps the
// colour of the first.
void Frame3D(TDC& dc, const TRect& r, bool down) {
  const TPen light(down ? kShadow : kHighlight), dark(down ? kHighlight : kShadow);
  dc.SelectObject(light);
  dc.MoveTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
  dc.LineTo(r.right - 1, r.top);
  dc.SelectObject(dark);
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left, r.bottom - 1);
}

// The halves are read as signed because a captured mouse can be left of or above the bar: 0xFFFB
// must become -5, not 65531.
TPoint PointOf(LPARAM lParam) {
  return TPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

TObjectManager* Manager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

// Tells whether the bar's window still exists. The bar object itself must still be there, which is
// why the destructor of a bar takes its pointer out of both tables.
template <class Bar>
bool Alive(Bar* bar) {
  return bar && ::IsWindow(bar->GetHandle());
}

}  // namespace

// Palette numbers run through the four edges once per harbor: 6 is the right edge (6 % 4 = 2) of
// harbor 1 (6 / 4). The number must not be negative.
TDockEdge PaletteEdge(int index) {
  static constexpr TDockEdge kEdges[] = {TDockEdge::Top, TDockEdge::Left, TDockEdge::Right, TDockEdge::Bottom};
  return kEdges[index % 4];
}

int PaletteHarbor(int index) { return index / 4; }

bool PaletteVertical(int index) {
  const TDockEdge edge = PaletteEdge(index);
  return edge == TDockEdge::Left || edge == TDockEdge::Right;
}

std::int32_t NextUnboundGadgetId() { return g_unboundId--; }

// Finds the command number of the page menu entry that the button stands for. The result is -1
// when the button is no menu-bar entry or the page menu has none with its id; FillBar then gives
// it an unbound number.
std::int32_t PaletteButtonCommandId(const TToolPalButtonInfo& button, const TObjectManager& manager) {
  if (!(button.Flags & TToolPalButtonInfo::kMenuBarEntry)) return -1;
  for (const auto& entry : manager.PageMenu.Entries)
    if (entry->EntryId == button.Id) return entry->CommandId;
  return -1;
}

void PaintPaletteButton(TDC& dc, const TToolPalButtonInfo& button, const TRect& rect, int state) {
  // Pictures to try for each state, its own first: a hovered button (2) without a usable picture
  // falls back to the normal one (0), then to the pressed one (1).
  static constexpr int kChoice[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
  const int s = std::clamp(state, 0, 2);
  const TDib* picture = nullptr;
  for (int i : kChoice[s])
    if (button.Pictures[static_cast<std::size_t>(i)] && button.Pictures[static_cast<std::size_t>(i)]->IsOK()) {
      picture = button.Pictures[static_cast<std::size_t>(i)].get();
      break;
    }
  if (!picture) {
    dc.FillRect(rect, TBrush(kHighlight));
    return;
  }
  // The frames lie side by side in one picture, and the first frame count serves all three states.
  // With 4 frames in a width of 96, each is 24 wide; shown frame 3 counts from 1, so the source
  // runs from 48 to 72. A shown frame of 0 also gives the first.
  const int frames = std::max<int>(1, button.FrameCounts[0]);
  const int frameWidth = std::max<int>(1, picture->Width() / frames);
  const int frame = std::max(0, button.ShownFrames[static_cast<std::size_t>(s)] - 1);
  // A top-down DIB can have a negative height, hence the absolute value.
  const int height = std::abs(static_cast<int>(picture->Height()));
  const TRect source(frame * frameWidth, 0, frame * frameWidth + frameWidth, height);
  if (button.Flags & TToolPalButtonInfo::kTransparent) {
    // At its own size, centred.
    const int left = rect.left + (rect.Width() - frameWidth) / 2;
    const int top = rect.top + (rect.Height() - height) / 2;
    dc.StretchDIBits(TRect(left, top, left + frameWidth, top + height), source, *picture);
    return;
  }
  // Pictures without the transparent flag are stretched over the whole rectangle.
  dc.StretchDIBits(rect, source, *picture);
}

// ---- gadgets ----

TExtButtonGadget::TExtButtonGadget(const TToolPalButtonInfo& button, TSize largest, bool vertical, std::int32_t id)
    : TGadget(id), Button(button), Id(id), largest_(largest), vertical_(vertical) {
  const bool pictures = std::any_of(Button.Pictures.begin(), Button.Pictures.end(),
                                    [](const auto& p) { return p && p->IsOK(); });
  // A decoration without a usable picture is drawn as a separator line and takes no hover or
  // clicks.
  separatorLine_ = Button.Kind == TToolPalButtonInfo::kDecoration && !pictures;
}

// Size the gadget takes on the bar. A separator line is as long across as the largest button; an
// object button keeps its bare size; the others get 5 more each way for the border, so 24 by 24
// becomes 29 by 29.
TSize TExtButtonGadget::DesiredSize() {
  if (separatorLine_)
    return vertical_ ? TSize(largest_.cx, kSeparatorThickness) : TSize(kSeparatorThickness, largest_.cy);
  const TSize size = Button.GetSize();
  if (Button.Kind == TToolPalButtonInfo::kObjectButton) return size;
  return TSize(size.cx + kBorderLeftTop + kBorderRightBottom, size.cy + kBorderLeftTop + kBorderRightBottom);
}

void TExtButtonGadget::CallGadgetMouseLeave(UINT, const TPoint&) {
  // The bar has to hear of it because it holds the hovered button and the status text; without
  // such a bar only the flag is reset.
  if (auto* bar = dynamic_cast<TButtonBarEvents*>(GetGadgetWindow())) bar->GadgetLeft(*this);
  else MouseOver = false;
}

// ---- bars ----

namespace {

// Gadgets other than buttons keep the size of their present bounds, so FillBar must give a gap its
// bounds before the layout.
TSize GadgetSize(TGadget& g) {
  if (auto* button = dynamic_cast<TExtButtonGadget*>(&g)) return button->DesiredSize();
  return TSize(g.Bounds.Width(), g.Bounds.Height());
}

}  // namespace

template <class Base>
TButtonBar<Base>::TButtonBar(TWindow* frame, bool vertical, bool statusLine)
    : Base(frame), vertical_(vertical), statusLine_(statusLine) {}

template <class Base>
TButtonBar<Base>::~TButtonBar() {
  // The gadgets go first, then every table entry that points to this bar, so that later lookups
  // find null instead of a deleted bar.
  Clear();
  TControlBarTable& t = ControlBars();
  if constexpr (std::is_same_v<Base, TStatusBar2>) {
    if (t.StatusLine == this) t.StatusLine = nullptr;
    if (PaletteBars.StatusBar == this) PaletteBars.StatusBar = nullptr;
  } else {
    for (TPaletteBar*& slot : t.Palettes)
      if (slot == this) slot = nullptr;
    for (TDockableControlBar2*& slot : PaletteBars.Bars)
      if (slot == this) slot = nullptr;
  }
}

template <class Base>
void TButtonBar<Base>::Clear() {
  // The open menu's entries can belong to a button about to be deleted, so the shared pointer is
  // dropped before that.
  for (TExtButtonGadget* g : Gadgets())
    if (PopupMenuEntries == &g->Button.Menu.Entries) PopupMenuEntries = nullptr;
  if (over_ && g_buttonTextShown) g_buttonTextShown = false;
  over_ = pressed_ = nullptr;
  // Runs backwards because removing a gadget moves the later ones down. Only buttons and
  // separators are deleted; the status bar's own message field stays.
  for (std::size_t i = this->GadgetCount(); i-- > 0;) {
    TGadget* g = this->GadgetAt(i);
    if (dynamic_cast<TExtButtonGadget*>(g) || dynamic_cast<TSeparatorGadget*>(g)) delete this->Remove(g);
  }
  SetText("");
}

template <class Base>
void TButtonBar<Base>::Add(TGadget* gadget) {
  this->Insert(gadget);
}

template <class Base>
std::vector<TExtButtonGadget*> TButtonBar<Base>::Gadgets() const {
  std::vector<TExtButtonGadget*> out;
  for (std::size_t i = 0; i < this->GadgetCount(); ++i)
    if (auto* g = dynamic_cast<TExtButtonGadget*>(this->GadgetAt(i))) out.push_back(g);
  return out;
}

// Places the gadgets one after another from the margin on and returns the bar's thickness. On a
// horizontal bar, buttons of 29 by 29 and 39 by 34 start at x 2 and 31, and the thickness is 34 +
// 2 * 2 = 38. On the status line the first gadget starts at 202.
template <class Base>
int TButtonBar<Base>::LayoutGadgets() {
  TTextGadget* field = nullptr;
  if constexpr (std::is_same_v<Base, TStatusBar2>) field = this->MessageGadget();
  int across = 0;
  for (std::size_t i = 0; i < this->GadgetCount(); ++i) {
    TGadget* g = this->GadgetAt(i);
    // The message field is left out of both passes; it gets whatever is left before the first
    // button.
    if (g == field) continue;
    const TSize s = GadgetSize(*g);
    across = std::max(across, vertical_ ? s.cx : s.cy);
  }
  int along = kBarMargin + (statusLine_ ? kStatusTextMinWidth : 0);
  for (std::size_t i = 0; i < this->GadgetCount(); ++i) {
    TGadget* g = this->GadgetAt(i);
    if (g == field) continue;
    const TSize s = GadgetSize(*g);
    g->Bounds = vertical_ ? TRect(kBarMargin, along, kBarMargin + s.cx, along + s.cy)
                          : TRect(along, kBarMargin, along + s.cx, kBarMargin + s.cy);
    along += vertical_ ? s.cy : s.cx;
  }
  // Keeps room for a line of text even with low buttons or none; with the margins the status line
  // is at least 22 thick.
  if (statusLine_) across = std::max(across, 18);
  thickness_ = across + 2 * kBarMargin;
  if (field) {
    // The field runs up to the first button (or the bar's end).
    const std::vector<TExtButtonGadget*> buttons = Gadgets();
    const int right = buttons.empty() ? (this->GetHandle() ? this->GetClientRect().right - kBarMargin
                                                           : kBarMargin + kStatusTextMinWidth - 4)
                                      : buttons.front()->Bounds.left - 4;
    // The maximum keeps the field from turning inside out when there is no room; it then has no
    // width.
    field->Bounds = TRect(kBarMargin, kBarMargin, std::max(kBarMargin, right), thickness_ - kBarMargin);
  }
  return thickness_;
}

template <class Base>
void TButtonBar<Base>::SetText(const std::string& text) {
  // An unchanged text causes no repaint. The text lives in the message field where the bar has one
  // and otherwise in text_; Text reads from the same place.
  if (Text() == text) return;
  if constexpr (std::is_same_v<Base, TStatusBar2>) {
    if (TTextGadget* field = this->MessageGadget()) {
      field->SetText(text.c_str());
      Repaint();
      return;
    }
  }
  text_ = text;
  Repaint();
}

template <class Base>
std::string TButtonBar<Base>::Text() const {
  if constexpr (std::is_same_v<Base, TStatusBar2>)
    if (TTextGadget* field = this->MessageGadget()) return field->GetText();
  return text_;
}

template <class Base>
void TButtonBar<Base>::Repaint() {
  // No erasing is asked for, because Paint fills the whole client area itself.
  if (this->GetHandle()) ::InvalidateRect(this->GetHandle(), nullptr, FALSE);
}

template <class Base>
void TButtonBar<Base>::Paint(TDC& dc, bool, TRect&) {
  TRect client;
  ::GetClientRect(this->GetHandle(), &client);
  dc.FillRect(client, TBrush(kFace));
  const std::vector<TExtButtonGadget*> buttons = Gadgets();
  if (statusLine_) {
    // Follows the same rule as the layout: up to 4 before the first button, or to the end of the
    // bar when there are no buttons.
    TRect field(kBarMargin, kBarMargin, kBarMargin + kStatusTextMinWidth - 4, client.bottom - kBarMargin);
    if (!buttons.empty()) field.right = buttons.front()->Bounds.left - 4;
    else field.right = client.right - kBarMargin;
    Frame3D(dc, field, true);
    TRect text = field.InflatedBy(-3, -1);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(Text(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  for (TExtButtonGadget* g : buttons) {
    const TRect& r = g->Bounds;
    if (g->IsSeparatorLine()) {
      // A dark line with a light one right beside it looks like a groove; it runs across the bar,
      // so its direction depends on vertical_.
      const TPen dark(kShadow), light(kHighlight);
      dc.SelectObject(dark);
      if (vertical_) {
        dc.MoveTo(r.left, r.top + 1);
        dc.LineTo(r.right, r.top + 1);
        dc.SelectObject(light);
        dc.MoveTo(r.left, r.top + 2);
        dc.LineTo(r.right, r.top + 2);
      } else {
        dc.MoveTo(r.left + 1, r.top);
        dc.LineTo(r.left + 1, r.bottom);
        dc.SelectObject(light);
        dc.MoveTo(r.left + 2, r.top);
        dc.LineTo(r.left + 2, r.bottom);
      }
      continue;
    }
    const bool down = g->Pressed;
    // Decorations have no frame, and flat buttons show one only while hovered or pressed.
    const bool border = g->Button.Kind != TToolPalButtonInfo::kDecoration && (!g->Button.Flat || g->MouseOver || down);
    if (border) Frame3D(dc, r, down);
    TRect inner(r.left + kBorderLeftTop, r.top + kBorderLeftTop, r.right - kBorderRightBottom,
                r.bottom - kBorderRightBottom);
    // Moving the picture by one pixel makes the button look pushed in.
    if (down) inner = inner.OffsetBy(1, 1);
    // Hover comes before pressed in the choice of picture; the pressed one can appear because
    // ButtonDown clears MouseOver.
    PaintPaletteButton(dc, g->Button, inner, g->MouseOver ? 2 : down ? 1 : 0);
  }
}

template <class Base>
TExtButtonGadget* TButtonBar<Base>::ButtonAt(const TPoint& point) {
  // Separator lines and decorations are found as well, so the callers filter them out.
  for (TExtButtonGadget* g : Gadgets())
    if (g->Bounds.Contains(point)) return g;
  return nullptr;
}

template <class Base>
void TButtonBar<Base>::Enter(TExtButtonGadget& g) {
  g.MouseOver = true;
  TStatusLineBar* status = ControlBars().StatusLine;
  // The status line may be missing on a page or its window gone; the hover itself still works.
  if (!Alive(status)) return;
  if (!g.Button.StatusText.empty()) {
    status->SetText(g.Button.StatusText);
    g_buttonTextShown = true;
  } else if (g_buttonTextShown) {
    status->SetText("");
    g_buttonTextShown = false;
  }
}

template <class Base>
void TButtonBar<Base>::Leave(TExtButtonGadget& g) {
  g.MouseOver = false;
  TStatusLineBar* status = ControlBars().StatusLine;
  // Clears the line only if a button's text is on show, for the same reason as in Enter.
  if (g_buttonTextShown && Alive(status)) status->SetText("");
  g_buttonTextShown = false;
}

template <class Base>
void TButtonBar<Base>::GadgetLeft(TExtButtonGadget& g) {
  // During a press the mouse is captured and the button stays the bar's concern until it is
  // released, even when the mouse is outside.
  if (pressed_) return;
  if (&g == over_) {
    Leave(g);
    over_ = nullptr;
    Repaint();
  } else {
    g.MouseOver = false;
  }
}

template <class Base>
void TButtonBar<Base>::EvMouseMove2(UINT keys, const TPoint& point) {
  // The bar's hover poll first, which tells the buttons when the mouse left.
  Base::EvMouseMove2(keys, point);
  MouseMoved(point);
}

template <class Base>
void TButtonBar<Base>::MouseMoved(const TPoint& point) {
  // While a button is held, hovering is suspended: the button rises when the mouse leaves it and
  // sinks again on return, and ButtonUp acts only if it is down.
  if (pressed_) {
    const bool inside = pressed_->Bounds.Contains(point);
    if (inside != pressed_->Pressed) {
      pressed_->Pressed = inside;
      Repaint();
    }
    return;
  }
  TExtButtonGadget* at = ButtonAt(point);
  // A separator line counts as empty space, so moving onto it ends the hover of the button before.
  if (at && at->IsSeparatorLine()) at = nullptr;
  if (at == over_) return;
  // The old button is left before the new one is entered; the other way round, the new button's
  // status text would be cleared at once.
  if (over_) Leave(*over_);
  over_ = at;
  if (over_) Enter(*over_);
  Repaint();
}

template <class Base>
void TButtonBar<Base>::ButtonDown(const TPoint& point) {
  TExtButtonGadget* g = ButtonAt(point);
  if (!g || g->IsSeparatorLine() || g->Button.Kind == TToolPalButtonInfo::kDecoration) return;
  // Hover is switched off so that Paint picks the pressed picture. The capture below brings the
  // release to this bar even when it happens outside.
  g->MouseOver = false;
  g->Pressed = true;
  pressed_ = g;
  ::SetCapture(this->GetHandle());
  Repaint();
  // Other buttons are done here and act on release; a menu button opens its menu on the press.
  if (g->Button.Kind != TToolPalButtonInfo::kMenuButton) return;
  TObjectManager* manager = Manager();
  if (!manager) return;
  // The button's own menu, numbered as popups are; the command that comes
  // back is looked up in it.
  const int menu = GetNewMenu();
  CreateNewMenuPopup(menu);
  BuildOwnerDrawnMenu(menu, manager->NextCommandId, g->Button.Menu, true);
  TPoint screen = point;
  ::ClientToScreen(this->GetHandle(), &screen);
  PopupMenuEntries = &g->Button.Menu.Entries;
  // Noted before the menu runs. Afterwards the press is ended only if a gadget at this address
  // still has this number, so that a new gadget with a different number is not taken for the old
  // one.
  const std::int32_t id = g->Id;
  if (!NewMenuTrackPopupMenu(menu, kTrackRightButton, screen.x, screen.y, this->GetHandle(), nullptr) &&
      PopupMenuEntries == &g->Button.Menu.Entries)
    PopupMenuEntries = nullptr;
  DeleteOwnerDrawnSubmenus(g->Button.Menu);
  DeleteNewMenu(menu);
  // The press ends as the menu closes (the gadget may be gone by now).
  for (TExtButtonGadget* still : Gadgets())
    if (still == g && g->Id == id) ButtonUp(point);
}

template <class Base>
void TButtonBar<Base>::ButtonUp(const TPoint& point) {
  TExtButtonGadget* g = pressed_;
  // Cleared before the capture is released, so that mouse messages from then on are treated as
  // hovering again.
  pressed_ = nullptr;
  ::ReleaseCapture();
  if (!g) return;
  g->MouseOver = false;
  const bool wasPressed = g->Pressed;
  g->Pressed = false;
  Repaint();
  // The button had risen because the mouse was outside, so the press is cancelled without a
  // command. Otherwise the number is posted through UINT, so that a negative one is not
  // sign-extended in a wider WPARAM.
  if (!wasPressed) return;
  ::PostMessage(this->GetHandle(), WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(g->Id)), 0);
  if (!g->Bounds.Contains(point)) return;
  // Picture buttons also act directly: either the event of their object is fired or their own
  // actions are posted. Menu-bar entries are left out, because the command posted above does their
  // work.
  if (g->Button.Kind == TToolPalButtonInfo::kPictureButton) {
    TObjectManager* manager = Manager();
    if (manager && (g->Button.Flags & TToolPalButtonInfo::kFiresObjectEvent)) {
      if (TObjectElement* object = manager->FindObject(g->Button.Id)) object->FireEvent(nullptr, false);
    } else if (manager && !(g->Button.Flags & TToolPalButtonInfo::kMenuBarEntry)) {
      if (TOpenBook* book = OpenBook())
        if (TPageObjectServices* services = book->PageObjects())
          services->PostEventActions(g->Button.Actions, TActionStruct::kSentByBook, nullptr, false);
    }
  }
  // ButtonDown took the hover away; a flat button gets it back so that its frame stays while the
  // mouse is on it.
  if (g->Button.Flat) {
    g->MouseOver = true;
    Repaint();
  }
}

template <class Base>
LRESULT TButtonBar<Base>::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      ButtonDown(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      ButtonUp(PointOf(lParam));
      return 0;
    // Posted rather than sent, so the page handles the command after this handler has returned.
    // Without a valid target window the command is dropped.
    case WM_COMMAND:
      // On to the page window, which routes the menu-bar numbers.
      if (::IsWindow(CommandTarget)) ::PostMessage(CommandTarget, WM_COMMAND, wParam, lParam);
      return 0;
    default:
      // Mouse moves and the mouse leaving go through the bar's own handling.
      return Base::WindowProc(msg, wParam, lParam);
  }
}

// The member bodies are in this source file, so both kinds of bar have to be instantiated here; a
// further base class would need its own line.
template class TButtonBar<TDockableControlBar2>;
template class TButtonBar<TStatusBar2>;

// ---- the page's bars ----

TControlBarTable& ControlBars() {
  static TControlBarTable table;
  return table;
}

namespace {

template <class Bar>
Bar* BarFor(TFrameWindow* frame, Bar*& slot, bool vertical, bool statusLine) {
  // A bar is used again only while its window exists and belongs to this frame. If creation fails
  // the slot is null, which later steps check through Alive.
  if (!Alive(slot) || slot->GetParent() != frame) {
    slot = new Bar(frame, vertical, statusLine);
    if (!slot->Create()) {
      delete slot;
      slot = nullptr;
    }
  }
  return slot;
}

template <class Bar>
void FillBar(Bar& bar, TToolPalButtonInfoManager& record, const TObjectManager& manager, bool vertical) {
  TSize largest;
  // Measured before any gadget is made, since separator lines take their length from the largest
  // button.
  record.GetExtent(largest);
  for (const auto& button : record.Buttons) {
    std::int32_t id = PaletteButtonCommandId(*button, manager);
    if (id == -1) id = NextUnboundGadgetId();
    // The gap is added before its button, so it separates it from the previous one; its bounds are
    // what the layout measures.
    if (button->Gap > 0) {
      auto* gap = new TSeparatorGadget2(button->Gap);
      gap->Bounds = vertical ? TRect(0, 0, kGapAcross, button->Gap) : TRect(0, 0, button->Gap, kGapAcross);
      bar.Add(gap);
    }
    // The palette's setting is written into the button record itself, replacing what was there,
    // before the gadget is made from it.
    button->Flat = (record.PaletteFlags & TToolPalButtonInfoManager::kFlatButtons) ? 1 : 0;
    bar.Add(new TExtButtonGadget(*button, largest, vertical, id));
  }
}

template <class Bar>
void Show(Bar& bar, HWND page, bool vertical) {
  bar.CommandTarget = page;
  bar.OnShow = true;
  // The layout has to come first because it yields the thickness; the length of 1 passed below is
  // a placeholder.
  const int thick = bar.LayoutGadgets();
  // The frame gives the bar its length along its edge.
  bar.SetWindowPos(nullptr, 0, 0, vertical ? thick : 1, vertical ? 1 : thick, SWP_NOMOVE | SWP_NOZORDER);
  bar.ShowWindow(SW_SHOW);
  ::InvalidateRect(bar.GetHandle(), nullptr, FALSE);
}

template <class Bar>
void Hide(Bar* bar) {
  if (!Alive(bar)) return;
  // Emptied as well as hidden: the gadgets belong to the old page, while the bar and its window
  // are kept for the next one.
  bar->Clear();
  bar->OnShow = false;
  bar->ShowWindow(SW_HIDE);
}

}  // namespace

void LayoutPageBars() {
  TControlBarTable& t = ControlBars();
  // The stored frame is used only while its window exists, because the table can outlast it.
  if (!t.Frame || !::IsWindow(t.FrameHandle)) return;
  t.Frame->LayoutClient();
}

void BuildPageControlBars(TObjectManager& manager, TFrameWindow* frame, bool anyActive) {
  TControlBarTable& t = ControlBars();
  const HWND handle = frame ? frame->GetHandle() : nullptr;
  // Also true without a frame, since a null handle is no window; the table is then reset and the
  // function ends further down.
  if (!::IsWindow(t.FrameHandle) || t.FrameHandle != handle) {
    // The bars went with the frame they were made for.
    t = TControlBarTable{};
    t.Frame = frame;
    t.FrameHandle = handle;
    ResetPaletteBarTable();
  }
  // All bars are cleared, including those the new page uses again, so that no buttons of the old
  // page remain when they are filled.
  for (TPaletteBar* bar : t.Palettes) Hide(bar);
  Hide(t.StatusLine);
  g_buttonTextShown = false;
  if (!frame || !frame->GetHandle()) return;
  TWindow* page = frame->GetClientWindow();
  HWND target = page ? page->GetHandle() : nullptr;
  TToolPalButtonInfoManager& status = manager.Palettes[TObjectManager::kStatusLine];
  const bool statusActive = anyActive && status.Active;
  // With anyActive false no palette counts as active, whatever its record says, and all bars stay
  // hidden.
  auto active = [&](int i) { return anyActive && manager.Palettes[static_cast<std::size_t>(i)].Active; };
  // The bars the page needs, new ones docked on the frame.
  if (statusActive) BarFor(frame, t.StatusLine, false, true);
  for (int i = 0; i < TObjectManager::kPaletteCount; ++i)
    if (active(i)) BarFor(frame, t.Palettes[static_cast<std::size_t>(i)], PaletteVertical(i), false);
  // Only a decorated frame has harbors; with another frame the harbor entries are left as they
  // are.
  if (auto* decorated = dynamic_cast<TDecoratedFrame*>(frame))
    for (std::size_t h = 0; h < PaletteBars.Harbors.size(); ++h) PaletteBars.Harbors[h] = &decorated->Harbor(h);
  PaletteBars.StatusBar = Alive(t.StatusLine) ? t.StatusLine : nullptr;
  for (int i = 0; i < TObjectManager::kPaletteCount; ++i) {
    TPaletteBar* bar = t.Palettes[static_cast<std::size_t>(i)];
    PaletteBars.Bars[static_cast<std::size_t>(i)] = Alive(bar) ? bar : nullptr;
  }
  // The docking table is brought up to date before this call, and the bars are still empty here;
  // they are filled and sized afterwards.
  manager.DockToolPalettes();
  if (statusActive && Alive(t.StatusLine)) {
    FillBar(*t.StatusLine, status, manager, false);
    Show(*t.StatusLine, target, false);
  }
  for (int i = 0; i < TObjectManager::kPaletteCount; ++i) {
    TPaletteBar* bar = t.Palettes[static_cast<std::size_t>(i)];
    // A bar may be missing although its palette is active, when its window could not be created;
    // it is skipped.
    if (!active(i) || !Alive(bar)) continue;
    FillBar(*bar, manager.Palettes[static_cast<std::size_t>(i)], manager, PaletteVertical(i));
    Show(*bar, target, PaletteVertical(i));
  }
  // Comes last, when each shown bar has its thickness, so that the frame can divide its space.
  LayoutPageBars();
}

bool SetStatusLineText(const std::string& text) {
  TStatusLineBar* status = ControlBars().StatusLine;
  // False tells the caller that no status line is on show and the text went nowhere; a hidden bar
  // does not count, though its window still exists.
  if (!Alive(status) || !status->OnShow) return false;
  status->SetText(text);
  return true;
}
