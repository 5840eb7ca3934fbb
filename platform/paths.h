#pragma once
// Inside the system every path is a Windows path: drive letter, backslashes,
// any case. This is the one mapping to and from Linux paths.
//
// "Z:" is the Linux root. Other drive letters map through a table: "C:"
// defaults to a folder under the user's XDG data folder, and ZAV_DRIVE_<L>
// in the environment sets any letter. Each component is matched without
// regard to case against what exists; a missing tail keeps its spelling so
// that it can be created.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folder a drive letter stands for, or nothing when the drive is unknown.
std::optional<std::filesystem::path> DriveFolder(char letter);
// Maps a drive letter to a folder (settings and tests); an empty path unmaps it.
void MapDrive(char letter, const std::filesystem::path& folder);

// Windows path (Windows-1252) to Linux path (UTF-8). Relative paths stay
// relative to the current folder. A path on an unknown drive gives an empty
// result, which names nothing.
std::string ToLinuxPath(std::string_view windowsPath);

// Linux path (UTF-8) to its Windows form (Windows-1252): under the deepest
// mapped drive folder that holds it, else under "Z:".
std::string ToWindowsPath(std::string_view linuxPath);

// The program file, the temporary folder and the home folder, in Linux form.
std::filesystem::path ProgramFile();
std::filesystem::path TempFolder();
std::filesystem::path HomeFolder();
// $XDG_DATA_HOME/zavrun32 and $XDG_CONFIG_HOME/zavrun32 (not created here).
std::filesystem::path DataFolder();
std::filesystem::path ConfigFolder();

// The program's own file name with the folder of the program file
// overridable (tests run from their own folder but ask for the program's).
void SetProgramFileForTests(const std::filesystem::path& file);

}  // namespace platform
