#include "platform/window/decorated_frame.h"

#include <QWidget>
#include <algorithm>

#include "platform/window/user.h"

namespace {

bool Shown(const TWindow& bar) {
  const QWidget* widget = bar.Widget();
  return widget && !widget->isHidden();
}

}  // namespace

void THarbor::Insert(TWindow& bar, TAbsLocation location) {
  for (TDocked& d : docked_)
    if (d.Bar == &bar) {
      d.Handle = bar.GetHandle();
      d.Location = location;
      frame_.LayoutClient();
      return;
    }
  docked_.push_back({&bar, bar.GetHandle(), location});
  frame_.LayoutClient();
}

void THarbor::Remove(TWindow& bar) {
  std::erase_if(docked_, [&bar](const TDocked& d) { return d.Bar == &bar; });
}

bool THarbor::Holds(const TWindow& bar) const {
  return std::any_of(docked_.begin(), docked_.end(), [&bar](const TDocked& d) { return d.Bar == &bar; });
}

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const char* title, TWindow* client, bool shrinkToClient,
                                 TModule* module)
    : TFrameWindow(parent, title, client, shrinkToClient, module), own_(*this) {}

void TDecoratedFrame::Insert(TWindow& decoration, TAbsLocation location) { own_.Insert(decoration, location); }

void TDecoratedFrame::Remove(TWindow& decoration) {
  own_.Remove(decoration);
  LayoutClient();
}

THarbor& TDecoratedFrame::Harbor(std::size_t index) {
  while (harbors_.size() <= index) harbors_.push_back(std::make_unique<THarbor>(*this));
  return *harbors_[index];
}

TRect TDecoratedFrame::Place(bool move) const {
  TRect room = GetClientRect();
  auto place = [&](const THarbor& harbor) {
    for (const THarbor::TDocked& d : harbor.docked_) {
      if (!::IsWindow(d.Handle) || d.Bar->GetHandle() != d.Handle || !Shown(*d.Bar)) continue;
      const TRect now = d.Bar->GetWindowRect();
      TRect r;
      switch (d.Location) {
        case TAbsLocation::Top:
          r = TRect(room.left, room.top, room.right, room.top + now.Height());
          room.top = r.bottom;
          break;
        case TAbsLocation::Bottom:
          r = TRect(room.left, room.bottom - now.Height(), room.right, room.bottom);
          room.bottom = r.top;
          break;
        case TAbsLocation::Left:
          r = TRect(room.left, room.top, room.left + now.Width(), room.bottom);
          room.left = r.right;
          break;
        case TAbsLocation::Right:
          r = TRect(room.right - now.Width(), room.top, room.right, room.bottom);
          room.right = r.left;
          break;
      }
      if (move) d.Bar->MoveWindow(r, true);
    }
  };
  place(own_);
  for (const auto& harbor : harbors_) place(*harbor);
  if (room.right < room.left) room.right = room.left;
  if (room.bottom < room.top) room.bottom = room.top;
  return room;
}

TRect TDecoratedFrame::GetClientAreaRect() const { return Place(false); }

void TDecoratedFrame::LayoutClient() {
  if (!GetHandle()) return;
  Place(true);
  TFrameWindow::LayoutClient();
}
