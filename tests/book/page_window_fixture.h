#pragma once
// A page window for page-object tests: a real window with the page window's
// services (scroll position, tooltip requests, a client context drawing into
// a bitmap), and a minimal page object that counts its paints.

#include <memory>
#include <utility>
#include <vector>

#include "book/object_element.h"
#include "book/page_window_services.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/window/window.h"

namespace booktest {

class TTestPageWindow : public TWindow, public TPageWindowServices {
 public:
  TTestPageWindow() : TWindow(nullptr, "Seite"), Surface(320, 240) {
    Attr.Style = WS_OVERLAPPEDWINDOW;
    Attr.W = 320;
    Attr.H = 240;
  }
  bool GetScrollPixels(TPoint& origin) const override {
    origin = Scroll;
    return true;
  }
  bool HasToolTipControl() const override { return ToolTips; }
  void ToolTip(TToolTipRequest request, const TToolTipTool& tool) override { Requests.push_back({request, tool}); }
  std::unique_ptr<TDC> ClientDC() override { return std::make_unique<TMemoryDC>(Surface); }

  TBitmap Surface;
  TPoint Scroll;
  bool ToolTips = true;
  std::vector<std::pair<TToolTipRequest, TToolTipTool>> Requests;
};

class TTestObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  void Paint(PaintInfo& info) override {
    ++Paints;
    Last = info;
    TObjectElement::Paint(info);
  }
  bool NeedsParentPaint() override { return Transparent; }

  int Paints = 0;
  bool Transparent = false;
  PaintInfo Last;
};

// Sets the design-mode switch for one scope.
class DesignModeScope {
 public:
  explicit DesignModeScope(bool on) : previous_(DesignMode) { DesignMode = on ? 1 : 0; }
  ~DesignModeScope() { DesignMode = previous_; }

 private:
  std::uint8_t previous_;
};

inline TObjectInfo ObjectHeader(std::int16_t type, std::int32_t id, const TRect& rect) {
  TObjectInfo info;
  info.Set(type, id, -1, "Objekt");
  info.Placement.Rect = rect;
  return info;
}

}  // namespace booktest
