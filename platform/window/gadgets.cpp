/*
 * Tiles gadgets along a window and passes painting and mouse moves on to them. LayoutSession works
 * out the Bounds of the gadgets after an insertion, a removal, the window's setup and a text
 * change in a shrink-wrapped field; painting and hit tests rely on those Bounds. A gadget belongs
 * to its window from Insert until Remove.
 */
#include "platform/window/gadgets.h"

#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {
constexpr int kAverageCharWidth = 7;
constexpr int kTextMargin = 4;
}  // namespace

void TTextGadget::SetText(const char* text) {
  text_ = text ? text : "";
  if (TGadgetWindow* window = GetGadgetWindow()) {
    // Only a shrink-wrapped field changes its width with the text; the others need just a repaint.
    if (ShrinkWrapWidth) window->LayoutSession();
    if (window->GetHandle()) window->InvalidateRect(Bounds, true);
  }
}

int TTextGadget::DesiredWidth() const {
  // The width is an estimate from the character count, not a measurement: 10 characters give 10 *
  // 7 + 2 * 4 = 78.
  const int chars = ShrinkWrapWidth ? static_cast<int>(text_.size()) : numChars_;
  return chars * kAverageCharWidth + 2 * kTextMargin;
}

void TTextGadget::Paint(TDC& dc) {
  if (text_.empty()) return;
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(Bounds.left + kTextMargin, Bounds.top + 2, text_);
}

DEFINE_RESPONSE_TABLE(TGadgetWindow, TWindow, EV_MOUSE(WM_MOUSEMOVE, EvMouseMove));

TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction, TModule* module)
    : TWindow(parent, nullptr, module), direction_(direction) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void TGadgetWindow::Insert(TGadget* gadget) {
  if (!gadget) return;
  gadget->window_ = this;
  gadgets_.emplace_back(gadget);
  LayoutSession();
}

TGadget* TGadgetWindow::Remove(TGadget* gadget) {
  auto it = std::find_if(gadgets_.begin(), gadgets_.end(), [gadget](const auto& g) { return g.get() == gadget; });
  if (it == gadgets_.end()) return nullptr;
  // Released before the erase, which would otherwise delete the gadget the caller is to receive.
  TGadget* out = it->release();
  gadgets_.erase(it);
  out->window_ = nullptr;
  LayoutSession();
  return out;
}

TGadget* TGadgetWindow::GadgetWithId(int id) const {
  for (const auto& g : gadgets_)
    if (g->GetId() == id) return g.get();
  return nullptr;
}

void TGadgetWindow::LayoutSession() {
  // Before the window exists its planned width stands in; SetupWindow lays out again with the real
  // one.
  const int room = GetHandle() ? GetClientRect().Width() : Attr.W;
  int fixed = 0;
  for (const auto& g : gadgets_)
    if (!g->WideAsPossible) fixed += g->DesiredWidth();
  int x = 0;
  for (const auto& g : gadgets_) {
    // In a row 300 wide with fixed gadgets of 6 and 78, the wide one gets 216. When the fixed ones
    // already fill the row it gets 0.
    const int width = g->WideAsPossible ? std::max(0, room - fixed) : g->DesiredWidth();
    const int height = std::max(g->Bounds.Height(), 1);
    g->Bounds = direction_ == Horizontal ? TRect(x, 0, x + width, height) : TRect(0, x, width, x + height);
    x += direction_ == Horizontal ? width : height;
  }
}

void TGadgetWindow::SetupWindow() {
  TWindow::SetupWindow();
  LayoutSession();
}

void TGadgetWindow::Paint(TDC& dc, bool, TRect&) {
  for (const auto& g : gadgets_) g->Paint(dc);
}

void TGadgetWindow::EvMouseMove(UINT keys, const TPoint& point) {
  for (const auto& g : gadgets_)
    if (g->Bounds.Contains(point)) return g->MouseMove(keys, point);
}

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle border, TModule* module)
    : TGadgetWindow(parent, Horizontal, module) {
  auto* message = new TTextGadget(kMessageGadgetId, border);
  message->WideAsPossible = true;
  // The height has to be set before Insert, because the layout works out the width but keeps the
  // height.
  message->Bounds = TRect(0, 0, 0, 20);
  Insert(message);
}

// Gives null when the message field has been removed from the bar.
TTextGadget* TStatusBar::MessageGadget() const { return dynamic_cast<TTextGadget*>(GadgetWithId(kMessageGadgetId)); }
