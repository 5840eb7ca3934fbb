#include "platform/mci/mci.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "platform/mci/cd_device.h"
#include "platform/mci/file_device.h"
#include "platform/mci/mci_device.h"
#include "platform/window/user.h"

namespace platform::mci {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::vector<TWord> SplitWords(const std::string& command) {
  std::vector<TWord> words;
  std::size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && std::isspace(static_cast<unsigned char>(command[i]))) ++i;
    if (i >= command.size()) break;
    TWord w;
    w.Begin = i;
    if (command[i] == '"') {
      const std::size_t close = command.find('"', i + 1);
      const std::size_t end = close == std::string::npos ? command.size() : close;
      w.Raw = command.substr(i + 1, end - i - 1);
      i = close == std::string::npos ? end : close + 1;
    } else {
      while (i < command.size() && !std::isspace(static_cast<unsigned char>(command[i]))) ++i;
      w.Raw = command.substr(w.Begin, i - w.Begin);
    }
    w.End = i;
    w.Text = Lower(w.Raw);
    words.push_back(std::move(w));
  }
  return words;
}

struct TRegistry {
  std::map<std::string, std::unique_ptr<TDevice>> Devices;  // by lower-case alias
  UINT NextId = 1;
  TMciSink Sink;
};

TRegistry& Registry() {
  static TRegistry* registry = new TRegistry;  // lives to the end: devices close at exit explicitly
  return *registry;
}

void WriteReply(const std::string& text, char* reply, UINT size) {
  if (!reply || size == 0) return;
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(reply, text.data(), n);
  reply[n] = '\0';
}

// open <element> [type <t>] [alias <a>] [shareable] [wait] [notify]. The
// element may hold blanks: it runs up to the first of the trailing keywords.
MCIERROR RunOpen(const std::vector<TWord>& words, const std::string& command, HWND callback, std::string& reply) {
  if (words.size() < 2) return MCIERR_MISSING_PARAMETER;
  std::size_t last = words.size();
  std::string alias, type;
  bool notify = false;
  for (;;) {
    if (last > 2 && (words[last - 1].Text == "wait" || words[last - 1].Text == "shareable" ||
                     words[last - 1].Text == "notify")) {
      notify = notify || words[last - 1].Text == "notify";
      --last;
    } else if (last > 3 && (words[last - 2].Text == "alias" || words[last - 2].Text == "type")) {
      (words[last - 2].Text == "alias" ? alias : type) = words[last - 1].Raw;
      last -= 2;
    } else {
      break;
    }
  }
  std::string element = words[1].Raw;
  if (last > 2) element = command.substr(words[1].Begin, words[last - 1].End - words[1].Begin);
  if (alias.empty()) alias = element;
  TRegistry& r = Registry();
  const std::string key = Lower(alias);
  if (r.Devices.count(key)) return MCIERR_DUPLICATE_ALIAS;
  std::unique_ptr<TDevice> device;
  MCIERROR error = 0;
  const std::string kind = Lower(type.empty() ? element : type);
  if (kind == "cdaudio") {
    device = std::make_unique<TCdDevice>();
  } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    return MCIERR_HARDWARE;  // pictures and sound need the widget application
  } else {
    auto file = std::make_unique<TFileDevice>();
    error = file->Open(element);
    device = std::move(file);
  }
  if (error) return error;
  device->Alias = alias;
  device->Id = r.NextId++;
  reply = std::to_string(device->Id);
  if (notify && callback) ::PostMessage(callback, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, device->Id);
  r.Devices[key] = std::move(device);
  return 0;
}

MCIERROR Run(const std::string& command, HWND callback, std::string& reply) {
  std::vector<TWord> words = SplitWords(command);
  if (words.empty()) return MCIERR_MISSING_PARAMETER;
  const std::string verb = words[0].Text;
  if (verb == "open") return RunOpen(words, command, callback, reply);
  if (words.size() < 2) return MCIERR_MISSING_PARAMETER;
  TRegistry& r = Registry();
  const std::string key = words[1].Text;
  if (key == "all" && verb == "close") {
    CloseAllMciDevices();
    return 0;
  }
  auto found = r.Devices.find(key);
  if (found == r.Devices.end()) return MCIERR_INVALID_DEVICE_NAME;
  TDevice& device = *found->second;
  TCommand c;
  c.Callback = callback;
  c.Words.push_back(words[0]);
  for (std::size_t i = 2; i < words.size(); ++i) {
    if (words[i].Text == "wait") continue;
    if (words[i].Text == "notify") {
      c.Notify = true;
      continue;
    }
    c.Words.push_back(words[i]);
  }
  if (verb == "close") {
    device.DropNotify();
    r.Devices.erase(found);  // the device goes after its entry: nothing reaches it any more
    return 0;
  }
  const MCIERROR error = device.Run(c, reply);
  // Only play waits for its end; every other command is done at once.
  if (c.Notify && verb != "play" && callback)
    ::PostMessage(callback, MM_MCINOTIFY, error ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL, device.Id);
  return error;
}

}  // namespace

