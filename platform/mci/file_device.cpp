#include "platform/mci/file_device.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/paths.h"
#include "platform/showpane/playback.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace platform::mci {

namespace {

// A video that states no rate counts as this.
constexpr double kDefaultFrameRate = 25.0;

std::vector<unsigned char> ReadHead(const std::string& path, std::size_t size) {
  std::vector<unsigned char> bytes(size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  return bytes;
}

unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned long Le32(const unsigned char* p) { return Le16(p) | (static_cast<unsigned long>(Le16(p + 2)) << 16); }

// The wave format's channels, sample rate and bits per sample; false
// without a "fmt " chunk.
bool WaveFormat(const std::string& path, unsigned& channels, unsigned long& rate, unsigned& bits) {
  const std::vector<unsigned char> b = ReadHead(path, 4096);
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") return false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const unsigned long size = Le32(&b[at + 4]);
    if (std::string(b.begin() + at, b.begin() + at + 4) == "fmt " && at + 8 + 16 <= b.size()) {
      channels = Le16(&b[at + 10]);
      rate = Le32(&b[at + 12]);
      bits = Le16(&b[at + 22]);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

// "PPQN" or the SMPTE rate of a MIDI file's division; the tempo in beats
// a minute from its first tempo event (120 without one).
bool MidiTiming(const std::string& path, std::string& division, long& tempo) {
  const std::vector<unsigned char> b = ReadHead(path, 1 << 16);
  if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") return false;
  const unsigned d = (b[12] << 8) | b[13];
  if (d & 0x8000) {
    const int fps = -static_cast<signed char>(d >> 8);
    division = fps == 29 ? "smpte 30 drop" : "smpte " + std::to_string(fps);
  } else {
    division = "PPQN";
  }
  tempo = 120;
  for (std::size_t i = 14; i + 6 <= b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0x51 && b[i + 2] == 0x03) {
      const unsigned long us = (b[i + 3] << 16) | (b[i + 4] << 8) | b[i + 5];
      if (us) tempo = static_cast<long>(std::lround(60000000.0 / static_cast<double>(us)));
      break;
    }
  return true;
}

// Pictures a second from an AVI file's main header; 0 for another file.
double AviFrameRate(const std::string& path) {
  const std::vector<unsigned char> b = ReadHead(path, 256);
  if (b.size() < 36 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "AVI ")
    return 0.0;
  for (std::size_t i = 12; i + 12 <= b.size(); ++i)
    if (std::string(b.begin() + i, b.begin() + i + 4) == "avih") {
      const unsigned long us = Le32(&b[i + 8]);
      return us ? 1000000.0 / static_cast<double>(us) : 0.0;
    }
  return 0.0;
}

std::string Rect4(const QRect& r) {
  return std::to_string(r.x()) + " " + std::to_string(r.y()) + " " + std::to_string(r.width()) + " " +
         std::to_string(r.height());
}

}  // namespace

TFileDevice::TFileDevice() : ownHost_(std::make_unique<QWidget>()) {
  ownHost_->setAttribute(Qt::WA_DontShowOnScreen);
  ownHost_->resize(320, 240);
  host_ = ownHost_.get();
}

TFileDevice::~TFileDevice() {
  if (playback_) playback_->OnEnd = nullptr;
  playback_.reset();
}

MCIERROR TFileDevice::Open(const std::string& element) {
  std::string path = element;
  if (!path.empty() && path[0] != '/') path = platform::ToLinuxPath(element);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return MCIERR_FILE_NOT_FOUND;
  path_ = path;
  aviRate_ = AviFrameRate(path_);
  playback_ = std::make_unique<TPlayback>(host_);
  if (!playback_->Open(path_)) {
    playback_.reset();
    return MCIERR_CANNOT_LOAD_DRIVER;
  }
  playback_->OnEnd = [this] {
    playing_ = paused_ = false;
    Notify(MCI_NOTIFY_SUCCESSFUL);
  };
  return 0;
}

double TFileDevice::FramesPerSecond() const {
  double rate = playback_ ? playback_->FrameRate() : 0.0;
  if (rate <= 0.0) rate = aviRate_;
  return rate > 0.0 ? rate : kDefaultFrameRate;
}

long long TFileDevice::ToMs(long long units) const {
  if (TimeFormat == "frames") return std::llround(static_cast<double>(units) * 1000.0 / FramesPerSecond());
  return units;
}

long long TFileDevice::FromMs(long long ms) const {
  if (TimeFormat == "frames") return static_cast<long long>(static_cast<double>(ms) * FramesPerSecond() / 1000.0);
  return ms;
}

bool TFileDevice::Units(const std::string& text, long long& ms) const {
  long long v = 0;
  if (!ParseNumber(text, v) || v < 0) return false;
  ms = ToMs(v);
  return true;
}

void TFileDevice::Halt() {
  if (playing_ || paused_) playback_->Pause();
  playing_ = paused_ = false;
  Notify(MCI_NOTIFY_ABORTED);
}

MCIERROR TFileDevice::Run(const TCommand& c, std::string& reply) {
  const std::string& verb = c.Word(0);
  if (verb == "play") return Play(c);
  if (verb == "stop") {
    Halt();
    return 0;
  }
  if (verb == "pause") {
    const bool was = playing_;
    Halt();
    paused_ = was;
    return 0;
  }
  if (verb == "resume") {
    if (!paused_) return 0;
    paused_ = false;
    playing_ = true;
    playback_->Play(endMs_);
    return 0;
  }
  if (verb == "seek") {
    if (!c.Is(1, {"to"})) return MCIERR_MISSING_PARAMETER;
    long long ms = 0;
    if (c.Word(2) == "start") {
      ms = 0;
    } else if (c.Word(2) == "end") {
      ms = playback_->Duration();
    } else if (!Units(c.Word(2), ms)) {
      return MCIERR_BAD_INTEGER;
    }
    if (ms > playback_->Duration() && playback_->Duration() > 0) return MCIERR_OUTOFRANGE;
    Halt();
    playback_->SetPosition(ms);
    return 0;
  }
  if (verb == "step") {
    long long frames = 1;
    if (c.Is(1, {"by"}) && !ParseNumber(c.Word(2), frames)) return MCIERR_BAD_INTEGER;
    if (c.Is(3, {"reverse"}) || c.Is(1, {"reverse"})) frames = -frames;
    Halt();
    const long long step = std::llround(static_cast<double>(frames) * 1000.0 / FramesPerSecond());
    playback_->SetPosition(std::max(0LL, playback_->Position() + step));
    return 0;
  }
  if (verb == "status") return Status(c, reply);
  if (verb == "set") return Set(c);
  if (verb == "window") return Window(c);
  if (verb == "put") return Put(c);
  if (verb == "where") return Where(c, reply);
  if (verb == "update") return Update(c);
  return MCIERR_UNRECOGNIZED_COMMAND;
}

MCIERROR TFileDevice::Play(const TCommand& c) {
  long long from = -1, to = -1;
  for (std::size_t i = 1; i < c.Words.size(); ++i) {
    if (c.Word(i) == "from" && i + 1 < c.Words.size()) {
      if (!Units(c.Word(++i), from)) return MCIERR_BAD_INTEGER;
    } else if (c.Word(i) == "to" && i + 1 < c.Words.size()) {
      if (!Units(c.Word(++i), to)) return MCIERR_BAD_INTEGER;
    } else if (c.Word(i) != "fullscreen" && c.Word(i) != "window") {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  const long long length = playback_->Duration();
  if ((from > length && length > 0) || (to >= 0 && to < from)) return MCIERR_OUTOFRANGE;
  if (c.Notify)
    ExpectNotify(c.Callback);
  else
    Notify(MCI_NOTIFY_SUPERSEDED);
  if (from >= 0) playback_->SetPosition(from);
  endMs_ = to;
  paused_ = false;
  playing_ = true;
  playback_->Play(to);
  return 0;
}

MCIERROR TFileDevice::Status(const TCommand& c, std::string& reply) {
  const std::string& item = c.Word(1);
  if (item == "mode") {
    reply = playing_ ? "playing" : paused_ ? "paused" : "stopped";
  } else if (item == "position") {
    reply = std::to_string(FromMs(playback_->Position()));
  } else if (item == "length") {
    reply = std::to_string(FromMs(playback_->Duration()));
  } else if (c.Is(1, {"start", "position"})) {
    reply = "0";
  } else if (c.Is(1, {"time", "format"})) {
    reply = TimeFormat;
  } else if (item == "ready" || c.Is(1, {"media", "present"})) {
    reply = "true";
  } else if (c.Is(1, {"window", "handle"})) {
    if (!window_) return MCIERR_NO_WINDOW;
    reply = std::to_string(reinterpret_cast<std::uintptr_t>(window_));
  } else if (item == "channels" || item == "bitspersample" || item == "samplespersec") {
    unsigned channels = 0, bits = 0;
    unsigned long rate = 0;
    if (!WaveFormat(path_, channels, rate, bits)) return MCIERR_UNSUPPORTED_FUNCTION;
    reply = item == "channels" ? std::to_string(channels) : item == "bitspersample" ? std::to_string(bits)
                                                                                   : std::to_string(rate);
  } else if (c.Is(1, {"division", "type"}) || item == "tempo") {
    std::string division;
    long tempo = 0;
    if (!MidiTiming(path_, division, tempo)) return MCIERR_UNSUPPORTED_FUNCTION;
    reply = item == "tempo" ? std::to_string(tempo) : division;
  } else if (c.Is(1, {"frame", "rate"})) {
    reply = std::to_string(std::lround(FramesPerSecond() * 1000.0));
  } else {
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  return 0;
}

MCIERROR TFileDevice::Set(const TCommand& c) {
  if (c.Is(1, {"time", "format"})) return SetTimeFormat(c.Word(3), {"milliseconds", "frames"});
  if (c.Is(1, {"audio"})) {
    const std::string& state = c.Word(c.Words.size() - 1);
    if (state != "on" && state != "off") return MCIERR_MISSING_PARAMETER;
    audio_ = state == "on";
    playback_->SetVolume(audio_ ? 1.0 : 0.0);
    return 0;
  }
  if (c.Is(1, {"video"})) {
    playback_->ShowPicture(c.Word(2) != "off");
    return 0;
  }
  if (c.Is(1, {"door"})) return MCIERR_UNSUPPORTED_FUNCTION;
  return MCIERR_UNRECOGNIZED_KEYWORD;
}

MCIERROR TFileDevice::MoveTo(QWidget* host, HWND window) {
  if (host == host_) {
    window_ = window;
    return 0;
  }
  const long long at = playback_->Position();
  const bool wasPlaying = playing_;
  auto moved = std::make_unique<TPlayback>(host);
  if (!moved->Open(path_)) return MCIERR_CANNOT_LOAD_DRIVER;
  playback_->OnEnd = nullptr;
  playback_ = std::move(moved);
  playback_->OnEnd = [this] {
    playing_ = paused_ = false;
    Notify(MCI_NOTIFY_SUCCESSFUL);
  };
  host_ = host;
  window_ = window;
  playback_->SetVolume(audio_ ? 1.0 : 0.0);
  if (!destination_.isEmpty()) playback_->SetPictureRect(destination_);
  playback_->SetPosition(at);
  if (wasPlaying) playback_->Play(endMs_);
  return 0;
}

MCIERROR TFileDevice::Window(const TCommand& c) {
  if (c.Is(1, {"handle"})) {
    if (c.Word(2) == "default") return MoveTo(ownHost_.get(), nullptr);
    long long value = 0;
    if (!ParseNumber(c.Word(2), value)) return MCIERR_BAD_INTEGER;
    const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
    TWindow* target = ::IsWindow(window) ? WindowFromHandle(window) : nullptr;
    if (!target || !target->ClientWidget()) return MCIERR_NO_WINDOW;
    return MoveTo(target->ClientWidget(), window);
  }
  if (c.Is(1, {"state"})) {
    const std::string& state = c.Word(2);
    if (state == "hide" || state == "minimize") {
      playback_->ShowPicture(false);
    } else if (state == "show" || state == "restore" || state == "maximized" || state == "normal") {
      playback_->ShowPicture(true);
    } else if (state != "deactivate" && state != "activate" && state != "no") {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    return 0;
  }
  if (c.Is(1, {"text"})) return 0;
  return MCIERR_UNRECOGNIZED_KEYWORD;
}

MCIERROR TFileDevice::Put(const TCommand& c) {
  std::size_t at = 2;
  const std::string& which = c.Word(1);
  if (which != "source" && which != "destination" && which != "window" && which != "frame" && which != "video")
    return MCIERR_UNRECOGNIZED_KEYWORD;
  if (c.Words.size() == 2) {
    if (which == "destination") {
      destination_ = QRect();
      playback_->SetPictureRect(QRect(0, 0, host_->width(), host_->height()));
    }
    return 0;
  }
  if (!c.Is(2, {"at"})) return MCIERR_MISSING_PARAMETER;
  at = 3;
  long long v[4];
  for (int i = 0; i < 4; ++i)
    if (!ParseNumber(c.Word(at + i), v[i])) return MCIERR_BAD_INTEGER;
  const QRect rect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
  if (which == "destination") {
    destination_ = rect;
    playback_->SetPictureRect(rect);
  } else if (which == "window" && host_ == ownHost_.get()) {
    ownHost_->setGeometry(rect);
    playback_->Fit();
  }
  return 0;
}

MCIERROR TFileDevice::Where(const TCommand& c, std::string& reply) {
  const std::string& which = c.Word(1);
  if (which == "source") {
    const QSize size = playback_->VideoSize();
    if (!playback_->HasVideo()) return MCIERR_UNSUPPORTED_FUNCTION;
    reply = Rect4(QRect(QPoint(0, 0), size));
  } else if (which == "destination") {
    reply = Rect4(destination_.isEmpty() ? QRect(0, 0, host_->width(), host_->height()) : destination_);
  } else if (which == "window") {
    reply = Rect4(host_->geometry());
  } else {
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  return 0;
}

MCIERROR TFileDevice::Update(const TCommand& c) {
  if (!c.Is(1, {"paint", "hdc"}) && !c.Is(1, {"hdc"})) return MCIERR_MISSING_PARAMETER;
  long long value = 0;
  if (!ParseNumber(c.Word(c.Is(1, {"hdc"}) ? 2 : 3), value) || value == 0) return MCIERR_BAD_INTEGER;
  const QImage frame = playback_->CurrentFrame();
  if (frame.isNull()) return 0;
  auto* dc = reinterpret_cast<TDC*>(static_cast<std::uintptr_t>(value));
  const QRect target = destination_.isEmpty() ? QRect(0, 0, host_->width(), host_->height()) : destination_;
  dc->Painter().drawImage(target, frame);
  return 0;
}

}  // namespace platform::mci
