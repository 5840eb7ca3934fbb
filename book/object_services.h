#pragma once
// What the page-object base asks of its neighbours: the object manager
// (posting event actions, the database table views, the editor's handles),
// the transition manager, the object borders of the pictures subsystem,
// cursor resources and files, the tool palettes and the button kind. Each
// neighbour installs its part once it exists; until then the base does
// without (no border, no cursor of its own, nothing posted).

#include <cstdint>
#include <string>

#include "book/action_records.h"
#include "platform/gdi/dc.h"
#include "platform/geometry.h"
#include "platform/window/messages.h"

class TObjectElement;

// The object manager's services, reached through the open book.
class TPageObjectServices {
 public:
  virtual ~TPageObjectServices() = default;
  // Posts a queued copy of every action of the list that matches the event
  // (every enabled action for none), sent by the object; with testOnly
  // nothing is posted. Whether any action matched.
  virtual bool PostEventActions(TSActionStructArrayManager& actions, std::int32_t senderId,
                                const TActionEvent* event, bool testOnly) = 0;
  // Tells every database table view of the page a field's new value.
  virtual void TellTableViews(const std::string& /*fieldName*/, const std::string& /*value*/) {}
  // Stops a running appear or disappear transition.
  virtual void StopTransition(std::int32_t /*transitionId*/) {}
  // The editor's sizing handles around a frame rectangle.
  virtual TRect HandlesRect(const TRect& frame) const { return frame; }
  virtual void DrawHandles(TDC& /*dc*/, const TRect& /*frame*/) {}
};

// Object borders (styles 1-10).
class TObjectBorderPainter {
 public:
  virtual ~TObjectBorderPainter() = default;
  virtual TRect BorderRect(const TRect& rect, int borderType) const = 0;
  virtual void DrawBorder(TDC& dc, const TRect& rect, int borderType) = 0;
};
TObjectBorderPainter* ObjectBorderPainter();
TObjectBorderPainter* SetObjectBorderPainter(TObjectBorderPainter* painter);

// Cursors that the window layer's system cursors do not cover.
class TCursorSource {
 public:
  virtual ~TCursorSource() = default;
  virtual HCURSOR ProgramCursor(std::int32_t id) = 0;
  // A .cur or .ani file.
  virtual HCURSOR CursorFile(const std::string& path) = 0;
};
TCursorSource* CursorSource();
TCursorSource* SetCursorSource(TCursorSource* source);

// The tool-palette button that shows a page object.
class TPaletteButton {
 public:
  virtual ~TPaletteButton() = default;
  virtual void RepaintButton() = 0;
};

// A data record that can mark its object as disabled (the button kind's
// state 3): a disabled object fires no event.
class TObjectStateSource {
 public:
  static constexpr std::int32_t kDisabled = 3;
  virtual ~TObjectStateSource() = default;
  virtual std::int32_t ObjectState() const = 0;
};
