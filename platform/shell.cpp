#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/window/x11_show.h"

extern char** environ;

namespace fs = std::filesystem;

namespace platform {
namespace {

struct CommandLineOverride {
  std::mutex lock;
  std::optional<std::string> line;
};

CommandLineOverride& Override() {
  static CommandLineOverride o;
  return o;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A URL names its scheme before the colon; one letter is a drive.
bool IsUrl(std::string_view s) {
  const auto colon = s.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = s[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

bool IsProgramFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// A bare program name is looked for along PATH.
std::optional<fs::path> FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / name;
    if (IsProgramFile(candidate)) return candidate;
  }
  return std::nullopt;
}

int ShellCodeOfErrno(int err) {
  switch (err) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOEXEC: return SE_ERR_BADFORMAT;
    case ENOMEM:
    case E2BIG: return SE_ERR_NOMEM;
    default: return SE_ERR_OOM;
  }
}

std::vector<std::string> LinuxArguments(const char* parameters) {
  std::vector<std::string> out;
  if (parameters)
    for (const auto& a : SplitCommandLine(parameters, false)) out.push_back(ToLinuxArgument(a));
  return out;
}

// The file a Windows name stands for: a path through the drive mapping, a
// bare name in the current folder or else along PATH.
struct Target {
  fs::path path;
  int error = 0;  // SE_ERR_FNF or SE_ERR_PNF when there is nothing
};

Target Locate(std::string_view file) {
  Target t;
  const bool bare = file.find_first_of("\\/:") == std::string_view::npos;
  t.path = ToLinuxPath(file);
  std::error_code ec;
  if (t.path.empty()) {
    t.error = SE_ERR_PNF;
  } else if (fs::exists(t.path, ec)) {
    t.path = fs::absolute(t.path, ec);
  } else {
    if (bare)
      if (auto found = FindInPath(Cp1252ToUtf8(file))) {
        t.path = *found;
        return t;
      }
    const fs::path parent = t.path.parent_path();
    t.error = parent.empty() || fs::is_directory(parent, ec) ? SE_ERR_FNF : SE_ERR_PNF;
  }
  return t;
}

// What the print system takes as it is: PDF, PostScript, plain text and
// pictures. Everything else needs a program of its own to print it.
bool IsPrintable(const fs::path& file) {
  static const char* const kTypes[] = {"application/pdf", "application/postscript", "text/plain",
                                       "image/png",       "image/jpeg",             "image/gif",
                                       "image/tiff",      "image/bmp",              "image/x-portable-anymap",
                                       "image/x-portable-bitmap", "image/x-portable-graymap",
                                       "image/x-portable-pixmap"};
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()));
  for (const char* t : kTypes)
    if (type.name() == QLatin1String(t) || type.aliases().contains(QLatin1String(t))) return true;
  return false;
}

// Hands a file to the print system (lp) and waits for it to take the job.
// The print system missing or refusing the job (no server, no printer)
// is a failure.
int PrintFile(const fs::path& file) {
  std::error_code ec;
  if (fs::is_directory(file, ec) || !IsPrintable(file)) return SE_ERR_NOASSOC;
  ChildProcess lp;
  if (Spawn({"lp", file.string()}, {}, &lp) != 0) return kPrintFailed;
  return lp.Wait() == 0 ? 42 : kPrintFailed;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line, bool startsWithProgram) {
  std::vector<std::string> args;
  std::size_t i = 0;
  if (startsWithProgram) {
    std::string program;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') program += line[i++];
      if (i < line.size()) ++i;
    } else {
      while (i < line.size() && !IsBlank(line[i])) program += line[i++];
    }
    args.push_back(program);
  }
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        std::size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (line[i] == '"') {
        // Inside quotes, a doubled quote is one literal quote.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::string QuoteArgument(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    // The program name knows no escapes: it is quoted only for its blanks.
    if (i == 0)
      line += args[0].find_first_of(" \t") == std::string::npos ? args[0] : "\"" + args[0] + "\"";
    else
      line += QuoteArgument(args[i]);
  }
  return line;
}

std::string ToLinuxArgument(std::string_view arg) {
  const bool drivePath = arg.size() >= 3 && arg[1] == ':' && (arg[2] == '\\' || arg[2] == '/') &&
                         ((arg[0] >= 'A' && arg[0] <= 'Z') || (arg[0] >= 'a' && arg[0] <= 'z'));
  if (drivePath)
    if (std::string linux = ToLinuxPath(arg); !linux.empty()) return linux;
  return Cp1252ToUtf8(arg);
}

std::string CommandLine() {
  {
    auto& o = Override();
    std::lock_guard g(o.lock);
    if (o.line) return *o.line;
  }
  std::vector<std::string> args{ToWindowsPath(ProgramFile().string())};
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  bool first = true;
  while (std::getline(in, arg, '\0')) {
    if (first) {
      first = false;
      continue;
    }
    args.push_back(ToWindowsArgument(arg));
  }
  return JoinCommandLine(args);
}