TDevice::~TDevice() = default;

void TDevice::Notify(WPARAM flag) {
  if (!notifyWindow_) return;
  const HWND window = std::exchange(notifyWindow_, nullptr);
  if (::IsWindow(window)) ::PostMessage(window, MM_MCINOTIFY, flag, Id);
}

void TDevice::ExpectNotify(HWND window) {
  Notify(MCI_NOTIFY_SUPERSEDED);
  notifyWindow_ = window;
}

MCIERROR TDevice::SetTimeFormat(const std::string& format, std::initializer_list<std::string_view> known) {
  std::string f = format == "ms" ? "milliseconds" : format;
  for (std::string_view k : known)
    if (f == k) {
      TimeFormat = f;
      return 0;
    }
  return MCIERR_BAD_TIME_FORMAT;
}

bool TCommand::Is(std::size_t at, std::initializer_list<std::string_view> words) const {
  for (std::string_view w : words) {
    if (at >= Words.size() || Words[at].Text != w) return false;
    ++at;
  }
  return true;
}

const std::string& TCommand::Word(std::size_t at) const {
  static const std::string empty;
  return at < Words.size() ? Words[at].Text : empty;
}

bool ParseNumber(const std::string& text, long long& value) {
  if (text.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-') negative = true, i = 1;
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
    if (v > (1LL << 50)) return false;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace platform::mci

namespace platform {

TMciSink SetMciSink(TMciSink sink) { return std::exchange(mci::Registry().Sink, std::move(sink)); }

void CloseAllMciDevices() {
  auto devices = std::move(mci::Registry().Devices);
  mci::Registry().Devices.clear();
  for (auto& [alias, device] : devices) device->DropNotify();
  devices.clear();
}

}  // namespace platform

MCIERROR mciSendStringA(const char* command, char* reply, UINT replySize, HWND callback) {
  if (reply && replySize) reply[0] = '\0';
  if (!command) return MCIERR_MISSING_PARAMETER;
  const std::string text(command);
  std::string answer;
  auto& registry = platform::mci::Registry();
  if (registry.Sink) {
    if (std::optional<MCIERROR> taken = registry.Sink(text, answer, callback)) {
      platform::mci::WriteReply(answer, reply, replySize);
      return *taken;
    }
    answer.clear();
  }
  const MCIERROR error = platform::mci::Run(text, callback, answer);
  if (!error) platform::mci::WriteReply(answer, reply, replySize);
  return error;
}

BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size) {
  static const std::pair<MCIERROR, const char*> kTexts[] = {
      {MCIERR_INVALID_DEVICE_ID, "Ung\xFCltige MCI-Ger\xE4tekennung."},
      {MCIERR_UNRECOGNIZED_KEYWORD, "Ein Parameter des Befehls ist unbekannt."},
      {MCIERR_UNRECOGNIZED_COMMAND, "Der Befehl ist unbekannt."},
      {MCIERR_HARDWARE, "Das Ger\xE4t meldet einen Hardwarefehler."},
      {MCIERR_INVALID_DEVICE_NAME, "Das Ger\xE4t ist nicht ge\xF6" "ffnet oder unbekannt."},
      {MCIERR_CANNOT_LOAD_DRIVER, "Die Datei kann nicht abgespielt werden."},
      {MCIERR_BAD_INTEGER, "Eine Zahl im Befehl ist ung\xFCltig."},
      {MCIERR_MISSING_PARAMETER, "Dem Befehl fehlt ein Parameter."},
      {MCIERR_UNSUPPORTED_FUNCTION, "Das Ger\xE4t kann diesen Befehl nicht ausf\xFChren."},
      {MCIERR_FILE_NOT_FOUND, "Die Datei wurde nicht gefunden."},
      {MCIERR_DEVICE_NOT_READY, "Das Ger\xE4t ist nicht bereit."},
      {MCIERR_OUTOFRANGE, "Der Wert liegt au\xDF" "erhalb des zul\xE4ssigen Bereichs."},
      {MCIERR_DUPLICATE_ALIAS, "Der Alias wird bereits verwendet."},
      {MCIERR_BAD_TIME_FORMAT, "Das Zeitformat ist ung\xFCltig."},
      {MCIERR_NO_WINDOW, "Es ist kein Anzeigefenster vorhanden."},
  };
  for (const auto& [code, message] : kTexts)
    if (code == error) {
      if (text && size) {
        const std::size_t n = std::min<std::size_t>(std::strlen(message), size - 1);
        std::memcpy(text, message, n);
        text[n] = '\0';
      }
      return TRUE;
    }
  if (text && size) text[0] = '\0';
  return FALSE;
}
