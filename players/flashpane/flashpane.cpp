// The Flash movie window: a child window that plays one SWF movie with the
// web build of the Flash emulator Ruffle (in "ruffle/" next to the program)
// inside a web view. The page, the emulator and the movie reach the view
// through a URL scheme of ours: the engine refuses WebAssembly from file
// addresses, and only the movie the window was given is served. The frame
// count and the background come from the movie's own header; the current
// frame follows the frame rate while the movie plays. Where the emulator
// cannot play a movie the window shows the movie's background and says so
// on the standard error. Plain C exports; no exception leaves the library.

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <zlib.h>

#include "platform/gdi/objects.h"
#include "platform/geometry.h"
#include "platform/paths.h"
#include "platform/window/user.h"
#include "platform/window/window.h"
#include "players/webpane/web_engine_setup.h"

#define ZAV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kPollMs = 100;
// The emulator compiles itself on first use; a movie not playing by then
// counts as one it cannot play.
constexpr int kLoadLimitMs = 20000;
constexpr COLORREF kFlashWhite = RGB(255, 255, 255);
constexpr const char* kHost = "movie";

struct TLibraryStart {
  TLibraryStart() { webhost::PrepareWebEngine("flashpane"); }
} libraryStart;

// --- the movie's header ---------------------------------------------------------

struct TSwfInfo {
  bool Ok = false;
  int Frames = 0;
  double Rate = 12.0;
  bool HasBackground = false;
  COLORREF Background = kFlashWhite;
};

std::uint16_t Le16(const QByteArray& b, int at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// The header and the tags of the first frame, up to its background colour.
TSwfInfo ParseSwf(const QByteArray& file) {
  TSwfInfo info;
  if (file.size() < 8) return info;
  const QByteArray signature = file.left(3);
  QByteArray body;
  if (signature == "FWS") {
    body = file.mid(8);
  } else if (signature == "CWS") {
    // As much as unpacks: a movie cut short still tells its header.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return info;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.constData() + 8));
    z.avail_in = static_cast<uInt>(file.size() - 8);
    char chunk[4096];
    int result = Z_OK;
    while (result == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(chunk);
      z.avail_out = sizeof chunk;
      result = inflate(&z, Z_NO_FLUSH);
      body.append(chunk, static_cast<int>(sizeof chunk - z.avail_out));
      if (result == Z_BUF_ERROR || (z.avail_in == 0 && result == Z_OK && z.avail_out != 0)) break;
    }
    inflateEnd(&z);
  } else {
    return info;
  }
  if (body.isEmpty()) return info;
  const int bits = static_cast<std::uint8_t>(body[0]) >> 3;
  int at = (5 + 4 * bits + 7) / 8;
  if (body.size() < at + 4) return info;
  info.Rate = static_cast<std::uint8_t>(body[at + 1]) + static_cast<std::uint8_t>(body[at]) / 256.0;
  info.Frames = Le16(body, at + 2);
  info.Ok = true;
  at += 4;
  while (at + 2 <= body.size()) {
    const std::uint16_t head = Le16(body, at);
    at += 2;
    const int code = head >> 6;
    long long length = head & 0x3F;
    if (length == 0x3F) {
      if (at + 4 > body.size()) break;
      length = Le16(body, at) | (static_cast<long long>(Le16(body, at + 2)) << 16);
      at += 4;
    }
    if (code == 0 || code == 1) break;  // the end, or the first frame shown
    if (code == 9 && length >= 3 && at + 3 <= body.size()) {
      info.HasBackground = true;
      info.Background = RGB(static_cast<std::uint8_t>(body[at]), static_cast<std::uint8_t>(body[at + 1]),
                            static_cast<std::uint8_t>(body[at + 2]));
      break;
    }
    at += static_cast<int>(length);
  }
  return info;
}

// --- the emulator's files -------------------------------------------------------

QString RuffleFolder() {
  return QString::fromStdString((platform::ProgramFile().parent_path() / "ruffle").string());
}

bool HasRuffle() { return QFile::exists(RuffleFolder() + "/ruffle.js"); }

class TFlashWnd;
std::map<int, TFlashWnd*>& Windows() {
  static std::map<int, TFlashWnd*> windows;
  return windows;
}
int nextWindowId = 0;

QByteArray PageOf(const TFlashWnd& window);
QByteArray MovieOf(int id);

class TFlashScheme : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QStringList parts = job->requestUrl().path().split('/', Qt::SkipEmptyParts);
    QByteArray data;
    QByteArray type = "application/octet-stream";
    if (parts.size() == 2 && parts[0] == "ruffle" && !parts[1].contains("..")) {
      QFile file(RuffleFolder() + "/" + parts[1]);
      if (!file.open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      data = file.readAll();
      if (parts[1].endsWith(".js")) type = "text/javascript";
      if (parts[1].endsWith(".wasm")) type = "application/wasm";
    } else if (parts.size() == 2 && parts[1] == "page.html") {
      auto it = Windows().find(parts[0].toInt());
      if (it == Windows().end()) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      data = PageOf(*it->second);
      type = "text/html";
    } else if (parts.size() == 2 && parts[1] == "movie.swf") {
      data = MovieOf(parts[0].toInt());
      if (data.isEmpty()) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      type = "application/x-shockwave-flash";
    } else {
      return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(data);
    job->reply(type, buffer);
  }
};

QWebEngineProfile& Profile() {
  static QPointer<QWebEngineProfile> profile;
  if (!profile) {
    profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->installUrlSchemeHandler(webhost::kFlashScheme, new TFlashScheme(profile));
  }
  return *profile;
}

class TFlashPage : public QWebEnginePage {
 public:
  TFlashPage(TFlashWnd& owner, QObject* parent) : QWebEnginePage(&Profile(), parent), owner_(owner) {}

 protected:
  // The movie's page stays on our scheme; links a movie opens go nowhere.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return url.scheme() == webhost::kFlashScheme;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int,
                                const QString&) override;

 private:
  TFlashWnd& owner_;
};

