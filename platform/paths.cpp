#include "platform/paths.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

struct DriveTable {
  std::mutex lock;
  std::array<std::optional<fs::path>, 26> folders;
  std::optional<fs::path> programFile;

  DriveTable() {
    folders['Z' - 'A'] = fs::path("/");
    fs::path c = DataFolder() / "drive_c";
    std::error_code ec;
    fs::create_directories(c, ec);  // drive C: always exists on Windows
    folders['C' - 'A'] = c;
    for (char l = 'A'; l <= 'Z'; ++l) {
      std::string var = std::string("ZAV_DRIVE_") + l;
      if (const char* v = std::getenv(var.c_str()); v && *v) folders[l - 'A'] = fs::path(v);
    }
  }
};

DriveTable& Drives() {
  static DriveTable table;
  return table;
}

int DriveIndex(char letter) {
  const auto up = static_cast<unsigned char>(Cp1252ToUpper(static_cast<unsigned char>(letter)));
  return (up >= 'A' && up <= 'Z') ? up - 'A' : -1;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Finds the entry of `folder` whose name equals `name` without regard to case.
std::optional<std::string> MatchNoCase(const fs::path& folder, const std::string& utf8Name) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return std::nullopt;
  const std::string wanted = Cp1252Lower(Utf8ToCp1252(utf8Name));
  for (const auto& entry : it) {
    std::string candidate = entry.path().filename().string();
    if (Cp1252Lower(Utf8ToCp1252(candidate)) == wanted) return candidate;
  }
  return std::nullopt;
}

}  // namespace

fs::path DataFolder() {
  return fs::path(EnvOr("XDG_DATA_HOME", (HomeFolder() / ".local/share").string())) / "zavrun32";
}

fs::path ConfigFolder() {
  return fs::path(EnvOr("XDG_CONFIG_HOME", (HomeFolder() / ".config").string())) / "zavrun32";
}

fs::path HomeFolder() { return fs::path(EnvOr("HOME", "/")); }

fs::path TempFolder() { return fs::path(EnvOr("TMPDIR", "/tmp")); }

fs::path ProgramFile() {
  auto& t = Drives();
  {
    std::lock_guard g(t.lock);
    if (t.programFile) return *t.programFile;
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("/zavrun32") : exe;
}

void SetProgramFileForTests(const fs::path& file) {
  auto& t = Drives();
  std::lock_guard g(t.lock);
  t.programFile = file;
}

std::optional<fs::path> DriveFolder(char letter) {
  const int i = DriveIndex(letter);
  if (i < 0) return std::nullopt;
  auto& t = Drives();
  std::lock_guard g(t.lock);
  return t.folders[i];
}

void MapDrive(char letter, const fs::path& folder) {
  const int i = DriveIndex(letter);
  if (i < 0) return;
  auto& t = Drives();
  std::lock_guard g(t.lock);
  if (folder.empty())
    t.folders[i].reset();
  else
    t.folders[i] = folder;
}

std::string ToLinuxPath(std::string_view win) {
  if (win.empty()) return {};

  // The starting folder: a drive's folder, the current drive's root or the current folder.
  fs::path base;
  std::size_t pos = 0;
  bool absolute = false;
  if (win.size() >= 2 && win[1] == ':') {
    auto folder = DriveFolder(win[0]);
    if (!folder) return {};
    base = *folder;
    absolute = true;
    pos = 2;
  } else if (IsSeparator(win[0])) {
    std::error_code ec;
    const std::string cwd = ToWindowsPath(fs::current_path(ec).string());
    auto folder = cwd.size() >= 2 ? DriveFolder(cwd[0]) : std::nullopt;
    base = folder ? *folder : fs::path("/");
    absolute = true;
  }

  // Components, with "." and ".." folded as Windows does, lexically.
  std::vector<std::string> parts;
  while (pos < win.size()) {
    while (pos < win.size() && IsSeparator(win[pos])) ++pos;
    std::size_t end = pos;
    while (end < win.size() && !IsSeparator(win[end])) ++end;
    if (end == pos) break;
    std::string part(win.substr(pos, end - pos));
    pos = end;
    if (part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    if (part == ".." && absolute) continue;
    parts.push_back(Cp1252ToUtf8(part));
  }
  const bool trailing = IsSeparator(win.back()) && !parts.empty();

  // The common case first: the path exists as spelled.
  fs::path exact = base;
  for (const auto& p : parts) exact /= p;
  std::error_code ec;
  if (!fs::exists(exact, ec)) {
    fs::path walked = base;
    bool matching = true;
    for (const auto& p : parts) {
      if (matching && p != "..") {
        std::error_code e2;
        if (!fs::exists(walked / p, e2)) {
          if (auto found = MatchNoCase(walked, p)) {
            walked /= *found;
            continue;
          }
          matching = false;
        }
      }
      walked /= p;
    }
    exact = walked;
  }
  if (exact.empty()) exact = ".";
  // Appending through the path keeps GCC 12's -Wrestrict false alarm away.
  if (trailing && !exact.string().ends_with('/')) exact += "/";
  return exact.string();
}

std::string ToWindowsPath(std::string_view linux) {
  if (linux.empty()) return {};
  fs::path p = fs::path(std::string(linux)).lexically_normal();
  std::string rest;
  char drive = 0;
  if (p.is_absolute()) {
    std::size_t bestLen = 0;
    auto& t = Drives();
    std::lock_guard g(t.lock);
    for (int i = 0; i < 26; ++i) {
      if (!t.folders[i] || i == 'Z' - 'A') continue;
      const fs::path root = t.folders[i]->lexically_normal();
      auto rel = p.lexically_relative(root);
      if (rel.empty() || *rel.begin() == "..") continue;
      const std::size_t len = root.string().size();
      if (len > bestLen) {
        bestLen = len;
        drive = static_cast<char>('A' + i);
        rest = rel == "." ? std::string() : rel.string();
      }
    }
    if (!drive) {
      drive = 'Z';
      rest = p.relative_path().string();
    }
  } else {
    rest = p.string();
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string win = Utf8ToCp1252(rest);
  for (char& c : win)
    if (c == '/') c = '\\';
  if (drive) win = std::string(1, drive) + ":\\" + win;
  const bool trailing = !linux.empty() && linux.back() == '/';
  if (trailing && !win.empty() && win.back() != '\\') win += '\\';
  return win;
}

}  // namespace platform
