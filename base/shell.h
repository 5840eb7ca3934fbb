#pragma once
// The system's contact points with the shell and the registry outside its
// books: file types, the command line, starting documents and programs,
// shell folders and their placeholders, shell links, system error texts and
// entry points of loaded libraries.

#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/win_types.h"

// The library's own code for an operation the user cancelled.
constexpr DWORD ERROR_USER_CANCELLED = 1000000;

// Registers ".<extension>" as "<extension>_auto_file" with the open command
// "<command> %1" under HKEY_CLASSES_ROOT, and the same as the desktop's file
// type, so that file managers open such files with the program. The result
// is the registry's: a desktop that cannot take the type does not undo it.
bool RegisterFileType(const std::string& extension, const char* description, const std::string& command);
bool UnregisterFileType(const std::string& extension);
LONG DeleteRegistryKeyTree(HKEY parent, const char* name);
// The program of the open command registered for an extension key (".htm"),
// without its file argument and without quotes.
bool GetAssociatedOpenCommand(const std::string& extensionKey, std::string& command);

// The process's command line after the program name, leading blanks
// skipped and quotes removed; false when there is none, or, when an
// existing file is required, when it names none.
bool GetCommandLineParameter(std::string& text, bool mustExist);

// Opens or runs a file with a shell verb, optionally waiting for the started
// process while `window` is minimised; the show command goes to the started
// program's windows. Failures are shown in a message box.
bool ShellExecuteAndWait(const char* file, const char* parameters, const char* folder, int show, const char* verb,
                         bool wait, HWND window);
bool RunProgram(const std::string& program, const std::string& arguments, bool quoteArguments, int show,
                bool showError);

bool GetSpecialFolderPath(std::string& path, int folderId);
// Replaces the first folder placeholder of a text ("<WINDIR>", "<TEMPDIR>",
// "<STARTMENUDIR>", ...); false when there is none or it is unknown.
bool ExpandShellLinkPlaceholders(std::string_view text, const char* projectPath, std::string& out);
// A link to the target in the expanded folder and its subfolder (made when
// missing), as a desktop launcher (see platform/desktop.h).
bool CreateShellLink(std::string_view folder, std::string_view subfolder, std::string_view target,
                     const char* description, std::string_view linkFileName);

// The system's text for an error code; 1000000 is an operation the user
// cancelled. False, with the text empty, when the code has no message.
bool GetSystemErrorText(DWORD code, std::string& text);

// Fills `count` pairs of (void** slot, const char* entry name) from a library.
bool GetProcAddresses(HMODULE library, int count, ...);
