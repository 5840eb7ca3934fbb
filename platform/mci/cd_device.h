#pragma once
// The system's CD drive ("/dev/cdrom", else "/dev/sr0"), playing audio
// tracks through the drive itself. Without a drive or a disc it is not
// ready: its mode is "not ready" and play fails.

#include <QTimer>
#include <memory>
#include <string>

#include "platform/mci/mci_device.h"

namespace platform::mci {

class TCdDevice : public TDevice {
 public:
  TCdDevice();
  ~TCdDevice() override;
  MCIERROR Run(const TCommand& command, std::string& reply) override;

 private:
  // The drive, opened anew for each command (a disc may change); -1 without.
  int OpenDrive() const;
  bool DiscReady(int fd) const;
  // Frames (1/75 s) of a track's start; the lead-out for track count + 1.
  bool TrackStart(int fd, int track, long& frames) const;
  int TrackCount(int fd) const;
  MCIERROR Play(const TCommand& command);
  MCIERROR Status(const TCommand& command, std::string& reply);
  // A position in the time format as frames of the disc.
  bool Position(int fd, const std::string& text, long& frames) const;
  std::string Format(int fd, long frames) const;
  void Poll();

  std::unique_ptr<QTimer> poll_;
  bool playing_ = false;
  bool paused_ = false;
};

}  // namespace platform::mci