// --- the window -----------------------------------------------------------------

class TFlashWnd : public TWindow {
 public:
  enum class TState { None, Loading, Ready, Failed };

  explicit TFlashWnd(TWindow* parent) : TWindow(parent), id(nextWindowId++) {
    Windows()[id] = this;
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
  }
  ~TFlashWnd() override {
    Windows().erase(id);
    poll_.stop();
    delete view_;
    if (GetHandle()) Destroy();
  }

  const int id;
  std::string fileName;
  QByteArray movie;
  TSwfInfo info;
  bool loop = false;
  int scaleMode = 0;
  bool transparent = false;
  int quality = 1;
  TState state = TState::None;

  // Opens the movie; whether it could be read.
  bool Open(const char* path) {
    Close();
    if (!path || !*path) return false;
    fileName = path;
    const std::string local =
        fileName.find('\\') != std::string::npos || fileName.find(':') == 1 ? platform::ToLinuxPath(fileName) : fileName;
    QFile file(QString::fromLocal8Bit(local.c_str()));
    if (file.open(QIODevice::ReadOnly)) movie = file.readAll();
    info = ParseSwf(movie);
    Invalidate(true);
    if (movie.isEmpty() || !HasRuffle() || !ClientWidget()) {
      Fail();
      return false;
    }
    LoadPage();
    return true;
  }

  void Close() {
    poll_.stop();
    if (view_) view_->hide();
    state = TState::None;
    fileName.clear();
    movie.clear();
    info = TSwfInfo();
    playing_ = wantPlay_ = played_ = false;
    frame_ = 0;
  }

  void SetPlayStatus(int status) {
    switch (status) {
      case 1:
        if (!playing_) {
          playing_ = wantPlay_ = played_ = true;
          if (info.Frames > 0 && frame_ >= info.Frames - 1 && !loop) frame_ = 0;
          clock_.restart();
          if (state == TState::Ready) Run("zavPlay()");
        }
        break;
      case 2:
        frame_ = CurrentFrame();
        playing_ = wantPlay_ = false;
        if (state == TState::Ready) Run("zavPause()");
        break;
      case 5: SetFrame(0); break;
      default: break;
    }
  }

