#pragma once
// The shell: command lines with the Windows quoting rules, starting programs
// and documents, and the shell's special folders.
//
// Programs start from an argument list (posix_spawn), never through a shell
// string: a Windows command line is split with the Windows rules, arguments
// that are absolute Windows paths become their Linux paths and the text
// becomes UTF-8. Documents, folders and URLs are opened with xdg-open.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

// The shell's answers of 32 and below are errors; the numbers are Windows'.
constexpr int SE_ERR_OOM = 0;
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOMEM = 8;
constexpr int SE_ERR_BADFORMAT = 11;
constexpr int SE_ERR_SHARE = 26;
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
constexpr int SE_ERR_DDETIMEOUT = 28;
constexpr int SE_ERR_DDEFAIL = 29;
constexpr int SE_ERR_DDEBUSY = 30;
constexpr int SE_ERR_NOASSOC = 31;
constexpr int SE_ERR_DLLNOTFOUND = 32;

// Shell folder ids the system asks for.
constexpr int CSIDL_DESKTOP = 0;
constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_STARTUP = 7;
constexpr int CSIDL_STARTMENU = 11;
constexpr int CSIDL_DESKTOPDIRECTORY = 16;
constexpr int CSIDL_FONTS = 20;

// Starts a command line (Windows form) as WinExec does: above 31 when the
// program started, else 0 (out of resources), 2 (file not found), 3 (path
// not found) or 11 (not a program). The show command goes to the
// program's windows.
UINT WinExec(const char* commandLine, UINT show);

// Help files open in the desktop's viewer for their type; the topic cannot
// be chosen from outside. FALSE without a file or a viewer.
constexpr UINT HELP_CONTEXT = 0x0001;
BOOL WinHelp(HWND window, const char* helpFile, UINT command, std::uintptr_t data);

namespace platform {

// Windows command-line rules. The first item of a command line that starts
// with its program runs to the next double quote when quoted, else to the
// first blank or tab, without backslash rules.
std::vector<std::string> SplitCommandLine(std::string_view line, bool startsWithProgram);
std::string QuoteArgument(std::string_view arg);
std::string JoinCommandLine(const std::vector<std::string>& args);

// The Linux form of one argument: an absolute Windows path on a known drive
// becomes its Linux path; everything becomes UTF-8.
std::string ToLinuxArgument(std::string_view arg);

// The Windows form of one argument of this process: a Linux path that
// exists, absolute or against the current folder, becomes its absolute
// Windows path; anything else is only recoded.
std::string ToWindowsArgument(const std::string& arg);
// This process's command line in Windows form: the program file, then each
// argument in its Windows form.
std::string CommandLine();
// Tests set the command line the process pretends to have; nothing restores the real one.
void SetCommandLineForTests(std::optional<std::string> line);

// A started process. Wait() blocks until it ends; a process nobody waits for
// is reaped in the background.
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit code (128 + signal for a process that a signal ended), -1 when
  // there is no process.
  int Wait();

 private:
  pid_t pid_ = -1;
};

// Starts a program with its arguments (Linux form, UTF-8); `folder` empty
// keeps the current folder. Returns 0 or the errno of the start.
int Spawn(const std::vector<std::string>& argv, const std::filesystem::path& folder, ChildProcess* process);

struct ShellResult {
  int code = SE_ERR_OOM;  // above 32 on success
  ChildProcess process;   // when asked for and a process was started
  bool Ok() const { return code > 32; }
};

// What "print" answers when the print system is missing or refuses the job.
constexpr int kPrintFailed = SE_ERR_DDEFAIL;

// Runs a shell verb on a file (Windows path, program name or URL).
// "open" (also an empty verb) starts a program with the parameters, or
// hands a document, folder or URL to xdg-open; "explore" opens a folder.
// "print" hands PDF, PostScript, plain text and pictures to the print
// system (lp, to the default printer) and returns once it took the job
// (kPrintFailed when it did not); other types are not printable
// (SE_ERR_NOASSOC). Other verbs have no handler here (SE_ERR_NOASSOC).
// The show command (SW_HIDE, SW_SHOWMINIMIZED, ...) goes to the started
// program's windows (see window/x11_show.h).
ShellResult ShellExecute(const char* verb, const char* file, const char* parameters, const char* folder,
                         bool keepProcess, int show = 1);

// The shell folder of an id, in Windows form, from the XDG folders; nothing
// for an id this layer does not know.
std::optional<std::string> SpecialFolder(int csidl);

}  // namespace platform
