#include "book/tooltip_control.h"

#include <QString>
#include <QToolTip>

#include "platform/text_codec.h"
#include "platform/window/window.h"

TToolTipControl::TToolTipControl() {
  delay_.setSingleShot(true);
  connect(&delay_, &QTimer::timeout, this, [this] { Show(); });
}

TToolTipControl::~TToolTipControl() { Hide(); }

bool TToolTipControl::SameTool(const TToolTipTool& a, const TToolTipTool& b) {
  return a.Window == b.Window && a.Id == b.Id && a.IdIsWindow == b.IdIsWindow;
}

void TToolTipControl::AddTool(const TToolTipTool& tool) {
  for (TToolTipTool& known : tools_)
    if (SameTool(known, tool)) {
      known = tool;
      return;
    }
  tools_.push_back(tool);
}

void TToolTipControl::NewToolRect(const TToolTipTool& tool) {
  for (TToolTipTool& known : tools_)
    if (SameTool(known, tool)) known.Rect = tool.Rect;
}

void TToolTipControl::DelTool(const TToolTipTool& tool) {
  for (std::size_t i = 0; i < tools_.size(); ++i) {
    if (!SameTool(tools_[i], tool)) continue;
    const int index = static_cast<int>(i);
    if (index == current_) {
      Hide();
      current_ = -1;
    } else if (index < current_) {
      --current_;
    }
    tools_.erase(tools_.begin() + index);
    return;
  }
}

void TToolTipControl::Request(TToolTipRequest request, const TToolTipTool& tool) {
  switch (request) {
    case TToolTipRequest::AddTool: AddTool(tool); break;
    case TToolTipRequest::NewToolRect: NewToolRect(tool); break;
    case TToolTipRequest::DelTool: DelTool(tool); break;
  }
}

const TToolTipTool* TToolTipControl::CurrentTool() const {
  return current_ >= 0 ? &tools_[static_cast<std::size_t>(current_)] : nullptr;
}

int TToolTipControl::HitTest(HWND window, const TPoint& point) const {
  for (std::size_t i = 0; i < tools_.size(); ++i) {
    const TToolTipTool& tool = tools_[i];
    if (tool.Window != window) continue;
    if (tool.IdIsWindow || tool.Rect.Contains(point)) return static_cast<int>(i);
  }
  return -1;
}

void TToolTipControl::Activate(bool on) {
  active_ = on;
  if (!on) {
    Hide();
    current_ = -1;
  }
}

void TToolTipControl::RelayEvent(const MSG& msg) {
  if (!active_) return;
  switch (msg.message) {
    case WM_MOUSEMOVE: {
      const int tool = HitTest(msg.hwnd, PointFromLParam(msg.lParam));
      at_ = msg.hwnd;
      point_ = PointFromLParam(msg.lParam);
      if (tool == current_) return;
      Hide();
      current_ = tool;
      suppressed_ = false;
      if (tool >= 0) delay_.start(kInitialDelayMs);
      return;
    }
    case WM_MOUSELEAVE:
      Hide();
      current_ = -1;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      Hide();
      suppressed_ = current_ >= 0;
      return;
    default:
      return;
  }
}

void TToolTipControl::Show() {
  const TToolTipTool* tool = CurrentTool();
  TWindow* window = platform::WindowFromHandle(at_);
  if (!active_ || !tool || suppressed_ || !window || tool->Text.empty()) return;
  TPoint screen = point_;
  window->ClientToScreen(screen);
  // Below the cursor, as the system places it.
  QToolTip::showText(QPoint(screen.x, screen.y + 20), QString::fromStdString(platform::Cp1252ToUtf8(tool->Text)),
                     nullptr, QRect(), kAutoPopMs);
  shown_ = true;
}

void TToolTipControl::Hide() {
  delay_.stop();
  if (shown_) QToolTip::hideText();
  shown_ = false;
}
