#pragma once
// The on-screen message box: a Qt message box with the system's buttons
// (German texts) and icon. TApplication installs it while it lives.

#include "platform/message_box.h"

namespace platform {

class ScreenMessageBoxPresenter : public MessageBoxPresenter {
 public:
  int Present(const MessageBoxRequest& request) override;
};

// The German text of a message-box button.
const char* MessageBoxButtonText(int button);

}  // namespace platform