  // The emulator cannot be told a frame; the count goes there, and the
  // first frame is shown again by starting the movie anew.
  void SetFrame(int frame) {
    const int last = std::max(0, info.Frames - 1);
    frame_ = std::clamp(frame, 0, last);
    clock_.restart();
    if (frame_ == 0 && played_ && state != TState::Failed && state != TState::None) {
      played_ = playing_;
      LoadPage();
    }
  }

  int CurrentFrame() {
    if (!playing_) return frame_;
    const int frames = info.Frames;
    int f = frame_ + static_cast<int>(std::floor(static_cast<double>(clock_.elapsed()) * info.Rate / 1000.0));
    if (frames <= 0) return f;
    if (loop) return f % frames;
    if (f >= frames - 1) {
      // The end of play: the movie rests on its last frame.
      f = frames - 1;
      frame_ = f;
      playing_ = wantPlay_ = false;
      if (state == TState::Ready) Run("zavPause()");
    }
    return f;
  }

  bool IsPlaying() {
    if (state == TState::Failed) return false;
    CurrentFrame();
    return playing_;
  }

  void Fail() {
    state = TState::Failed;
    poll_.stop();
    if (view_) view_->hide();
    Invalidate(true);
    if (!fileName.empty() && reported_.insert(fileName).second)
      std::fprintf(stderr, "flashpane: the emulator cannot play \"%s\"; the movie's background is shown\n",
                   fileName.c_str());
  }

  QWebEngineView* View() const { return view_; }

  void Paint(TDC& dc, bool erase, TRect& rect) override {
    if (!view_ || !view_->isVisible()) dc.FillRect(GetClientRect(), TBrush(info.Background));
    TWindow::Paint(dc, erase, rect);
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = TWindow::WindowProc(msg, wParam, lParam);
    if (msg == WM_SIZE && view_) view_->setGeometry(ClientRectQt());
    return result;
  }

 private:
  QRect ClientRectQt() const {
    const TRect r = GetClientRect();
    return QRect(r.left, r.top, r.Width(), r.Height());
  }

  void LoadPage() {
    if (!view_) {
      view_ = new QWebEngineView(ClientWidget());
      view_->setPage(new TFlashPage(*this, view_));
      view_->page()->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
      view_->setContextMenuPolicy(Qt::NoContextMenu);
    }
    view_->page()->setBackgroundColor(transparent ? Qt::transparent : QColor(Qt::white));
    view_->setGeometry(ClientRectQt());
    view_->show();
    state = TState::Loading;
    loadClock_.restart();
    view_->load(QUrl(QString("%1://%2/%3/page.html?%4").arg(webhost::kFlashScheme).arg(kHost).arg(id).arg(++serial_)));
    poll_.start();
  }

  void Run(const char* script) {
    if (view_) view_->page()->runJavaScript(QString::fromLatin1(script));
  }

  void Poll() {
    if (state == TState::Loading && loadClock_.elapsed() > kLoadLimitMs) return Fail();
    if (state == TState::Ready) CurrentFrame();
    if (!view_ || state != TState::Loading) return;
    QPointer<QWebEngineView> view = view_;
    const int serial = serial_;
    view_->page()->runJavaScript("window.zavState ? zavState() : ''", [this, view, serial](const QVariant& v) {
      if (!view || serial != serial_ || state != TState::Loading) return;
      const QString s = v.toString();
      if (s == "failed") return Fail();
      if (s != "ready") return;
      state = TState::Ready;
      if (wantPlay_) {
        clock_.restart();
        Run("zavPlay()");
      }
    });
  }

