#pragma once
// What the player and media window tests share: short clips made once by
// ffmpeg and sox (in parallel), a window that records what reaches it, and
// waiting on the event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/window/user.h"
#include "platform/window/window.h"

namespace mediatest {

namespace fs = std::filesystem;

// Clips: 1.2 s each. The pictures are 64 x 48 of one colour.
struct Clips {
  fs::path folder;
  fs::path wav, mp3, redMp4, greenAvi, blueMov;

  static const Clips& Get() {
    static const Clips clips = Make();
    return clips;
  }

 private:
  // Made once per test program into its home folder: CTest runs every case
  // in a process of its own, several at a time, so a new set is made aside
  // and renamed into place; whoever comes second takes the first one's set.
  static Clips Make() {
    const fs::path done = fs::path(ZAV_TEST_HOME) / "clips";
    if (!fs::exists(done / "fertig")) {
      const fs::path mine = fs::path(ZAV_TEST_HOME) / ("clips." + std::to_string(::getpid()));
      fs::create_directories(mine);
      std::error_code ec;
      if (!MakeInto(mine)) {
        fs::remove_all(mine, ec);
        return At(mine);  // the tests then fail on the missing clips
      }
      std::ofstream(mine / "fertig") << "1";
      fs::rename(mine, done, ec);
      if (ec) fs::remove_all(mine, ec);
    }
    return At(done);
  }

  static Clips At(const fs::path& folder) {
    Clips c;
    c.folder = folder;
    c.wav = c.folder / "ton.wav";
    c.mp3 = c.folder / "ton.mp3";
    c.redMp4 = c.folder / "rot.mp4";
    c.greenAvi = c.folder / "gruen.avi";
    c.blueMov = c.folder / "blau.mov";
    return c;
  }

  static bool MakeInto(const fs::path& folder) {
    const Clips c = At(folder);
    const std::string q = " -hide_banner -loglevel error -y ";
    auto video = [&](const char* colour, const char* codec, const fs::path& out) {
      return "ffmpeg" + q + "-f lavfi -i color=" + colour + ":s=64x48:r=10:d=1.2 -f lavfi -i sine=f=440:d=1.2 " +
             codec + " -shortest '" + out.string() + "'";
    };
    const std::vector<std::string> commands = {
        "sox -n -r 22050 -c 1 '" + c.wav.string() + "' synth 1.2 sine 440",
        "ffmpeg" + q + "-f lavfi -i sine=f=440:d=1.2 -c:a libmp3lame '" + c.mp3.string() + "'",
        video("red", "-c:v libx264 -pix_fmt yuv420p -c:a aac", c.redMp4),
        video("green", "-c:v mjpeg -q:v 2 -c:a pcm_s16le", c.greenAvi),
        video("blue", "-c:v mjpeg -q:v 2 -c:a pcm_s16le", c.blueMov),
    };
    std::vector<std::future<int>> runs;
    for (const std::string& cmd : commands)
      runs.push_back(std::async(std::launch::async, [cmd] { return std::system(cmd.c_str()); }));
    bool ok = true;
    for (auto& r : runs) ok = r.get() == 0 && ok;
    return ok;
  }
};

// Lets Qt and the window layer work until the condition holds or the time
// is up; whether it holds.
inline bool WaitFor(const std::function<bool()>& done, int maxMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > maxMs) return false;
    platform::ProcessPendingMessages(10);
  }
  return true;
}

inline void Spin(int ms) {
  WaitFor([] { return false; }, ms);
}

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A top window that records the messages it is given.
class Target : public TWindow {
 public:
  explicit Target(bool visible = true) : TWindow(nullptr) {
    Attr.Style = WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0);
    Attr.W = 320;
    Attr.H = 240;
    Create();
  }
  std::vector<Seen> seen;
  std::vector<Seen> Of(UINT msg) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.msg == msg) out.push_back(s);
    return out;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == 1037 || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_KEYDOWN ||
        msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN)
      seen.push_back({msg, wParam, lParam});
    return TWindow::WindowProc(msg, wParam, lParam);
  }
};

}  // namespace mediatest
