#pragma once
// A media file played through Qt Multimedia: video, wave sound, MIDI and
// whatever else GStreamer plays. Without a window of the caller's the
// picture goes to a hidden window of the device's own.

#include <QRect>
#include <memory>
#include <string>

#include "platform/mci/mci_device.h"

class QWidget;

namespace platform {
class TPlayback;
}

namespace platform::mci {

class TFileDevice : public TDevice {
 public:
  TFileDevice();
  ~TFileDevice() override;

  // The element of the open command (a Windows or Linux path).
  MCIERROR Open(const std::string& element);
  MCIERROR Run(const TCommand& command, std::string& reply) override;

 private:
  MCIERROR Play(const TCommand& command);
  MCIERROR Status(const TCommand& command, std::string& reply);
  MCIERROR Set(const TCommand& command);
  MCIERROR Window(const TCommand& command);
  MCIERROR Put(const TCommand& command);
  MCIERROR Where(const TCommand& command, std::string& reply);
  MCIERROR Update(const TCommand& command);
  // Stops a play (its notification is aborted) and keeps the position.
  void Halt();
  // Moves the player to another window, keeping where it stands.
  MCIERROR MoveTo(QWidget* host, HWND window);
  double FramesPerSecond() const;
  long long ToMs(long long units) const;
  long long FromMs(long long ms) const;
  // A position in the time format; false when it is not a number.
  bool Units(const std::string& text, long long& ms) const;

  std::unique_ptr<QWidget> ownHost_;
  QWidget* host_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<TPlayback> playback_;
  std::string path_;  // Linux path
  bool playing_ = false;
  bool paused_ = false;
  bool audio_ = true;
  long long endMs_ = -1;
  QRect destination_;  // empty: the whole window
  double aviRate_ = 0.0;
};

}  // namespace platform::mci
