#include "menus/control_bars.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "book/object_manager.h"
#include "book/object_services.h"
#include "book/open_book.h"
#include "menus/run_time_menus.h"
#include "platform/fxkit/fxkit.h"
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
constexpr int kSeparatorThickness = 4;
constexpr int kGapAcross = 10;
constexpr int kBarMargin = 2;
constexpr int kStatusTextMinWidth = 200;
constexpr UINT kTrackRightButton = 0x2;

std::int32_t g_unboundId = kFirstUnboundGadgetId;
// A button's status text is on show in the status line.
bool g_buttonTextShown = false;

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

TPoint PointOf(LPARAM lParam) {
  return TPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

TObjectManager* Manager() {
  TOpenBook* book = OpenBook();
  return book ? book->ObjectManager() : nullptr;
}

bool Alive(TPaletteBar* bar) { return bar && ::IsWindow(bar->GetHandle()); }

}  // namespace

TDockEdge PaletteEdge(int index) {
  static constexpr TDockEdge kEdges[] = {TDockEdge::Top, TDockEdge::Left, TDockEdge::Right, TDockEdge::Bottom};
  return kEdges[index % 4];
}

int PaletteHarbor(int index) { return index / 4; }

std::int32_t NextUnboundGadgetId() { return g_unboundId--; }

std::int32_t PaletteButtonCommandId(const TToolPalButtonInfo& button, const TObjectManager& manager) {
  if (!(button.Flags & TToolPalButtonInfo::kMenuBarEntry)) return -1;
  for (const auto& entry : manager.PageMenu.Entries)
    if (entry->EntryId == button.Id) return entry->CommandId;
  return -1;
}

void PaintPaletteButton(TDC& dc, const TToolPalButtonInfo& button, const TRect& rect, int state) {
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
  const int frames = std::max<int>(1, button.FrameCounts[0]);
  const int frameWidth = std::max<int>(1, picture->Width() / frames);
  const int frame = std::max(0, button.ShownFrames[static_cast<std::size_t>(s)] - 1);
  const int height = std::abs(static_cast<int>(picture->Height()));
  const TRect source(frame * frameWidth, 0, frame * frameWidth + frameWidth, height);
  if (button.Flags & TToolPalButtonInfo::kTransparent) {
    // At its own size, centred.
    const int left = rect.left + (rect.Width() - frameWidth) / 2;
    const int top = rect.top + (rect.Height() - height) / 2;
    dc.StretchDIBits(TRect(left, top, left + frameWidth, top + height), source, *picture);
    return;
  }
  dc.StretchDIBits(rect, source, *picture);
}

// ---- gadgets ----

TExtButtonGadget::TExtButtonGadget(const TToolPalButtonInfo& button, TSize largest, bool vertical, std::int32_t id)
    : Button(button), Id(id), largest_(largest), vertical_(vertical) {
  const bool pictures = std::any_of(Button.Pictures.begin(), Button.Pictures.end(),
                                    [](const auto& p) { return p && p->IsOK(); });
  separatorLine_ = Button.Kind == TToolPalButtonInfo::kDecoration && !pictures;
}

TExtButtonGadget::TExtButtonGadget(TSize size, std::int32_t id)
    : Id(id), vertical_(false), gap_(true), gapSize_(size) {}

TSize TExtButtonGadget::DesiredSize() {
  if (gap_) return gapSize_;
  if (separatorLine_)
    return vertical_ ? TSize(largest_.cx, kSeparatorThickness) : TSize(kSeparatorThickness, largest_.cy);
  const TSize size = Button.GetSize();
  if (Button.Kind == TToolPalButtonInfo::kObjectButton) return size;
  return TSize(size.cx + kBorderLeftTop + kBorderRightBottom, size.cy + kBorderLeftTop + kBorderRightBottom);
}

// ---- bars ----

TPaletteBar::TPaletteBar(TWindow* frame, bool vertical, bool statusLine)
    : TWindow(frame, nullptr), vertical_(vertical), statusLine_(statusLine) {
  Attr.Style = WS_CHILD;
}

TPaletteBar::~TPaletteBar() {
  Clear();
  TControlBarTable& t = ControlBars();
  for (TPaletteBar*& slot : t.Palettes)
    if (slot == this) slot = nullptr;
  if (t.StatusLine == this) t.StatusLine = nullptr;
}

