#pragma once
// What the system asks about the machine it runs on: the computer's name,
// the Windows version (this layer answers as Windows XP, the newest NT
// system the system's code knows) and the primary screen (from Qt). The
// default language is in system_language.h.

#include <optional>
#include <string>

#include "platform/geometry.h"
#include "platform/win_types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize = 0;
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFO) == 148);

// Fills the record when its size field is set; FALSE otherwise.
BOOL GetVersionEx(OSVERSIONINFO* info);
// At most *size - 1 characters and a zero; *size becomes the length.
BOOL GetComputerName(char* buffer, DWORD* size);
// The variable of the environment, Windows-1252. USERPROFILE, USERNAME and
// USERDOMAIN, which Linux does not set, stand for the home folder (Windows
// form), the login name and the computer's name. Returns the length, or 0
// when the variable is not there; the length with the zero when the
// buffer is too small.
DWORD GetEnvironmentVariable(const char* name, char* buffer, DWORD size);

namespace platform {

// The name of this computer as Windows shows it: the host name up to its
// first dot, in capitals.
std::string ComputerName();

// GetEnvironmentVariable's answer; nothing when the variable is not there.
std::optional<std::string> WindowsEnvironment(const std::string& name);

// Tests pretend to be another system (a record with size 0 makes the call
// fail); nothing returns to the real answer.
void SetWindowsVersionForTests(std::optional<OSVERSIONINFO> info);

struct ScreenMetrics {
  int width = 0;
  int height = 0;
  TRect workArea;
  int bitsPerPixel = 0;  // bits per pixel times planes
};
// The primary screen; all zero when there is no application object yet.
ScreenMetrics PrimaryScreen();

}  // namespace platform