std::string ToWindowsArgument(const std::string& arg) {
  // A relative name kept as it is would read as a drive letter and a
  // folder-relative path ("demo/book.zrt" as drive D:) to the Windows side.
  std::error_code ec;
  if (arg.empty() || !fs::exists(arg, ec)) return Utf8ToCp1252(arg);
  const fs::path full = fs::absolute(arg, ec);
  return ec ? Utf8ToCp1252(arg) : ToWindowsPath(full.lexically_normal().string());
}

void SetCommandLineForTests(std::optional<std::string> line) {
  auto& o = Override();
  std::lock_guard g(o.lock);
  o.line = std::move(line);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    const pid_t pid = pid_;
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    ChildProcess discard(pid_);
    pid_ = other.pid_;
    other.pid_ = -1;
  }
  return *this;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int Spawn(const std::vector<std::string>& argv, const fs::path& folder, ChildProcess* process) {
  if (argv.empty()) return ENOENT;
  if (!folder.empty()) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return ENOTDIR;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const bool search = argv[0].find('/') == std::string::npos;
  const int rc = search ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                        : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return rc;
  ChildProcess child(pid);
  if (process) *process = std::move(child);
  return 0;
}

ShellResult ShellExecute(const char* verb, const char* file, const char* parameters, const char* folder,
                         bool keepProcess, int show) {
  ShellResult result;
  const std::string_view v = verb ? verb : "";
  const bool open = v.empty() || EqualNoCase(v, "open") || EqualNoCase(v, "explore");
  const std::string_view name = file ? file : "";
  if (name.empty()) {
    result.code = SE_ERR_FNF;
    return result;
  }
  if (EqualNoCase(v, "print") && !IsUrl(name)) {
    const Target target = Locate(name);
    result.code = target.error ? target.error : PrintFile(target.path);
    return result;
  }
  if (!open) {
    result.code = SE_ERR_NOASSOC;
    return result;
  }
  fs::path workFolder;
  if (folder && *folder) {
    workFolder = ToLinuxPath(folder);
    std::error_code ec;
    if (workFolder.empty() || !fs::is_directory(workFolder, ec)) {
      result.code = SE_ERR_PNF;
      return result;
    }
  }

  std::vector<std::string> argv;
  if (IsUrl(name) && !(EqualNoCase(v, "explore"))) {
    argv = {"xdg-open", Cp1252ToUtf8(name)};
  } else {
    const Target target = Locate(name);
    if (target.error) {
      result.code = target.error;
      return result;
    }
    if (IsProgramFile(target.path) && !EqualNoCase(v, "explore")) {
      argv.push_back(target.path.string());
      for (auto& a : LinuxArguments(parameters)) argv.push_back(std::move(a));
    } else {
      argv = {"xdg-open", target.path.string()};
    }
  }

  ChildProcess child;
  const int err = Spawn(argv, workFolder, &child);
  if (err != 0) {
    // Without xdg-open nothing can open documents.
    result.code = argv[0] == "xdg-open" && err == ENOENT ? SE_ERR_NOASSOC : ShellCodeOfErrno(err);
    return result;
  }
  result.code = 42;
  ApplyShowCommand(child.Pid(), show);
  if (keepProcess) result.process = std::move(child);
  return result;
}

std::optional<std::string> SpecialFolder(int csidl) {
  QString folder;
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case CSIDL_PERSONAL: folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case CSIDL_FONTS: folder = QStandardPaths::writableLocation(QStandardPaths::FontsLocation); break;
    // Start menu entries are the .desktop files of the applications folder.
    case CSIDL_STARTMENU:
    case CSIDL_PROGRAMS: folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation); break;
    case CSIDL_STARTUP:
      folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart";
      break;
    default: return std::nullopt;
  }
  if (folder.isEmpty()) return std::nullopt;
  return ToWindowsPath(folder.toStdString());
}

}  // namespace platform

UINT WinExec(const char* commandLine, UINT show) {
  using namespace platform;
  if (!commandLine) return SE_ERR_FNF;
  const auto args = SplitCommandLine(commandLine, true);
  if (args.empty() || args[0].empty()) return SE_ERR_FNF;
  const Target target = Locate(args[0]);
  if (target.error) return static_cast<UINT>(target.error);
  if (!IsProgramFile(target.path)) return SE_ERR_BADFORMAT;
  std::vector<std::string> argv{target.path.string()};
  for (std::size_t i = 1; i < args.size(); ++i) argv.push_back(ToLinuxArgument(args[i]));
  ChildProcess child;
  const int err = Spawn(argv, {}, &child);
  if (err) return static_cast<UINT>(ShellCodeOfErrno(err));
  ApplyShowCommand(child.Pid(), static_cast<int>(show));
  return 33u;
}

BOOL WinHelp(HWND, const char* helpFile, UINT, std::uintptr_t) {
  if (!helpFile || !*helpFile) return FALSE;
  return platform::ShellExecute("open", helpFile, nullptr, nullptr, false).Ok() ? TRUE : FALSE;
}
