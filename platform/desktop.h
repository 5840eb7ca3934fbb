#pragma once
// The desktop's own records of what the registry says about programs: file
// types (a MIME type with a glob for the extension, a .desktop entry that
// opens it, and the default application for the type) and autostart entries,
// after the XDG specifications, in the user's XDG data and config folders.
//
// Names and command lines come in Windows form (Windows-1252); the entries
// hold their Linux form (UTF-8).

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The Exec line of a desktop entry for a Windows command line that starts
// with its program; `withFile` appends the file the entry is asked to open.
std::string DesktopExecLine(std::string_view windowsCommandLine, bool withFile);

// Autostart entries stand for the values of the Run key, by value name.
std::filesystem::path AutostartEntryFile(std::string_view valueName);
bool WriteAutostartEntry(std::string_view valueName, std::string_view commandLine);
bool RemoveAutostartEntry(std::string_view valueName);

// The MIME type of an extension's file class ("ZAV" gives "application/x-zav-auto-file").
std::string MimeTypeOfExtension(std::string_view extension);
std::filesystem::path FileTypeEntryFile(std::string_view extension);  // the .desktop entry
std::filesystem::path FileTypePackageFile(std::string_view extension);  // the MIME package

// Makes the program of `command` (a Windows command line) the one that opens
// files of the extension: the MIME type with its glob, the entry and the
// default application. False when a file cannot be written.
bool InstallFileType(std::string_view extension, std::string_view description, std::string_view command);
// Removes what InstallFileType made; the default is removed only when it is ours.
bool RemoveFileType(std::string_view extension);

// A shell link is a launcher entry: the link file's ".lnk" (or any other
// extension) becomes ".desktop", and it starts the target in the working
// folder (a program directly, anything else through xdg-open), with the
// description as its comment. Paths in
// Windows form; false when the entry cannot be written.
std::filesystem::path ShellLinkFile(std::string_view linkFile);
bool WriteShellLink(std::string_view linkFile, std::string_view target, std::string_view workingFolder,
                    std::string_view description);

}  // namespace platform