  QPointer<QWebEngineView> view_;
  QTimer poll_;
  QElapsedTimer clock_;
  QElapsedTimer loadClock_;
  bool playing_ = false;
  bool wantPlay_ = false;
  bool played_ = false;  // played since the page was loaded
  int frame_ = 0;
  int serial_ = 0;
  static inline std::set<std::string> reported_;
};

// The emulator's own errors about the movie (it goes on with what it could
// read) mean it cannot play it; the one about the movie's address without
// a query it reports for every movie.
void TFlashPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int,
                                          const QString&) {
  const bool serious = message.contains("Serious error") || message.contains("panic");
  const bool movieError = message.contains("ERROR") && message.contains("core/src/");
  if ((level == ErrorMessageLevel && serious) || movieError)
    if (owner_.state == TFlashWnd::TState::Loading || owner_.state == TFlashWnd::TState::Ready) owner_.Fail();
}

const char* ScaleName(int mode) {
  switch (mode) {
    case 1: return "noBorder";
    case 2: return "exactFit";
    case 3: return "noScale";
    default: return "showAll";
  }
}

const char* QualityName(int quality) {
  switch (quality) {
    case 0: return "low";
    case 2: return "best";
    default: return "high";
  }
}

// The page: the emulator's fetches go through XMLHttpRequest, which the
// engine allows on our scheme; the player waits for the window's play.
QByteArray PageOf(const TFlashWnd& w) {
  const QString base = QString("%1://%2/").arg(webhost::kFlashScheme).arg(kHost);
  const COLORREF bg = w.info.Background;
  const QString colour =
      w.transparent ? "transparent" : QString::asprintf("#%02x%02x%02x", GetRValue(bg), GetGValue(bg), GetBValue(bg));
  QString page = QString(R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<style>html,body{margin:0;padding:0;overflow:hidden;width:100%;height:100%;background:%1}</style>
<script>
(function(){var real=window.fetch;window.fetch=function(input){var url=(typeof input==="string")?input:(input&&input.url)||String(input);
if(url.indexOf("%2:")!==0)return real.apply(this,arguments);
return new Promise(function(res,rej){var x=new XMLHttpRequest();x.open("GET",url);x.responseType="arraybuffer";
x.onload=function(){if(x.status&&x.status!==200){rej(new TypeError("Failed to fetch"));return;}
res(new Response(x.response,{status:200,headers:{"Content-Type":x.getResponseHeader("Content-Type")||"application/octet-stream"}}));};
x.onerror=function(){rej(new TypeError("Failed to fetch"));};x.send();});};})();
window.zavFailed=false;
window.addEventListener("error",function(){window.zavFailed=true;});
window.addEventListener("unhandledrejection",function(){window.zavFailed=true;});
</script>
<script src="%3ruffle/ruffle.js"></script></head><body><script>
window.RufflePlayer.config={publicPath:"%3ruffle/",autoplay:"off",unmuteOverlay:"hidden",splashScreen:false,
letterbox:"off",contextMenu:"off",preferredRenderer:"canvas",scale:"%4",quality:"%5",wmode:"%6",
allowScriptAccess:false,showSwfDownload:false,warnOnUnsupportedContent:false,openUrlMode:"deny",
allowNetworking:"none",logLevel:"error",backgroundColor:%7};
var player=window.RufflePlayer.newest().createPlayer();
player.style.width="100%";player.style.height="100%";player.style.display="block";
document.body.appendChild(player);
player.load({url:"%3%8/movie.swf"}).catch(function(){window.zavFailed=true;});
window.zavPlay=function(){player.play();};
window.zavPause=function(){player.pause();};
window.zavState=function(){if(window.zavFailed)return "failed";return player.readyState===2?"ready":"loading";};
</script></body></html>)")
                     .arg(colour, QString::fromLatin1(webhost::kFlashScheme), base, ScaleName(w.scaleMode),
                          QualityName(w.quality), w.transparent ? "transparent" : "opaque",
                          w.transparent ? "null" : "\"" + colour + "\"", QString::number(w.id));
  return page.toUtf8();
}

