#pragma once
// Gadget windows: a window that tiles small gadgets (buttons, separators,
// text fields) side by side, as the tool palettes and status lines use
// them. Only what the presentation's bars need.

#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"

class TGadgetWindow;

class TGadget {
 public:
  enum TBorderStyle { None, Plain, Raised, Recessed };
  explicit TGadget(int id = 0, TBorderStyle border = None) : BorderStyle(border), id_(id) {}
  virtual ~TGadget() = default;
  int GetId() const { return id_; }
  TGadgetWindow* GetGadgetWindow() const { return window_; }
  virtual void Paint(TDC& /*dc*/) {}
  virtual void MouseMove(UINT /*keys*/, const TPoint& /*point*/) {}
  // The width the gadget asks for in a tiled row.
  virtual int DesiredWidth() const { return Bounds.Width(); }

  TRect Bounds;
  TBorderStyle BorderStyle;
  bool WideAsPossible = false;
  bool ShrinkWrapWidth = false;
  bool ShrinkWrapHeight = false;

 private:
  friend class TGadgetWindow;
  int id_;
  TGadgetWindow* window_ = nullptr;
};

class TSeparatorGadget : public TGadget {
 public:
  explicit TSeparatorGadget(int size = 6) : TGadget(0) { Bounds = TRect(0, 0, size, size); }
};

class TTextGadget : public TGadget {
 public:
  explicit TTextGadget(int id = 0, TBorderStyle border = Recessed, int numChars = 10)
      : TGadget(id, border), numChars_(numChars) {}
  const std::string& GetText() const { return text_; }
  void SetText(const char* text);
  void Paint(TDC& dc) override;
  int DesiredWidth() const override;

 private:
  std::string text_;
  int numChars_;
};

class TGadgetWindow : public TWindow {
 public:
  enum TTileDirection { Horizontal, Vertical };
  explicit TGadgetWindow(TWindow* parent = nullptr, TTileDirection direction = Horizontal, TModule* module = nullptr);
  // The window owns the gadget.
  void Insert(TGadget* gadget);
  // Gives the gadget back to the caller; none when it is not there.
  TGadget* Remove(TGadget* gadget);
  std::size_t GadgetCount() const { return gadgets_.size(); }
  TGadget* GadgetAt(std::size_t i) const { return i < gadgets_.size() ? gadgets_[i].get() : nullptr; }
  TGadget* GadgetWithId(int id) const;
  // Places the gadgets side by side.
  virtual void LayoutSession();

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  // The mouse move of the gadget window: to the gadget under the point.
  void EvMouseMove(UINT keys, const TPoint& point);

  DECLARE_RESPONSE_TABLE(TGadgetWindow);

 protected:
  TTileDirection direction_;
  std::vector<std::unique_ptr<TGadget>> gadgets_;
};

class TControlBar : public TGadgetWindow {
 public:
  using TGadgetWindow::TGadgetWindow;
};

class TDockableControlBar : public TControlBar {
 public:
  using TControlBar::TControlBar;
};

// A status line: a message text field (id 30000) that takes the room left.
class TStatusBar : public TGadgetWindow {
 public:
  static constexpr int kMessageGadgetId = 30000;
  explicit TStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle border = TGadget::Recessed,
                      TModule* module = nullptr);
  TTextGadget* MessageGadget() const;
};
