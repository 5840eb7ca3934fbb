#include "base/system_info.h"

#include <cstring>

#include "base/files.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/system_folders.h"
#include "platform/system_language.h"

namespace {

void ReadSeparator(const char* key, const char* fallback, char (&out)[2]) {
  GetProfileString("intl", key, fallback, out, sizeof out);
}

bool VersionIs(DWORD platformId, DWORD major, DWORD minor) {
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionEx(&info)) info = {};
  return info.dwPlatformId == platformId && info.dwMajorVersion == major && info.dwMinorVersion == minor;
}

}  // namespace

TInfoStruct::TInfoStruct() { Refresh(); }

void TInfoStruct::Refresh() {
  ReadSeparator("sDate", ".", DateSeparator);
  ReadSeparator("sDecimal", ",", DecimalSeparator);
  ReadSeparator("sTime", ",", TimeSeparator);
  SystemDir.clear();

  // The folder keeps its backslash; a backslash only at the start gives none.
  const auto args = platform::SplitCommandLine(platform::CommandLine(), true);
  std::string program = args.empty() ? std::string() : args[0];
  const std::size_t slash = program.rfind('\\');
  if (slash == 0)
    program.clear();
  else if (slash != std::string::npos)
    program.resize(slash + 1);
  program = program.substr(0, MAX_PATH - 1);
  std::memset(ProgramDir, 0, sizeof ProgramDir);
  std::memcpy(ProgramDir, program.data(), program.size());
  ProgramDirText = program;

  const platform::ScreenMetrics screen = platform::PrimaryScreen();
  ScreenWidth = screen.width;
  ScreenHeight = screen.height;
  WorkArea = screen.workArea;
  ColorDepth = screen.bitsPerPixel;

  const std::string system = platform::SystemFolder();
  SystemDirKnown = system.empty() ? 0 : 1;
  if (SystemDirKnown) SystemDir = WithBackslash(system);
  if (const std::string windows = platform::WindowsFolder(); !windows.empty()) WindowsDir = WithBackslash(windows);
}

bool HasCtl3dLibrary(const TInfoStruct& info) {
  return info.SystemDirKnown && FileExists(info.SystemDir + "CTL3DV2.DLL");
}

bool IsWindowsNTBefore2000() {
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionEx(&info)) info = {};
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion < 5;
}

bool IsWindows2000() { return VersionIs(VER_PLATFORM_WIN32_NT, 5, 0); }
bool IsWindowsXP() { return VersionIs(VER_PLATFORM_WIN32_NT, 5, 1); }
bool IsWindows95() { return VersionIs(VER_PLATFORM_WIN32_WINDOWS, 4, 0); }
bool IsWindows98() { return VersionIs(VER_PLATFORM_WIN32_WINDOWS, 4, 10); }
bool IsWindowsME() { return VersionIs(VER_PLATFORM_WIN32_WINDOWS, 4, 90); }

bool IsGermanSystem() {
  switch (GetSystemDefaultLangID()) {
    case 1031:  // Germany
    case 2055:  // Switzerland
    case 3079:  // Austria
    case 4103:  // Luxembourg
    case 5127:  // Liechtenstein
      return true;
    default:
      return false;
  }
}

bool ShowHelpTopic(HWND window, std::int32_t contextId, const char* helpFile) {
  return WinHelp(window, helpFile ? helpFile : "", HELP_CONTEXT, static_cast<std::uintptr_t>(contextId)) != FALSE;
}

DEFINE_RESPONSE_TABLE(THelpButton, TButton,
  EV_NOTIFY_AT_CHILD(BN_CLICKED, BnClicked))

void THelpButton::BnClicked() { ShowHelpTopic(GetHandle(), HelpContext, HelpFile.empty() ? nullptr : HelpFile.c_str()); }
