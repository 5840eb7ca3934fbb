#pragma once
// What page objects ask of the page window beyond the window layer: its
// scroll position, its tooltip control and drawing at once outside a paint.
// The page window implements this beside its window class; a parent window
// that does not is not the page window.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/geometry.h"
#include "platform/window/messages.h"

// One tool of the tooltip control: a rectangle of the page window named by
// an id, or a window of its own.
struct TToolTipTool {
  HWND Window = nullptr;      // the page window, or the object's own window
  std::uintptr_t Id = 0;      // the object id; the window for IdIsWindow
  bool IdIsWindow = false;
  TRect Rect;                 // client coordinates of the page window
  std::string Text;
};

enum class TToolTipRequest { AddTool, NewToolRect, DelTool };

class TPageWindowServices {
 public:
  virtual ~TPageWindowServices() = default;
  // The scroll position in pixels (scroller position times unit, per
  // axis); false and (0, 0) without a scroller.
  virtual bool GetScrollPixels(TPoint& origin) const = 0;
  virtual bool HasToolTipControl() const = 0;
  virtual void ToolTip(TToolTipRequest request, const TToolTipTool& tool) = 0;
  // A context that draws onto the window's client area at once; none when
  // the window cannot draw outside its paint (its area is then repainted).
  virtual std::unique_ptr<TDC> ClientDC() = 0;
};
