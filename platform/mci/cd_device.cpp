#include "platform/mci/cd_device.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace platform::mci {

namespace {

constexpr int kFramesPerSecond = 75;
constexpr int kPollMs = 250;

long MsfFrames(int m, int s, int f) { return (static_cast<long>(m) * 60 + s) * kFramesPerSecond + f; }

std::string TwoDigits(long v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02ld", v);
  return b;
}

std::string Msf(long frames) {
  return TwoDigits(frames / (60 * kFramesPerSecond)) + ":" + TwoDigits(frames / kFramesPerSecond % 60) + ":" +
         TwoDigits(frames % kFramesPerSecond);
}

struct TDrive {
  explicit TDrive(int f) : fd(f) {}
  ~TDrive() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

}  // namespace

TCdDevice::TCdDevice() : poll_(std::make_unique<QTimer>()) {
  TimeFormat = "msf";
  poll_->setInterval(kPollMs);
  QObject::connect(poll_.get(), &QTimer::timeout, [this] { Poll(); });
}

TCdDevice::~TCdDevice() {
  poll_->stop();
  if (playing_) {
    TDrive d(OpenDrive());
    if (d.fd >= 0) ::ioctl(d.fd, CDROMSTOP);
  }
}

int TCdDevice::OpenDrive() const {
  for (const char* name : {"/dev/cdrom", "/dev/sr0"}) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK);
    if (fd >= 0) return fd;
  }
  return -1;
}

bool TCdDevice::DiscReady(int fd) const { return fd >= 0 && ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK; }

int TCdDevice::TrackCount(int fd) const {
  cdrom_tochdr header{};
  if (!DiscReady(fd) || ::ioctl(fd, CDROMREADTOCHDR, &header) != 0) return 0;
  return header.cdth_trk1;
}

bool TCdDevice::TrackStart(int fd, int track, long& frames) const {
  cdrom_tocentry entry{};
  entry.cdte_track = track > TrackCount(fd) ? CDROM_LEADOUT : static_cast<unsigned char>(track);
  entry.cdte_format = CDROM_MSF;
  if (::ioctl(fd, CDROMREADTOCENTRY, &entry) != 0) return false;
  frames = MsfFrames(entry.cdte_addr.msf.minute, entry.cdte_addr.msf.second, entry.cdte_addr.msf.frame);
  return true;
}

bool TCdDevice::Position(int fd, const std::string& text, long& frames) const {
  int p[4] = {0, 0, 0, 0};
  int n = 0;
  for (char ch : text) {
    if (ch == ':') {
      if (++n > 3) return false;
    } else if (ch >= '0' && ch <= '9') {
      p[n] = p[n] * 10 + (ch - '0');
    } else {
      return false;
    }
  }
  if (TimeFormat == "tmsf") {
    long start = 0;
    if (!TrackStart(fd, p[0], start)) return false;
    frames = start + MsfFrames(p[1], p[2], p[3]);
  } else if (TimeFormat == "msf") {
    frames = MsfFrames(p[0], p[1], p[2]);
  } else {
    frames = (static_cast<long>(p[0]) * kFramesPerSecond) / 1000;
  }
  return true;
}

std::string TCdDevice::Format(int fd, long frames) const {
  if (TimeFormat == "milliseconds") return std::to_string(frames * 1000 / kFramesPerSecond);
  if (TimeFormat == "msf") return Msf(frames);
  const int count = TrackCount(fd);
  int track = 1;
  long start = 0;
  for (int t = 1; t <= count; ++t) {
    long s = 0;
    if (TrackStart(fd, t, s) && s <= frames) track = t, start = s;
  }
  return TwoDigits(track) + ":" + Msf(frames - start);
}

MCIERROR TCdDevice::Run(const TCommand& c, std::string& reply) {
  const std::string& verb = c.Word(0);
  if (verb == "status") return Status(c, reply);
  if (verb == "set" && c.Is(1, {"time", "format"}))
    return SetTimeFormat(c.Word(3), {"milliseconds", "msf", "tmsf"});
  TDrive d(OpenDrive());
  if (verb == "set" && c.Is(1, {"door"})) {
    if (d.fd < 0) return MCIERR_DEVICE_NOT_READY;
    const bool open = c.Word(2) == "open";
    if (!open && c.Word(2) != "closed") return MCIERR_UNRECOGNIZED_KEYWORD;
    playing_ = paused_ = false;
    Notify(MCI_NOTIFY_ABORTED);
    return ::ioctl(d.fd, open ? CDROMEJECT : CDROMCLOSETRAY) == 0 ? 0 : MCIERR_HARDWARE;
  }
  if (verb == "set") return MCIERR_UNRECOGNIZED_KEYWORD;
  if (verb == "play") return Play(c);
  if (!DiscReady(d.fd)) return MCIERR_DEVICE_NOT_READY;
  if (verb == "stop" || verb == "seek") {
    ::ioctl(d.fd, CDROMSTOP);
    playing_ = paused_ = false;
    poll_->stop();
    Notify(MCI_NOTIFY_ABORTED);
    return 0;
  }
  if (verb == "pause") {
    if (playing_) ::ioctl(d.fd, CDROMPAUSE);
    paused_ = playing_;
    playing_ = false;
    Notify(MCI_NOTIFY_ABORTED);
    return 0;
  }
  if (verb == "resume") {
    if (paused_ && ::ioctl(d.fd, CDROMRESUME) == 0) playing_ = true, paused_ = false;
    return 0;
  }
  return MCIERR_UNSUPPORTED_FUNCTION;
}

