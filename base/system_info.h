#pragma once
// What the program asks about the machine it runs on: its folders, the
// screen, the locale's separators, the Windows version and the language.

#include <cstdint>
#include <string>

#include "platform/geometry.h"
#include "platform/window/controls.h"
#include "platform/win_types.h"

// A value type: every construction reads the current values.
struct TInfoStruct {
  char ProgramDir[MAX_PATH] = {};  // the program file's folder, with its backslash
  std::int32_t ScreenWidth = 0;
  std::int32_t ScreenHeight = 0;
  TRect WorkArea;
  std::int32_t ColorDepth = 0;     // bits per pixel times planes
  std::string SystemDir;           // with its backslash; empty when unknown
  std::string WindowsDir;          // with its backslash
  std::string ProgramDirText;
  std::int32_t SystemDirKnown = 0;
  char DateSeparator[2] = {};
  char DecimalSeparator[2] = {};
  char TimeSeparator[2] = {};

  TInfoStruct();
  // Empty until Refresh: for a program-wide instance, which must not read
  // settings during static initialisation.
  struct TEmpty {};
  explicit TInfoStruct(TEmpty) {}
  void Refresh();
};

bool HasCtl3dLibrary(const TInfoStruct& info);

bool IsWindowsNTBefore2000();
bool IsWindows2000();
bool IsWindowsXP();
bool IsWindows95();
bool IsWindows98();
bool IsWindowsME();

// True when the system's default language is German of Germany,
// Switzerland, Austria, Luxembourg or Liechtenstein.
bool IsGermanSystem();

// Shows a topic of a help file (an empty name when none is given).
bool ShowHelpTopic(HWND window, std::int32_t contextId, const char* helpFile);

// A push button that shows its help topic when clicked; the parent does not
// see the click.
class THelpButton : public TButton {
 public:
  THelpButton(TWindow* parent, int resourceId, std::int32_t helpContext, std::string helpFile,
              TModule* module = nullptr)
      : TButton(parent, resourceId, module), HelpContext(helpContext), HelpFile(std::move(helpFile)) {}
  THelpButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, std::int32_t helpContext,
              std::string helpFile)
      : TButton(parent, id, text, x, y, w, h), HelpContext(helpContext), HelpFile(std::move(helpFile)) {}

  void BnClicked();

  std::int32_t HelpContext;
  std::string HelpFile;

  DECLARE_RESPONSE_TABLE(THelpButton);
};
