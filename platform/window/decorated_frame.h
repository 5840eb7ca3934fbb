#pragma once
// A frame with bars docked at its edges around its client window: the
// frame's own decorations (the status line at the bottom) and the bars of
// its harbors. Each shown bar takes its thickness across its edge (its
// current height, or width at the sides) off the room; the client window
// gets what is left.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/window/frame_window.h"

enum class TAbsLocation { Top, Left, Right, Bottom };

class TDecoratedFrame;

// Where bars dock on a frame, at any of its four edges, in the order they
// came.
class THarbor {
 public:
  explicit THarbor(TDecoratedFrame& frame) : frame_(frame) {}
  // Docks the bar (a child window of the frame) at the edge and lays the
  // frame out again; the bar keeps its visibility (only shown bars take
  // room). A bar docked already keeps its place and takes the new edge.
  void Insert(TWindow& bar, TAbsLocation location);
  void Remove(TWindow& bar);
  bool Holds(const TWindow& bar) const;
  TDecoratedFrame& Frame() const { return frame_; }

 private:
  friend class TDecoratedFrame;
  struct TDocked {
    TWindow* Bar;
    HWND Handle;  // handles are never reused: tells a bar that is gone
    TAbsLocation Location;
  };
  TDecoratedFrame& frame_;
  std::vector<TDocked> docked_;
};

class TDecoratedFrame : public TFrameWindow {
 public:
  TDecoratedFrame(TWindow* parent, const char* title, TWindow* client = nullptr, bool shrinkToClient = false,
                  TModule* module = nullptr);

  // The frame's own decorations.
  void Insert(TWindow& decoration, TAbsLocation location);
  void Remove(TWindow& decoration);
  // The frame's harbors, made on first use.
  THarbor& Harbor(std::size_t index);

  TRect GetClientAreaRect() const override;
  // The shown bars at their edges, then the client window in the room left.
  void LayoutClient() override;

 private:
  TRect Place(bool move) const;
  THarbor own_;
  std::vector<std::unique_ptr<THarbor>> harbors_;
};
