#include "platform/machine.h"

#include <pwd.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/paths.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

struct VersionOverride {
  std::mutex lock;
  std::optional<OSVERSIONINFO> info;
};

VersionOverride& Override() {
  static VersionOverride v;
  return v;
}

}  // namespace

std::string ComputerName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  std::string name(host);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(c)));
  return name;
}

std::optional<std::string> WindowsEnvironment(const std::string& name) {
  if (const char* v = std::getenv(name.c_str())) return Utf8ToCp1252(v);
  if (EqualNoCase(name, "USERPROFILE")) return ToWindowsPath(HomeFolder().string());
  if (EqualNoCase(name, "USERDOMAIN")) return ComputerName();
  if (EqualNoCase(name, "USERNAME")) {
    if (const char* user = std::getenv("USER"); user && *user) return Utf8ToCp1252(user);
    if (const passwd* pw = ::getpwuid(::getuid())) return Utf8ToCp1252(pw->pw_name);
  }
  return std::nullopt;
}

void SetWindowsVersionForTests(std::optional<OSVERSIONINFO> info) {
  auto& o = Override();
  std::lock_guard g(o.lock);
  o.info = info;
}

ScreenMetrics PrimaryScreen() {
  ScreenMetrics m;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return m;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return m;
  const QRect all = screen->geometry();
  const QRect work = screen->availableGeometry();
  m.width = all.width();
  m.height = all.height();
  m.workArea = TRect(work.x(), work.y(), work.x() + work.width(), work.y() + work.height());
  m.bitsPerPixel = screen->depth();
  return m;
}

}  // namespace platform

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return FALSE;
  auto& o = platform::Override();
  std::lock_guard g(o.lock);
  if (o.info) {
    if (o.info->dwOSVersionInfoSize == 0) return FALSE;
    *info = *o.info;
  } else {
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  }
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
  return TRUE;
}

BOOL GetComputerName(char* buffer, DWORD* size) {
  if (!buffer || !size) return FALSE;
  const std::string name = platform::ComputerName();
  if (name.size() + 1 > *size) {
    *size = static_cast<DWORD>(name.size() + 1);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

DWORD GetEnvironmentVariable(const char* name, char* buffer, DWORD size) {
  if (!name) return 0;
  const auto value = platform::WindowsEnvironment(name);
  if (!value) return 0;
  if (!buffer || value->size() + 1 > size) return static_cast<DWORD>(value->size() + 1);
  std::memcpy(buffer, value->c_str(), value->size() + 1);
  return static_cast<DWORD>(value->size());
}