MCIERROR TCdDevice::Play(const TCommand& c) {
  TDrive d(OpenDrive());
  if (!DiscReady(d.fd)) return MCIERR_DEVICE_NOT_READY;
  const int count = TrackCount(d.fd);
  long from = -1, to = -1;
  if (!TrackStart(d.fd, count + 1, to)) return MCIERR_HARDWARE;
  for (std::size_t i = 1; i + 1 < c.Words.size(); i += 2) {
    long& target = c.Word(i) == "from" ? from : to;
    if (c.Word(i) != "from" && c.Word(i) != "to") return MCIERR_UNRECOGNIZED_KEYWORD;
    if (!Position(d.fd, c.Word(i + 1), target)) return MCIERR_OUTOFRANGE;
  }
  if (from < 0) {
    cdrom_subchnl sub{};
    sub.cdsc_format = CDROM_MSF;
    from = ::ioctl(d.fd, CDROMSUBCHNL, &sub) == 0
               ? MsfFrames(sub.cdsc_absaddr.msf.minute, sub.cdsc_absaddr.msf.second, sub.cdsc_absaddr.msf.frame)
               : 0;
  }
  cdrom_msf msf{};
  msf.cdmsf_min0 = static_cast<unsigned char>(from / (60 * kFramesPerSecond));
  msf.cdmsf_sec0 = static_cast<unsigned char>(from / kFramesPerSecond % 60);
  msf.cdmsf_frame0 = static_cast<unsigned char>(from % kFramesPerSecond);
  const long last = to - 1;
  msf.cdmsf_min1 = static_cast<unsigned char>(last / (60 * kFramesPerSecond));
  msf.cdmsf_sec1 = static_cast<unsigned char>(last / kFramesPerSecond % 60);
  msf.cdmsf_frame1 = static_cast<unsigned char>(last % kFramesPerSecond);
  if (::ioctl(d.fd, CDROMPLAYMSF, &msf) != 0) return MCIERR_HARDWARE;
  if (c.Notify)
    ExpectNotify(c.Callback);
  else
    Notify(MCI_NOTIFY_SUPERSEDED);
  playing_ = true;
  paused_ = false;
  poll_->start();
  return 0;
}

void TCdDevice::Poll() {
  TDrive d(OpenDrive());
  cdrom_subchnl sub{};
  sub.cdsc_format = CDROM_MSF;
  if (d.fd < 0 || ::ioctl(d.fd, CDROMSUBCHNL, &sub) != 0) {
    poll_->stop();
    playing_ = false;
    Notify(MCI_NOTIFY_FAILURE);
    return;
  }
  if (sub.cdsc_audiostatus == CDROM_AUDIO_PLAY || sub.cdsc_audiostatus == CDROM_AUDIO_PAUSED) return;
  poll_->stop();
  playing_ = false;
  Notify(sub.cdsc_audiostatus == CDROM_AUDIO_ERROR ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL);
}

MCIERROR TCdDevice::Status(const TCommand& c, std::string& reply) {
  TDrive d(OpenDrive());
  const bool ready = DiscReady(d.fd);
  if (c.Is(1, {"mode"})) {
    if (d.fd >= 0 && ::ioctl(d.fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_TRAY_OPEN)
      reply = "open";
    else
      reply = !ready ? "not ready" : playing_ ? "playing" : paused_ ? "paused" : "stopped";
    return 0;
  }
  if (c.Is(1, {"media", "present"})) {
    reply = ready ? "true" : "false";
    return 0;
  }
  if (c.Is(1, {"ready"})) {
    reply = ready ? "true" : "false";
    return 0;
  }
  if (c.Is(1, {"time", "format"})) {
    reply = TimeFormat;
    return 0;
  }
  if (!ready) return MCIERR_DEVICE_NOT_READY;
  if (c.Is(1, {"number", "of", "tracks"})) {
    reply = std::to_string(TrackCount(d.fd));
    return 0;
  }
  if (c.Is(1, {"length", "track"})) {
    long long track = 0;
    long start = 0, next = 0;
    if (!ParseNumber(c.Word(3), track)) return MCIERR_BAD_INTEGER;
    if (track < 1 || track > TrackCount(d.fd) || !TrackStart(d.fd, static_cast<int>(track), start) ||
        !TrackStart(d.fd, static_cast<int>(track) + 1, next))
      return MCIERR_OUTOFRANGE;
    reply = TimeFormat == "milliseconds" ? std::to_string((next - start) * 1000 / kFramesPerSecond)
                                         : Msf(next - start);
    return 0;
  }
  if (c.Is(1, {"length"})) {
    long start = 0, end = 0;
    if (!TrackStart(d.fd, 1, start) || !TrackStart(d.fd, TrackCount(d.fd) + 1, end)) return MCIERR_HARDWARE;
    reply = TimeFormat == "milliseconds" ? std::to_string((end - start) * 1000 / kFramesPerSecond) : Msf(end - start);
    return 0;
  }
  if (c.Is(1, {"position"})) {
    cdrom_subchnl sub{};
    sub.cdsc_format = CDROM_MSF;
    long frames = 0;
    if (::ioctl(d.fd, CDROMSUBCHNL, &sub) == 0)
      frames = MsfFrames(sub.cdsc_absaddr.msf.minute, sub.cdsc_absaddr.msf.second, sub.cdsc_absaddr.msf.frame);
    reply = Format(d.fd, frames);
    return 0;
  }
  return MCIERR_UNRECOGNIZED_KEYWORD;
}

}  // namespace platform::mci