QByteArray MovieOf(int id) {
  auto it = Windows().find(id);
  return it == Windows().end() ? QByteArray() : it->second->movie;
}

TFlashWnd* Live(void* handle) {
  for (const auto& [id, w] : Windows())
    if (w == handle) return w;
  return nullptr;
}

template <typename Fn>
auto Guard(void* handle, Fn fn) -> decltype(fn(static_cast<TFlashWnd*>(nullptr))) {
  using R = decltype(fn(static_cast<TFlashWnd*>(nullptr)));
  try {
    if (TFlashWnd* w = Live(handle)) return fn(w);
  } catch (...) {
  }
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace

ZAV_EXPORT void InitFlash() {}
ZAV_EXPORT void ExitFlash() {}

ZAV_EXPORT void* CreateFlashpane(HWND parent, int left, int top, int right, int bottom, DWORD style, int id) {
  try {
    TWindow* host = platform::WindowFromHandle(parent);
    if (!host || !host->GetHandle()) return nullptr;
    auto* w = new TFlashWnd(host);
    w->Attr.Style = style | WS_CHILD;
    w->Attr.X = left;
    w->Attr.Y = top;
    w->Attr.W = right - left;
    w->Attr.H = bottom - top;
    w->Attr.Id = id;
    if (!w->Create()) {
      delete w;
      return nullptr;
    }
    return w;
  } catch (...) {
    return nullptr;
  }
}

ZAV_EXPORT void DeleteFlashpane(void* handle) {
  Guard(handle, [](TFlashWnd* w) { delete w; });
}

ZAV_EXPORT void OpenFlashMovie(void* handle, const char* path) {
  Guard(handle, [path](TFlashWnd* w) { w->Open(path); });
}

ZAV_EXPORT HWND GetFlashpane(void* handle) {
  return Guard(handle, [](TFlashWnd* w) -> HWND { return w->GetHandle(); });
}

ZAV_EXPORT void SetFlashPlayStatus(void* handle, int status) {
  Guard(handle, [status](TFlashWnd* w) { w->SetPlayStatus(status); });
}

ZAV_EXPORT void SetFlashScaleMode(void* handle, std::uint16_t mode) {
  Guard(handle, [mode](TFlashWnd* w) { w->scaleMode = mode; });
}

ZAV_EXPORT void SetFlashpaneTransparency(void* handle, BOOL transparent) {
  Guard(handle, [transparent](TFlashWnd* w) { w->transparent = transparent != 0; });
}

ZAV_EXPORT void SetFlashpaneParent(void* handle, HWND parent) {
  Guard(handle, [parent](TFlashWnd* w) {
    if (TWindow* p = platform::WindowFromHandle(parent)) w->SetParent(p);
  });
}

ZAV_EXPORT void SetFlashMovieCurFrame(void* handle, int frame) {
  Guard(handle, [frame](TFlashWnd* w) { w->SetFrame(frame); });
}

ZAV_EXPORT int GetFlashMovieCurFrame(void* handle) {
  return Guard(handle, [](TFlashWnd* w) { return w->CurrentFrame(); });
}

ZAV_EXPORT int GetFlashMovieNumFrames(void* handle) {
  return Guard(handle, [](TFlashWnd* w) { return w->info.Frames; });
}

ZAV_EXPORT void ShowFlashpane(void* handle, BOOL show) {
  Guard(handle, [show](TFlashWnd* w) { w->ShowWindow(show ? SW_SHOW : SW_HIDE); });
}

ZAV_EXPORT void SetFlashLoop(void* handle, BOOL loop) {
  Guard(handle, [loop](TFlashWnd* w) { w->loop = loop != 0; });
}

ZAV_EXPORT void SetFlashQuality(void* handle, int quality) {
  Guard(handle, [quality](TFlashWnd* w) { w->quality = quality; });
}

ZAV_EXPORT BOOL IsFlashPlaying(void* handle) {
  return Guard(handle, [](TFlashWnd* w) -> BOOL { return w->IsPlaying() ? 1 : 0; });
}