void TPaletteBar::Clear() {
  for (const auto& g : gadgets_)
    if (PopupMenuEntries == &g->Button.Menu.Entries) PopupMenuEntries = nullptr;
  if (over_ && g_buttonTextShown) g_buttonTextShown = false;
  gadgets_.clear();
  over_ = pressed_ = nullptr;
  text_.clear();
}

void TPaletteBar::Add(std::unique_ptr<TExtButtonGadget> gadget) { gadgets_.push_back(std::move(gadget)); }

int TPaletteBar::LayoutGadgets() {
  int across = 0;
  for (auto& g : gadgets_) {
    const TSize s = g->DesiredSize();
    across = std::max(across, vertical_ ? s.cx : s.cy);
  }
  int along = kBarMargin + (statusLine_ ? kStatusTextMinWidth : 0);
  for (auto& g : gadgets_) {
    const TSize s = g->DesiredSize();
    g->Bounds = vertical_ ? TRect(kBarMargin, along, kBarMargin + s.cx, along + s.cy)
                          : TRect(along, kBarMargin, along + s.cx, kBarMargin + s.cy);
    along += vertical_ ? s.cy : s.cx;
  }
  if (statusLine_) across = std::max(across, 18);
  thickness_ = across + 2 * kBarMargin;
  return thickness_;
}

void TPaletteBar::SetText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  Repaint();
}

