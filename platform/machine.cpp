#include "platform/machine.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

std::string LocaleName() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return {};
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

LANGID LanguageIdOfLocale(const std::string& locale) {
  const std::string lang = locale.substr(0, locale.find_first_of("_.@"));
  std::string territory;
  if (auto us = locale.find('_'); us != std::string::npos)
    territory = locale.substr(us + 1, locale.find_first_of(".@", us) - us - 1);
  struct Primary { const char* code; WORD id; };
  static const Primary primaries[] = {{"de", 0x07}, {"en", 0x09}, {"fr", 0x0C}, {"it", 0x10},
                                      {"es", 0x0A}, {"nl", 0x13}, {"pt", 0x16}, {"pl", 0x15}};
  WORD primary = 0x09;
  for (const auto& p : primaries)
    if (lang == p.code) primary = p.id;
  WORD sub = 1;
  if (primary == 0x07) {
    // The German-speaking countries Windows tells apart.
    if (territory == "CH") sub = 2;
    else if (territory == "AT") sub = 3;
    else if (territory == "LU") sub = 4;
    else if (territory == "LI") sub = 5;
  } else if (primary == 0x09 && territory == "GB") {
    sub = 2;
  }
  return static_cast<LANGID>((sub << 10) | primary);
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

LANGID GetSystemDefaultLangID() { return platform::LanguageIdOfLocale(platform::LocaleName()); }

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
