#pragma once
// The application-wide state of a presentation run and the finding of the
// book to present: the command line (a book, or "-loadexternal_file=" with
// a file container, the book and a window to notify at the end), the
// runtime ini's [AUTOSTART] keys and the path rules that carry a book named
// on the authoring machine over to the machine the program runs on.

#include <cstdint>
#include <memory>
#include <string>

#include "base/system_info.h"
#include "base/video_mode.h"
#include "book/install_services.h"
#include "platform/win_types.h"

// "ZAV.INI": the shared settings (shop and order wizard in the program
// folder, editor options in the Windows folder).
extern const std::string SharedIniName;
// "ZAVRUN32.INI" in the program folder.
extern const std::string RuntimeIniName;
// The book being presented; empty until found.
extern std::string CurrentBookPath;
// LOCAL_RUNTIME_DIR of the runtime ini, blanks and backslashes trimmed.
extern std::string LocalRuntimeDir;
// The container of an external start, owned here; the base library's
// ActiveFileContainer names it while it is open, until the program ends.
extern std::unique_ptr<TFileContainerAccess> ExternalFileContainer;
// Closes it; ActiveFileContainer becomes none.
void CloseFileContainer();
// The window named by an external start, told 1025 at the end; 0 otherwise.
extern HWND CallerWindow;
extern CVideoMode SavedVideoMode;
extern TInfoStruct ProgramInfo;

constexpr const char* kExternalFileOption = "-loadexternal_file=";
constexpr std::size_t kIniValueSize = 260;
constexpr std::size_t kTaskNameSize = 256;

// "lo,hi": the second part above 8 bits of colour, else the first; a single
// part at every depth; null for none. Valid until the next call.
const char* PickFileForColourDepth(const char* text);

// The program folder, "..\" once for LocalRuntimeDir and once per
// backslash inside it, then the path's tail after ":\" (or the path
// without leading backslashes).
void ToLocalRuntimePath(std::string& path);

// A book named in the runtime ini or by an external start, trimmed, moved
// to the machine the program runs on.
std::string AdjustBookPath(std::string path);

struct TBookLocation {
  std::string Book;       // empty when none was named
  bool External = false;  // "-loadexternal_file=" with three fields
};

// Steps 2 and 3 of the set-up: the book from the command-line parameter,
// else (or on an external start) from the runtime ini. Sets the program
// title from TASKNAME when the runtime ini exists, LocalRuntimeDir,
// ActiveFileContainer and CallerWindow. Reads ProgramInfo as it is.
TBookLocation LocateBook(const std::string& parameter);

// The design mode's editor settings; the runtime keeps the defaults and
// never saves or loads them.
struct TEditOptions {
  TEditOptions() { SetDefaults(); }
  void SetDefaults();
  // Section EDITOR of the ini (null: SharedIniName in the Windows folder).
  bool Save(const char* iniPath) const;
  void Load(const char* iniPath);

  std::int32_t Tab;
  std::int32_t RasterWidth;
  std::int32_t UseRaster;
  std::int32_t UseStdData;
  std::int32_t ItemJump;
  std::int32_t AdjustItems;
  std::int32_t BackupFile;
  std::int32_t CreateZrtWhenSave;
  std::int32_t Scroller;
  std::string DataPath;
  std::int32_t ItemShiftX;
  std::int32_t ItemShiftY;
  std::uint8_t IncludeMediaFilesInExe;
  std::uint32_t MaxMediaFileSize;
  std::uint8_t ConvertPicturesToJpeg;
  std::int32_t LinealWidth;
  std::int32_t UseLinealH;
  std::int32_t UseLinealV;
  std::int32_t LinealUnit;
  COLORREF LinealTextColor;
  COLORREF LinealMarkerColor;
  COLORREF LinealMarkerColorSel;
  std::int32_t UseLinealMarker;
  std::uint16_t PcdResolution;
  // Handle size, handle hit distance and snap flag of the editor.
  std::int32_t HandleSize = 4;
  std::int32_t HitDistance = 25;
  std::int32_t Snap = 1;
};
extern TEditOptions EditOptions;
