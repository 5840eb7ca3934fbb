#include "book/startup.h"

#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/strings.h"
#include "book/program_title.h"
#include "platform/profile.h"

const std::string SharedIniName = "ZAV.INI";
const std::string RuntimeIniName = "ZAVRUN32.INI";
std::string CurrentBookPath;
std::string LocalRuntimeDir;
std::unique_ptr<TFileContainerAccess> ExternalFileContainer;

void CloseFileContainer() {
  if (ActiveFileContainer == ExternalFileContainer.get()) ActiveFileContainer = nullptr;
  ExternalFileContainer.reset();
}
HWND CallerWindow = nullptr;
CVideoMode SavedVideoMode;
// Filled when the program starts (and refreshed by the set-up), not during
// static initialisation, when the settings are not reachable yet.
TInfoStruct ProgramInfo{TInfoStruct::TEmpty{}};
TEditOptions EditOptions;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimChars(std::string_view text, bool (*trim)(char)) {
  std::size_t b = 0, e = text.size();
  while (b < e && trim(text[b])) ++b;
  while (e > b && trim(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string TrimBlanks(std::string_view text) { return TrimChars(text, IsBlank); }

std::string ProgramDir() { return ProgramInfo.ProgramDir; }

bool IsNetworkPath(std::string_view path) { return path.starts_with("\\\\"); }

}  // namespace

const char* PickFileForColourDepth(const char* text) {
  static std::string result;
  if (!text) return nullptr;
  const std::string_view all(text);
  const std::size_t comma = all.find(',');
  const std::string first = TrimBlanks(all.substr(0, comma));
  std::string second;
  if (comma != std::string_view::npos) {
    for (char c : all.substr(comma + 1))
      if (c != ',') second += c;
    second = TrimBlanks(second);
  }
  if (!first.empty() && !second.empty())
    result = ProgramInfo.ColorDepth > 8 ? second : first;
  else if (!first.empty())
    result = first;
  else if (!second.empty())
    result = second;
  else
    return nullptr;
  return result.c_str();
}

void ToLocalRuntimePath(std::string& path) {
  std::string result = ProgramDir();
  if (!LocalRuntimeDir.empty()) {
    const int ups = 1 + CountChar(LocalRuntimeDir, '\\');
    for (int i = 0; i < ups; ++i) result += "..\\";
  }
  const std::size_t drive = path.find(":\\");
  if (drive != std::string::npos && drive + 2 < path.size()) {
    result += path.substr(drive + 2);
  } else {
    std::size_t b = 0;
    while (b < path.size() && path[b] == '\\') ++b;
    result += path.substr(b);
  }
  path = result;
}

std::string AdjustBookPath(std::string path) {
  if (IsNetworkPath(path)) return path;
  const bool absolute = path.size() > 1 && path.find(":\\") != std::string::npos;
  if (!absolute && path.size() > 1) {
    std::size_t b = 0;
    while (b < path.size() && path[b] == '\\') ++b;
    path.erase(0, b);
  }
  const std::string programDir = ProgramDir();
  const bool networkProgram = IsNetworkPath(programDir);
  if (absolute) {
    // A book named on the authoring drive is found on the drive the
    // program runs from.
    if (!networkProgram) {
      if (!programDir.empty()) path[0] = programDir[0];
    } else {
      ToLocalRuntimePath(path);
    }
    return path;
  }
  const std::string inProgramDir = programDir + path;
  if (FileExists(inProgramDir)) return inProgramDir;
  if (networkProgram) {
    std::string local = path;
    ToLocalRuntimePath(local);
    if (FileExists(local)) return local;
  } else if (!programDir.empty()) {
    const std::string atRoot = programDir.substr(0, 1) + ":\\" + path;
    if (FileExists(atRoot)) return atRoot;
  }
  return inProgramDir;
}

TBookLocation LocateBook(const std::string& parameter) {
  TBookLocation found;
  CallerWindow = nullptr;
  CloseFileContainer();
  LocalRuntimeDir.clear();

  if (!parameter.empty()) {
    std::string rest = parameter;
    if (const std::size_t at = rest.find(kExternalFileOption); at != std::string::npos) {
      rest.erase(at, std::strlen(kExternalFileOption));
      const TUSStrings fields(rest, '?');
      if (fields.Count() == 3) {
        found.Book = ProgramDir() + fields.GetAt(1);
        found.External = true;
        ExternalFileContainer = NewFileContainer(false);
        ExternalFileContainer->Open(false, fields.GetAt(0), 0);
        ActiveFileContainer = ExternalFileContainer.get();
        // Without a starting program that copied the book beside this one,
        // the book comes out of the container itself.
        std::string extracted;
        if (!FileExists(found.Book) && ExternalFileContainer->ExtractBook(fields.GetAt(1), extracted))
          found.Book = extracted;
        // A number from outside: the shut-down checks that it names a window.
        const unsigned long caller = std::strtoul(fields.GetAt(2).c_str(), nullptr, 10);
        CallerWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(caller & 0xFFFFFFFFu));
      }
    }
    if (!found.External && FileExists(rest)) found.Book = rest;
  }

  const std::string ini = ProgramDir() + RuntimeIniName;
  if ((found.Book.empty() || found.External) && FileExists(ini)) {
    std::string text = found.Book;
    if (!found.External) {
      const std::string sizeKey =
          "FILE" + std::to_string(ProgramInfo.ScreenWidth) + "x" + std::to_string(ProgramInfo.ScreenHeight);
      const std::string bySize = platform::ReadProfileString(ini, "AUTOSTART", sizeKey, "", kIniValueSize);
      const char* picked = PickFileForColourDepth(bySize.c_str());
      text = picked ? picked : platform::ReadProfileString(ini, "AUTOSTART", "FILE", "", kIniValueSize);
    }
    ProgramTitle = platform::ReadProfileString(ini, "AUTOSTART", "TASKNAME", "", kTaskNameSize);
    const std::string localDir = platform::ReadProfileString(ini, "AUTOSTART", "LOCAL_RUNTIME_DIR", "", kIniValueSize);
    LocalRuntimeDir = TrimChars(TrimBlanks(localDir), [](char c) { return c == '\\'; });
    text = TrimBlanks(text);
    if (!text.empty()) found.Book = AdjustBookPath(text);
  }
  return found;
}

// ---- the editor's settings ----
namespace {

constexpr const char* kEditorSection = "EDITOR";
constexpr COLORREF kLinealTextColor = 0x000000;
constexpr COLORREF kLinealMarkerColor = 0x0000FF;
constexpr COLORREF kLinealMarkerColorSel = 0xFF0000;
constexpr std::uint16_t kPcdBaseResolution = 3;

// Without a path: the shared ini in the Windows folder.
std::string EditorIni(const char* iniPath) { return iniPath ? iniPath : ProgramInfo.WindowsDir + SharedIniName; }

}  // namespace

void TEditOptions::SetDefaults() {
  Tab = 5;
  RasterWidth = 5;
  UseRaster = 0;
  UseStdData = 1;
  ItemJump = 1;
  AdjustItems = 0;
  BackupFile = 1;
  CreateZrtWhenSave = 1;
  Scroller = 0;
  DataPath = ProgramInfo.ProgramDirText;
  ItemShiftX = 0;
  ItemShiftY = 0;
  IncludeMediaFilesInExe = 1;
  MaxMediaFileSize = 2000000;
  ConvertPicturesToJpeg = 0;
  LinealWidth = 18;
  UseLinealH = 0;
  UseLinealV = 0;
  LinealUnit = 1;
  LinealTextColor = kLinealTextColor;
  LinealMarkerColor = kLinealMarkerColor;
  LinealMarkerColorSel = kLinealMarkerColorSel;
  UseLinealMarker = 1;
  PcdResolution = kPcdBaseResolution;
}

bool TEditOptions::Save(const char* iniPath) const {
  const std::string ini = EditorIni(iniPath);
  bool ok = true;
  auto put = [&](const char* key, const std::string& value) {
    ok = platform::WriteProfileValue(ini, kEditorSection, key, value) && ok;
  };
  auto num = [&](const char* key, long long value) { put(key, std::to_string(value)); };
  num("TAB", Tab);
  num("RASTERWIDTH", RasterWidth);
  num("USERASTER", UseRaster);
  num("USESTDDATA", UseStdData);
  num("ITEMJUMP", ItemJump);
  num("ADJUSTITEMS", AdjustItems);
  num("BACKUPFILE", BackupFile);
  num("CREATEZRTWHENSAVE", CreateZrtWhenSave);
  num("SCROLLER", Scroller);
  put("DATAPATH", DataPath);
  num("ITEMSHIFTX", ItemShiftX);
  num("ITEMSHIFTY", ItemShiftY);
  num("INCLUDE_MMFILES_IN_EXE", IncludeMediaFilesInExe ? 1 : 0);
  num("MAX_MMFILESIZE", MaxMediaFileSize);
  num("CONVERT_PICS_TO_JPEG", ConvertPicturesToJpeg ? 1 : 0);
  num("LINEALWIDTH", LinealWidth);
  num("USELINEAL_H", UseLinealH);
  num("USELINEAL_V", UseLinealV);
  num("LINEALUNIT", LinealUnit);
  num("LINEALTEXTCOLOR", LinealTextColor);
  num("LINEALMARKERCOLOR", LinealMarkerColor);
  num("LINEALMARKERCOLORSEL", LinealMarkerColorSel);
  num("USELINEALMARKER", UseLinealMarker);
  num("PCD_RESOLUTION", PcdResolution);
  return ok;
}

void TEditOptions::Load(const char* iniPath) {
  const std::string ini = EditorIni(iniPath);
  auto num = [&](const char* key, int def) { return platform::ReadProfileInt(ini, kEditorSection, key, def); };
  auto unsignedText = [&](const char* key, std::uint32_t def) {
    const std::string text = platform::ReadProfileString(ini, kEditorSection, key, std::to_string(def));
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  };
  Tab = num("TAB", 5);
  RasterWidth = num("RASTERWIDTH", 5);
  UseRaster = num("USERASTER", 0);
  UseStdData = num("USESTDDATA", 0);
  ItemJump = num("ITEMJUMP", 2);
  AdjustItems = num("ADJUSTITEMS", 0);
  BackupFile = num("BACKUPFILE", 1);
  CreateZrtWhenSave = num("CREATEZRTWHENSAVE", 1);
  Scroller = num("SCROLLER", 0);
  DataPath = platform::ReadProfileString(ini, kEditorSection, "DATAPATH", ProgramInfo.ProgramDirText, MAX_PATH);
  if (!IsDirectory(DataPath)) DataPath = ProgramInfo.ProgramDirText;
  ItemShiftX = num("ITEMSHIFTX", 0);
  ItemShiftY = num("ITEMSHIFTY", 0);
  IncludeMediaFilesInExe = num("INCLUDE_MMFILES_IN_EXE", 1) ? 1 : 0;
  MaxMediaFileSize = unsignedText("MAX_MMFILESIZE", 2000000);
  ConvertPicturesToJpeg = num("CONVERT_PICS_TO_JPEG", 0) ? 1 : 0;
  LinealWidth = num("LINEALWIDTH", 18);
  UseLinealH = num("USELINEAL_H", 0);
  UseLinealV = num("USELINEAL_V", 0);
  LinealUnit = num("LINEALUNIT", 1);
  LinealTextColor = unsignedText("LINEALTEXTCOLOR", kLinealTextColor);
  LinealMarkerColor = unsignedText("LINEALMARKERCOLOR", kLinealMarkerColor);
  LinealMarkerColorSel = unsignedText("LINEALMARKERCOLORSEL", kLinealMarkerColorSel);
  UseLinealMarker = num("USELINEALMARKER", 1);
  PcdResolution = static_cast<std::uint16_t>(num("PCD_RESOLUTION", kPcdBaseResolution));
}