void TPaletteBar::Repaint() {
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

void TPaletteBar::Paint(TDC& dc, bool, TRect&) {
  TRect client;
  ::GetClientRect(GetHandle(), &client);
  dc.FillRect(client, TBrush(kFace));
  if (statusLine_) {
    TRect field(kBarMargin, kBarMargin, kBarMargin + kStatusTextMinWidth - 4, client.bottom - kBarMargin);
    if (!gadgets_.empty()) field.right = gadgets_.front()->Bounds.left - 4;
    else field.right = client.right - kBarMargin;
    Frame3D(dc, field, true);
    TRect text = field.InflatedBy(-3, -1);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text_, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  for (auto& g : gadgets_) {
    if (g->IsGap()) continue;
    const TRect& r = g->Bounds;
    if (g->IsSeparatorLine()) {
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
    const bool border = g->Button.Kind != TToolPalButtonInfo::kDecoration && (!g->Button.Flat || g->MouseOver || down);
    if (border) Frame3D(dc, r, down);
    TRect inner(r.left + kBorderLeftTop, r.top + kBorderLeftTop, r.right - kBorderRightBottom,
                r.bottom - kBorderRightBottom);
    if (down) inner = inner.OffsetBy(1, 1);
    PaintPaletteButton(dc, g->Button, inner, g->MouseOver ? 2 : down ? 1 : 0);
  }
}

TExtButtonGadget* TPaletteBar::GadgetAt(const TPoint& point) {
  for (auto& g : gadgets_)
    if (!g->IsGap() && g->Bounds.Contains(point)) return g.get();
  return nullptr;
}

void TPaletteBar::Enter(TExtButtonGadget& g) {
  g.MouseOver = true;
  TPaletteBar* status = ControlBars().StatusLine;
  if (!Alive(status)) return;
  if (!g.Button.StatusText.empty()) {
    status->SetText(g.Button.StatusText);
    g_buttonTextShown = true;
  } else if (g_buttonTextShown) {
    status->SetText("");
    g_buttonTextShown = false;
  }
}

void TPaletteBar::Leave(TExtButtonGadget& g) {
  g.MouseOver = false;
  TPaletteBar* status = ControlBars().StatusLine;
  if (g_buttonTextShown && Alive(status)) status->SetText("");
  g_buttonTextShown = false;
}

void TPaletteBar::MouseMoved(const TPoint& point) {
  if (pressed_) {
    const bool inside = pressed_->Bounds.Contains(point);
    if (inside != pressed_->Pressed) {
      pressed_->Pressed = inside;
      Repaint();
    }
    return;
  }
  TExtButtonGadget* at = GadgetAt(point);
  if (at && at->IsSeparatorLine()) at = nullptr;
  if (at == over_) return;
  if (over_) Leave(*over_);
  over_ = at;
  if (over_) {
    Enter(*over_);
    // The bar hears of the mouse leaving it.
    TMouseLeaveRequest request;
    request.Window = GetHandle();
    TrackMouseLeave(request);
  }
  Repaint();
}

void TPaletteBar::ButtonDown(const TPoint& point) {
  TExtButtonGadget* g = GadgetAt(point);
  if (!g || g->IsSeparatorLine() || g->Button.Kind == TToolPalButtonInfo::kDecoration) return;
  g->MouseOver = false;
  g->Pressed = true;
  pressed_ = g;
  ::SetCapture(GetHandle());
  Repaint();
  if (g->Button.Kind != TToolPalButtonInfo::kMenuButton) return;
  TObjectManager* manager = Manager();
  if (!manager) return;
  // The button's own menu, numbered as popups are; the command that comes
  // back is looked up in it.
  const int menu = GetNewMenu();
  CreateNewMenuPopup(menu);
  BuildOwnerDrawnMenu(menu, manager->NextCommandId, g->Button.Menu, true);
  TPoint screen = point;
  ::ClientToScreen(GetHandle(), &screen);
  PopupMenuEntries = &g->Button.Menu.Entries;
  const std::int32_t id = g->Id;
  if (!NewMenuTrackPopupMenu(menu, kTrackRightButton, screen.x, screen.y, GetHandle(), nullptr) &&
      PopupMenuEntries == &g->Button.Menu.Entries)
    PopupMenuEntries = nullptr;
  DeleteOwnerDrawnSubmenus(g->Button.Menu);
  DeleteNewMenu(menu);
  // The press ends as the menu closes (the gadget may be gone by now).
  for (auto& still : gadgets_)
    if (still.get() == g && g->Id == id) ButtonUp(point);
}

void TPaletteBar::ButtonUp(const TPoint& point) {
  TExtButtonGadget* g = pressed_;
  pressed_ = nullptr;
  ::ReleaseCapture();
  if (!g) return;
  g->MouseOver = false;
  const bool wasPressed = g->Pressed;
  g->Pressed = false;
  Repaint();
  if (!wasPressed) return;
  ::PostMessage(GetHandle(), WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(g->Id)), 0);
  if (!g->Bounds.Contains(point)) return;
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
  if (g->Button.Flat) {
    g->MouseOver = true;
    Repaint();
  }
}

LRESULT TPaletteBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEMOVE:
      MouseMoved(PointOf(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      ButtonDown(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      ButtonUp(PointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      if (over_ && !pressed_) {
        Leave(*over_);
        over_ = nullptr;
        Repaint();
      }
      return 0;
    case WM_COMMAND:
      // On to the page window, which routes the menu-bar numbers.
      if (::IsWindow(CommandTarget)) ::PostMessage(CommandTarget, WM_COMMAND, wParam, lParam);
      return 0;
    default:
      return TWindow::WindowProc(msg, wParam, lParam);
  }
}

// ---- the page's bars ----

TControlBarTable& ControlBars() {
  static TControlBarTable table;
  return table;
}

namespace {

TPaletteBar* BarFor(TFrameWindow* frame, TPaletteBar*& slot, bool vertical, bool statusLine) {
  if (!Alive(slot) || slot->GetParent() != frame) {
    slot = new TPaletteBar(frame, vertical, statusLine);
    if (!slot->Create()) {
      delete slot;
      slot = nullptr;
    }
  }
  return slot;
}

void FillBar(TPaletteBar& bar, TToolPalButtonInfoManager& record, const TObjectManager& manager, bool vertical) {
  TSize largest;
  record.GetExtent(largest);
  for (const auto& button : record.Buttons) {
    std::int32_t id = PaletteButtonCommandId(*button, manager);
    if (id == -1) id = NextUnboundGadgetId();
    if (button->Gap > 0)
      bar.Add(std::make_unique<TExtButtonGadget>(vertical ? TSize(kGapAcross, button->Gap) : TSize(button->Gap, kGapAcross), 0));
    button->Flat = (record.PaletteFlags & TToolPalButtonInfoManager::kFlatButtons) ? 1 : 0;
    bar.Add(std::make_unique<TExtButtonGadget>(*button, largest, vertical, id));
  }
}

}  // namespace

namespace {

void Show(TPaletteBar& bar, HWND page) {
  bar.CommandTarget = page;
  bar.OnShow = true;
  bar.LayoutGadgets();
  bar.ShowWindow(SW_SHOW);
  ::InvalidateRect(bar.GetHandle(), nullptr, FALSE);
}

// The frame lays its client window out over the whole client area when it
// changes size; the bars take their room back afterwards.
class TFrameWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
      QTimer::singleShot(0, this, [] { LayoutPageBars(); });
    return QObject::eventFilter(watched, event);
  }
};

void WatchFrame(TFrameWindow& frame) {
  static QPointer<TFrameWatch> watch;
  static QPointer<QObject> watched;
  QWidget* widget = frame.Widget();
  if (!widget || watched == widget) return;
  if (watch && watched) watched->removeEventFilter(watch);
  if (!watch) watch = new TFrameWatch(qApp);
  widget->installEventFilter(watch);
  watched = widget;
}

}  // namespace

void LayoutPageBars() {
  TControlBarTable& t = ControlBars();
  if (!t.Frame || !::IsWindow(t.FrameHandle)) return;
  TFrameWindow* frame = t.Frame;
  TRect room = frame->GetClientAreaRect();
  auto place = [&](TPaletteBar* bar, TDockEdge edge) {
    if (!Alive(bar) || !bar->OnShow) return;
    const int thick = bar->Thickness();
    TRect r;
    switch (edge) {
      case TDockEdge::Top:
        r = TRect(room.left, room.top, room.right, room.top + thick);
        room.top += thick;
        break;
      case TDockEdge::Bottom:
        r = TRect(room.left, room.bottom - thick, room.right, room.bottom);
        room.bottom -= thick;
        break;
      case TDockEdge::Left:
        r = TRect(room.left, room.top, room.left + thick, room.bottom);
        room.left += thick;
        break;
      case TDockEdge::Right:
        r = TRect(room.right - thick, room.top, room.right, room.bottom);
        room.right -= thick;
        break;
    }
    ::MoveWindow(bar->GetHandle(), r.left, r.top, r.Width(), r.Height(), TRUE);
  };
  place(t.StatusLine, TDockEdge::Bottom);
  for (int i = 0; i < TObjectManager::kPaletteCount; ++i) place(t.Palettes[static_cast<std::size_t>(i)], PaletteEdge(i));
  TWindow* page = frame->GetClientWindow();
  if (page && page->GetHandle() && room.Width() > 0 && room.Height() > 0) {
    TRect now;
    ::GetWindowRect(page->GetHandle(), &now);
    TPoint corner(now.left, now.top);
    ::ScreenToClient(frame->GetHandle(), &corner);
    if (corner.x != room.left || corner.y != room.top || now.Width() != room.Width() || now.Height() != room.Height())
      ::MoveWindow(page->GetHandle(), room.left, room.top, room.Width(), room.Height(), TRUE);
  }
}

void BuildPageControlBars(TObjectManager& manager, TFrameWindow* frame, bool anyActive) {
  TControlBarTable& t = ControlBars();
  const HWND handle = frame ? frame->GetHandle() : nullptr;
  if (!::IsWindow(t.FrameHandle) || t.FrameHandle != handle) {
    // The bars went with the frame they were made for.
    t = TControlBarTable{};
    t.Frame = frame;
    t.FrameHandle = handle;
  }
  auto hide = [](TPaletteBar* bar) {
    if (!Alive(bar)) return;
    bar->Clear();
    bar->OnShow = false;
    bar->ShowWindow(SW_HIDE);
  };
  for (TPaletteBar* bar : t.Palettes) hide(bar);
  hide(t.StatusLine);
  g_buttonTextShown = false;
  if (!frame || !frame->GetHandle()) return;
  WatchFrame(*frame);
  TWindow* page = frame->GetClientWindow();
  HWND target = page ? page->GetHandle() : nullptr;
  if (anyActive) {
    TToolPalButtonInfoManager& status = manager.Palettes[TObjectManager::kStatusLine];
    if (status.Active)
      if (TPaletteBar* bar = BarFor(frame, t.StatusLine, false, true)) {
        FillBar(*bar, status, manager, false);
        Show(*bar, target);
      }
    for (int i = 0; i < TObjectManager::kPaletteCount; ++i) {
      TToolPalButtonInfoManager& record = manager.Palettes[static_cast<std::size_t>(i)];
      if (!record.Active) continue;
      const TDockEdge edge = PaletteEdge(i);
      const bool vertical = edge == TDockEdge::Left || edge == TDockEdge::Right;
      if (TPaletteBar* bar = BarFor(frame, t.Palettes[static_cast<std::size_t>(i)], vertical, false)) {
        FillBar(*bar, record, manager, vertical);
        Show(*bar, target);
      }
    }
  }
  LayoutPageBars();
}

bool SetStatusLineText(const std::string& text) {
  TPaletteBar* status = ControlBars().StatusLine;
  if (!Alive(status) || !status->OnShow) return false;
  status->SetText(text);
  return true;
}
