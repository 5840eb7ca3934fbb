/*
 * Checks command line splitting and quoting, file type registration, launching and printing,
 * special folders, library entries and shell links against the real file system. The launch tests
 * write small shell scripts into a temporary folder, start them under their Windows path and judge
 * the outcome by the files they leave, their exit codes and the recorded message boxes. Registry
 * keys, environment variables, the current folder and the command line set for tests are shared by
 * the whole process. A test that changes them therefore puts them back at its end, and new tests
 * have to do the same.
 */
#include "base/shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/desktop.h"
#include "platform/machine.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/plugin.h"
#include "platform/text_codec.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"
#include "platform/window/window.h"
#include "tests/base/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Gives the command's standard output without its trailing newlines. The exit status is not looked
// at, and a pipe that cannot be opened also gives an empty string.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Reads the unnamed value of a key below HKEY_CLASSES_ROOT. The two bracketed texts keep a missing
// key and a missing value apart from each other and from an empty value. The buffer limits this to
// values shorter than 256 bytes.
std::string DefaultValue(const std::string& key) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
  char buf[256] = {};
  DWORD size = sizeof buf;
  const LONG rc = RegQueryValueEx(k, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
}

// A shell script, executable, in a test folder.
fs::path Script(const testsupport::TempDir& dir, const std::string& name, const std::string& body) {
  const fs::path file = dir.Write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(file.c_str(), 0755);
  return file;
}

}  // namespace

TEST(CommandLines, SplitWithTheWindowsRules) {
  struct Case { const char* line; bool program; std::vector<std::string> want; };
  // With program set, the first word follows the simpler rule for program names: a quoted name
  // ends at the next quote, whatever stands before it. The last case shows the difference. Under
  // the argument rules its backslash would escape the quote, and the blank and x would join the
  // same word. In the doubled quote case each pair inside the quotes yields one quote character
  // and the final single one closes the word.
  const Case cases[] = {
      {"", false, {}},
      {"  a  b\tc ", false, {"a", "b", "c"}},
      {"\"a b\" c", false, {"a b", "c"}},
      {"a\"b c\"d", false, {"ab cd"}},
      {"\"\"", false, {""}},
      {"a\\\\b c\\", false, {"a\\\\b", "c\\"}},           // backslashes alone are literal
      {"\\\"x\\\"", false, {"\"x\""}},                     // an odd run before a quote escapes it
      {"\"a\\\\\" b", false, {"a\\", "b"}},                // an even run halves and the quote ends
      {"\"say \"\"hi\"\"\"", false, {"say \"hi\""}},       // doubled quotes inside quotes
      {"\"C:\\Program Files\\x.exe\" -a", true, {"C:\\Program Files\\x.exe", "-a"}},
      {"C:\\p\\run.exe\t\"C:\\B\\b.zrt\"", true, {"C:\\p\\run.exe", "C:\\B\\b.zrt"}},
      {"\"C:\\dir\\\" x", true, {"C:\\dir\\", "x"}},       // no backslash rules in the program name
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line, c.program), c.want) << c.line;
}

TEST(CommandLines, QuotingSurvivesSplitting) {
  // The first entry is split by the program name rule and so must not contain a quote itself. The
  // others are the awkward ones: an empty argument, which vanishes unless it is quoted,
  // backslashes at the end, and quotes with backslashes before them.
  const std::vector<std::string> args = {"C:\\Program Files\\zav\\zavrun32.exe", "plain", "two words", "",
                                         "end\\", "in \"quotes\"", "tail \\", "a\\\\\"b"};
  const std::string line = platform::JoinCommandLine(args);
  EXPECT_EQ(platform::SplitCommandLine(line, true), args) << line;
  EXPECT_EQ(platform::QuoteArgument("plain"), "plain");
  EXPECT_EQ(platform::QuoteArgument("two words"), "\"two words\"");
  // The blank forces quotes around the argument, and the final backslash is doubled so that it
  // does not escape the closing quote. Splitting halves the pair again.
  EXPECT_EQ(platform::QuoteArgument("tail \\"), "\"tail \\\\\"");
}

TEST(CommandLines, ExistingPathsTakeTheirFullWindowsFormOthersStayAsTheyAre) {
  testsupport::TempDir dir;
  dir.Write("demo/buch.zrt", "x");
  // The current folder belongs to the process, so it is kept here and set back before the
  // temporary folder goes away.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const std::string full = platform::ToWindowsPath((dir.Path() / "demo" / "buch.zrt").string());
  // Relative to the current folder, not the drive "d:" of "demo".
  EXPECT_EQ(platform::ToWindowsArgument("demo/buch.zrt"), full);
  EXPECT_EQ(platform::ToWindowsArgument("./demo/../demo/buch.zrt"), full);
  EXPECT_EQ(platform::ToWindowsArgument((dir.Path() / "demo" / "buch.zrt").string()), full);
  // A name that matches nothing on disk comes back unchanged. This is what keeps a switch such as
  // /x from being turned into a Windows path.
  EXPECT_EQ(platform::ToWindowsArgument("fehlt.zrt"), "fehlt.zrt");
  EXPECT_EQ(platform::ToWindowsArgument("/x"), "/x");
  std::filesystem::current_path(before);
  // Just the colon and backslash are checked, since the drive letter depends on where the
  // temporary folder lies.
  EXPECT_EQ(full.substr(1, 2), ":\\");
}

TEST(FileTypes, RegisteredTypesAreReadBackAndKnownToTheDesktop) {
  const std::string mime = platform::MimeTypeOfExtension("ZAVT");
  EXPECT_EQ(mime, "application/x-zavt-auto-file");
  // The description is passed in the single-byte Windows encoding, where E4 is the a umlaut. The
  // registry must give back the same byte, while the desktop entry checked further down must hold
  // the letter as UTF-8.
  ASSERT_TRUE(RegisterFileType("ZAVT", "Zav-Pr\xE4sentation", "C:\\p\\run.exe"));

  // Registration makes two linked keys: the extension names the type key, and the type key holds
  // the description and the open command. The lookups in lower case further down rely on key names
  // ignoring case.
  EXPECT_EQ(DefaultValue(".ZAVT"), "ZAVT_auto_file");
  EXPECT_EQ(DefaultValue("ZAVT_auto_file"), "Zav-Pr\xE4sentation");
  EXPECT_EQ(DefaultValue("zavt_auto_file\\shell\\open\\command"), "C:\\p\\run.exe %1");
  std::string command;
  ASSERT_TRUE(GetAssociatedOpenCommand(".zavt", command));
  EXPECT_EQ(command, "C:\\p\\run.exe ");  // cut before the bare %1

  // The desktop: the default application of the type, its entry and the glob.
  const std::string query = "env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION "
                            "-u GNOME_DESKTOP_SESSION_ID xdg-mime query default " + mime;
  // The query unsets the desktop variables because xdg-mime would otherwise pass the question to
  // the tools of the running desktop. Without them the answer comes from the generic XDG files.
  EXPECT_EQ(Output(query), "zavrun32-zavt.desktop");
  const std::string entry = testsupport::ReadFileBytes(platform::FileTypeEntryFile("ZAVT"));
  // The entry needs the Linux path of the program, and the registry's %1 turns into %f, the
  // desktop entry code for a single file.
  const std::string program = platform::ToLinuxPath("C:\\p\\run.exe");
  EXPECT_NE(entry.find("Exec=" + program + " %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=" + mime + ";\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Name=Zav-Präsentation\n"), std::string::npos) << entry;
  // This list is generated by update-mime-database, so its content is checked only where that tool
  // is installed. Its lines carry a weight in front of the type, hence the search for a part of
  // the line.
  const fs::path globs = platform::DataFolder().parent_path() / "mime" / "globs2";
  if (fs::exists("/usr/bin/update-mime-database")) {
    EXPECT_NE(testsupport::ReadFileBytes(globs).find(mime + ":*.zavt"), std::string::npos);
  }

  EXPECT_TRUE(UnregisterFileType("ZAVT"));
  EXPECT_EQ(DefaultValue(".ZAVT"), "<no key>");
  EXPECT_EQ(DefaultValue("ZAVT_auto_file"), "<no key>");
  // A failed lookup also empties the output, so the command found earlier does not survive in it.
  EXPECT_FALSE(GetAssociatedOpenCommand(".ZAVT", command));
  EXPECT_EQ(command, "");
  EXPECT_EQ(Output(query), "");
  EXPECT_FALSE(fs::exists(platform::FileTypeEntryFile("ZAVT")));
}

TEST(FileTypes, TheResultIsTheRegistrysWhateverTheDesktopDoes) {
  // A folder is put where the entry file belongs, so the entry cannot be written there. Both
  // registering and unregistering must still report success, because the registry part worked.
  const fs::path blocked = platform::FileTypeEntryFile("ZAVD");
  fs::create_directories(blocked);  // the desktop's entry cannot be written
  EXPECT_TRUE(RegisterFileType("ZAVD", nullptr, "C:\\p\\run.exe"));
  EXPECT_EQ(DefaultValue(".ZAVD"), "ZAVD_auto_file");
  EXPECT_EQ(DefaultValue("ZAVD_auto_file\\shell\\open\\command"), "C:\\p\\run.exe %1");
  EXPECT_TRUE(UnregisterFileType("ZAVD"));
  fs::remove_all(blocked);
}

TEST(FileTypes, OpenCommandsLoseTheirFileArgumentAndQuotes) {
  struct Case { const char* open; const char* want; };
  // The command is cut at %1 or at a switch like /dde, and everything behind the cut is lost: the
  // third case drops -r as well. A quoted %1 takes the blank before it along, a bare one leaves
  // that blank at the end.
  const Case cases[] = {
      {"\"C:\\Programme\\Browser\\browser.exe\" -nohome \"%1\"", "C:\\Programme\\Browser\\browser.exe -nohome"},
      {"\"C:\\Viewer\\view.exe\" /dde", "C:\\Viewer\\view.exe"},
      {"C:\\Edit\\edit.exe %1 -r", "C:\\Edit\\edit.exe "},
      {"C:\\Tool\\tool.exe", "C:\\Tool\\tool.exe"},
  };
  for (const auto& c : cases) {
    HKEY k = nullptr;
    // RegCreateKeyEx opens a key that already exists, so each round simply overwrites the values
    // of the round before and the keys need deleting only once, after the loop.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".zavcmd", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
    // The size counts the terminating zero: 11 characters and one more make 12. The command below
    // adds one for the same reason.
    RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("zavcmd_file"), 12);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "zavcmd_file\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &k, nullptr),
              0);
    RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.open),
                  static_cast<DWORD>(std::string(c.open).size() + 1));
    RegCloseKey(k);
    std::string command = "stale";
    EXPECT_TRUE(GetAssociatedOpenCommand(".zavcmd", command));
    EXPECT_EQ(command, c.want) << c.open;
  }
  EXPECT_EQ(DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, "zavcmd_file"), ERROR_SUCCESS);
  EXPECT_EQ(DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, ".zavcmd"), ERROR_SUCCESS);
  // An empty name is refused, as it would otherwise mean the root key itself. Deleting a tree that
  // is already gone is reported as not found, not as success.
  EXPECT_EQ(DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, ""), ERROR_BADKEY);
  EXPECT_EQ(DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, "zavcmd_file"), ERROR_FILE_NOT_FOUND);
}

TEST(ShellExecution, WaitingRunsTheProgramWithItsArgumentsAndNoShell) {
  testsupport::TempDir dir;
  // The sleep makes the wait visible: if the call returned early, out.txt would not be there yet
  // when it is read. The script redirects to its first argument, so that Windows path must reach
  // it as a Linux path.
  Script(dir, "args.sh", "sleep 0.2\nout=\"$1\"; shift\nprintf '%s\\n' \"$@\" > \"$out\"");
  // Semicolon, star and $HOME mean something to a shell. They must arrive as plain text, and only
  // the quotes around a b are used up in splitting.
  const std::string params = dir.Win("out.txt") + " \"a b\" c;rm * $HOME";
  platform::MessageBoxRecorder boxes;
  EXPECT_TRUE(ShellExecuteAndWait(dir.Win("args.sh").c_str(), params.c_str(), nullptr, 1, "open", true, nullptr));
  EXPECT_EQ(dir.Read("out.txt"), "a b\nc;rm\n*\n$HOME\n");
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ShellExecution, AWaitedProgramGivesItsExitCodeAndRunsInTheFolder) {
  testsupport::TempDir dir;
  Script(dir, "exit.sh", "pwd > where.txt\nexit 7");
  fs::create_directories(dir.Path() / "work");
  // The script writes where.txt under a relative name, so finding the file in work already proves
  // the folder was set. The expected path is made canonical in case the temporary folder is
  // reached through a symbolic link.
  platform::ShellResult r =
      platform::ShellExecute("open", dir.Win("exit.sh").c_str(), nullptr, dir.Win("work").c_str(), true);
  ASSERT_TRUE(r.Ok()) << r.code;
  EXPECT_EQ(r.process.Wait(), 7);
  EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "work" / "where.txt"),
            fs::canonical(dir.Path() / "work").string() + "\n");
  EXPECT_EQ(r.process.Wait(), -1);  // waited for once
}

TEST(ShellExecution, FailuresShowTheShellsReason) {
  testsupport::TempDir dir;
  dir.Write("daten.zip", std::string("PK\x03\x04", 4) + std::string(26, '\0'));
  struct Case { std::string file; const char* params; const char* verb; std::string want; };
  // The text is the file, a blank, the parameters, an empty line and the reason. The blank stays
  // when there are no parameters. A missing file in an existing folder and a missing folder give
  // different reasons.
  const Case cases[] = {
      {dir.Win("missing.exe"), "-p", "open", dir.Win("missing.exe") + " -p\n\nThe specified file was not found."},
      {dir.Win("no\\where\\x.exe"), nullptr, "open", dir.Win("no\\where\\x.exe") + " \n\nThe specified path was not found."},
      {dir.Win("daten.zip"), nullptr, "print", dir.Win("daten.zip") +
           " \n\nThere is no application associated with the given file name extension. This error will also be "
           "returned if you attempt to print a file that is not printable."},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, so that the count of one box covers this launch alone.
    platform::MessageBoxRecorder boxes;
    EXPECT_FALSE(ShellExecuteAndWait(c.file.c_str(), c.params, nullptr, 1, c.verb, false, nullptr));
    ASSERT_EQ(boxes.Shown().size(), 1u) << c.file;
    EXPECT_EQ(boxes.Shown()[0].text, c.want);
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(boxes.Shown()[0].type, MB_ICONINFORMATION | MB_SETFOREGROUND);
  }
  // No file: the parameters take its place.
  platform::MessageBoxRecorder boxes;
  EXPECT_FALSE(ShellExecuteAndWait(nullptr, dir.Win("gone.exe").c_str(), nullptr, 1, "open", true, nullptr));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, dir.Win("gone.exe") + " \n\nThe specified file was not found.");
}

// "print" hands what the print system prints as it is to lp and answers
// once lp took the job; other types are not printable.
TEST(ShellExecution, PrintingHandsPrintableFilesToThePrintSystem) {
  testsupport::TempDir dir;
  Script(dir, "bin/lp", "printf '%s\\n' \"$@\" >> \"$LP_LOG\"\nexit ${LP_EXIT:-0}");
  const std::string log = (dir.Path() / "lp.log").string();
  testsupport::ScopedEnv path("PATH", (dir.Path() / "bin").string() + ":" + std::getenv("PATH"));
  testsupport::ScopedEnv logged("LP_LOG", log);
  struct Case {
    const char* name;
    std::string bytes;
    bool printable;
  } cases[] = {{"brief.pdf", "%PDF-1.4\n%\xE2\xE3\n", true},
               {"seite.ps", "%!PS-Adobe-3.0\n", true},
               {"notiz.txt", "Hallo\n", true},
               {"Bild.PNG", std::string("\x89PNG\r\n\x1A\n", 8), true},
               {"foto.jpg", std::string("\xFF\xD8\xFF\xE0", 4), true},
               {"daten.zip", std::string("PK\x03\x04", 4) + std::string(26, '\0'), false},
               {"klang.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), false}};
  // Names and contents agree in every case. The binary contents are built with explicit lengths;
  // for the sound file this is essential, since its header holds zero bytes and a plain literal
  // would end after five characters.
  for (const Case& c : cases) {
    dir.Write(c.name, c.bytes);
    // The script appends, so a log left over from the previous case would spoil both the
    // comparison and the check that lp was not run.
    fs::remove(log);
    platform::ShellResult r = platform::ShellExecute("print", dir.Win(c.name).c_str(), nullptr, nullptr, false);
    if (c.printable) {
      EXPECT_TRUE(r.Ok()) << c.name << " " << r.code;
      // Exactly one line means that lp was called once, with the Linux path as its sole argument.
      EXPECT_EQ(testsupport::ReadFileBytes(log), (dir.Path() / c.name).string() + "\n") << c.name;
    } else {
      EXPECT_EQ(r.code, SE_ERR_NOASSOC) << c.name;
      EXPECT_FALSE(fs::exists(log)) << c.name;
    }
  }
  // A print system that refuses the job: a failure, shown.
  testsupport::ScopedEnv refused("LP_EXIT", "1");
  platform::MessageBoxRecorder boxes;
  EXPECT_FALSE(ShellExecuteAndWait(dir.Win("notiz.txt").c_str(), nullptr, nullptr, 1, "print", true, nullptr));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, dir.Win("notiz.txt") + " \n\nThe DDE transaction failed.");
}

// Without a print server, or without the print system at all, nothing is
// printed and the answer says so.
TEST(ShellExecution, PrintingWithoutAPrintServerFails) {
  testsupport::TempDir dir;
  dir.Write("notiz.txt", "Hallo\n");
  if (fs::exists("/usr/bin/lp")) {
    // Points the real lp at a socket that does not exist. The variable lasts only for this block,
    // so the second half fails purely because PATH holds a single empty folder and no lp can be
    // found.
    testsupport::ScopedEnv server("CUPS_SERVER", (dir.Path() / "kein-cups.sock").string());
    const platform::ShellResult r = platform::ShellExecute("print", dir.Win("notiz.txt").c_str(), nullptr, nullptr, false);
    EXPECT_EQ(r.code, platform::kPrintFailed);
  }
  fs::create_directories(dir.Path() / "leer");
  testsupport::ScopedEnv path("PATH", (dir.Path() / "leer").string());
  const platform::ShellResult r = platform::ShellExecute("print", dir.Win("notiz.txt").c_str(), nullptr, nullptr, false);
  EXPECT_EQ(r.code, platform::kPrintFailed);
  EXPECT_FALSE(r.Ok());
}

TEST(ShellExecution, WaitingGivesTheWindowBackShownNormally) {
  TWindow frame(nullptr, "Rahmen");
  ASSERT_TRUE(frame.Create());
  const HWND window = frame.GetHandle();
  testsupport::TempDir dir;
  Script(dir, "ok.sh", "exit 0");
  // Success and failure must both bring the window back, so each round minimizes it again first.
  // Otherwise the second round would start with a restored window and prove nothing.
  for (const bool startsOk : {true, false}) {
    ShowWindow(window, SW_SHOWMINIMIZED);
    ASSERT_TRUE(IsIconic(window));
    platform::MessageBoxRecorder boxes;
    EXPECT_EQ(ShellExecuteAndWait(dir.Win(startsOk ? "ok.sh" : "none.sh").c_str(), nullptr, nullptr, 1, "open",
                                  true, window),
              startsOk);
    EXPECT_FALSE(IsIconic(window)) << startsOk;  // also after a failure
    EXPECT_TRUE(IsWindowVisible(window));
  }
  // Without waiting the window is left alone.
  ShowWindow(window, SW_SHOWMINIMIZED);
  EXPECT_TRUE(ShellExecuteAndWait("Z:\\bin\\true", nullptr, nullptr, 1, "open", false, window));
  EXPECT_TRUE(IsIconic(window));
}

TEST(ShellExecution, RunProgramQuotesAndReportsTheCommandLine) {
  testsupport::TempDir dir;
  Script(dir, "touch.sh", "touch \"$1\"");
  platform::MessageBoxRecorder boxes;
  // The blanks after the program name must be trimmed, or the script would not be found. The call
  // does not wait for the program, hence the polling below, which gives up after 500 pauses of 10
  // ms, about five seconds.
  EXPECT_TRUE(RunProgram(dir.Win("touch.sh") + "  ", dir.Win("made.txt"), false, 1, true));
  EXPECT_TRUE(boxes.Shown().empty());
  // The program runs on its own; it has started when its file appears.
  for (int i = 0; i < 500 && !fs::exists(dir.Path() / "made.txt"); ++i) ::usleep(10000);
  EXPECT_TRUE(fs::exists(dir.Path() / "made.txt"));

  EXPECT_FALSE(RunProgram("C:\\no where\\prog.exe ", "two words", true, 1, true));
  EXPECT_FALSE(RunProgram("C:\\no where\\prog.exe", "two words", false, 1, false));
  // Both calls above fail, one with true and one with false as the last argument, and only one box
  // may appear. Its text is the command line with the trailing blank removed and both parts
  // quoted, as each contains a blank.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "\"C:\\no where\\prog.exe\" \"two words\"");
  EXPECT_EQ(boxes.Shown()[0].type, MB_ICONERROR | MB_SETFOREGROUND);
}

TEST(ShellFolders, SpecialFoldersComeFromTheXdgFolders) {
  std::string path = "unchanged";
  ASSERT_TRUE(GetSpecialFolderPath(path, CSIDL_STARTUP));
  // The program's own folder lies inside the XDG configuration folder, so its parent is where
  // autostart belongs. The data folder and applications relate in the same way.
  EXPECT_EQ(platform::ToLinuxPath(path), (platform::ConfigFolder().parent_path() / "autostart").string());
  ASSERT_TRUE(GetSpecialFolderPath(path, CSIDL_PROGRAMS));
  EXPECT_EQ(platform::ToLinuxPath(path), (platform::DataFolder().parent_path() / "applications").string());
  for (int id : {CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_FONTS, CSIDL_STARTMENU}) {
    EXPECT_TRUE(GetSpecialFolderPath(path, id)) << id;
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  }
  path = "unchanged";
  // An unknown folder number leaves the output alone, unlike GetAssociatedOpenCommand, which
  // empties it on failure.
  EXPECT_FALSE(GetSpecialFolderPath(path, 9999));
  EXPECT_EQ(path, "unchanged");
}

TEST(LibraryEntries, ResolvedInOrderUntilOneIsMissing) {
  // ZAV_TEST_BIN must be set in the environment, because a path cannot be built from the null
  // pointer getenv gives otherwise.
  const fs::path plugin = fs::path(std::getenv("ZAV_TEST_BIN")) / "tests" / "test_plugin.so";
  HMODULE module = LoadLibrary(platform::ToWindowsPath(plugin.string()).c_str());
  ASSERT_NE(module, nullptr);
  void* answer = nullptr;
  void* second = nullptr;
  // After the count come pairs of a pointer's address and an entry name. The compiler cannot check
  // them, so the count has to match the pairs.
  EXPECT_TRUE(GetProcAddresses(module, 1, &answer, "PLUGIN_ANSWER"));
  EXPECT_EQ(reinterpret_cast<int (*)(int)>(answer)(4), 8);
  answer = nullptr;
  // The first entry is found and stored before the second one fails, so after a false result a
  // caller may hold some valid pointers. They are usable only until FreeLibrary.
  EXPECT_FALSE(GetProcAddresses(module, 2, &answer, "PLUGIN_ANSWER", &second, "NO_SUCH_ENTRY"));
  EXPECT_NE(answer, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(GetProcAddresses(module, 0));
  EXPECT_FALSE(GetProcAddresses(nullptr, 1, &answer, "PLUGIN_ANSWER"));
  FreeLibrary(module);
}

TEST(CommandLines, TheParameterAfterTheProgramName) {
  testsupport::TempDir dir;
  dir.Write("demo.zrt", "book");
  const std::string book = dir.Win("demo.zrt");
  struct Case { std::string line; bool mustExist; bool ok; std::string want; };
  // The rest of the line comes back as one text without its quotes, so a "b c" d becomes a b c d.
  // With no parameter the output is emptied. When the file must exist but does not, the result is
  // false, yet the output still holds the name.
  const Case cases[] = {
      {"\"C:\\Programme\\Zav\\zavrun32.exe\" \"" + book + "\"", true, true, book},
      {"\"C:\\Programme\\Zav\\zavrun32.exe\"", false, false, ""},
      {"\"C:\\Programme\\Zav\\zavrun32.exe", false, false, ""},  // no closing quote
      {"zavrun32.exe", false, false, ""},
      {"zavrun32.exe ", false, false, ""},
      {"zavrun32.exe    a \"b c\" d", false, true, "a b c d"},
      {"zavrun32.exe\tbook", false, true, "book"},  // a tab ends the program name too
      {"zavrun32.exe \tbook", false, true, "\tbook"},  // but only blanks are skipped
      {"zavrun32.exe " + dir.Win("none.zrt"), true, false, dir.Win("none.zrt")},
      {"zavrun32.exe " + dir.Win("none.zrt"), false, true, dir.Win("none.zrt")},
  };
  for (const auto& c : cases) {
    // Replaces the command line for the whole process. The loop uses only EXPECT checks, so a
    // failing case cannot skip the reset after it.
    platform::SetCommandLineForTests(c.line);
    std::string text = "stale";
    EXPECT_EQ(GetCommandLineParameter(text, c.mustExist), c.ok) << c.line;
    EXPECT_EQ(text, c.want) << c.line;
  }
  platform::SetCommandLineForTests(std::nullopt);
}

TEST(ShellFolders, PlaceholdersExpandTheFirstOne) {
  // <CURRENTDIR> expands to the folder of the program named here, which is why the case below
  // expects C:\Zav\Daten.
  platform::SetCommandLineForTests("\"C:\\Zav\\zavrun32.exe\"");
  std::string temp, startup, user;
  GetTempDirectory(temp);
  // Expanded folders end in a backslash, so <TEMPDIR>a gives the folder, a backslash and a. The
  // startup folder is the exception and gets no backslash added, hence the explicit one in its
  // case.
  AddBackslash(temp);
  ASSERT_TRUE(GetSpecialFolderPath(startup, CSIDL_STARTUP));
  char name[256];
  ASSERT_GT(GetEnvironmentVariable("USERNAME", name, sizeof name), 0u);
  struct Case { std::string text; const char* project; bool ok; std::string want; };
  const Case cases[] = {
      {"<WINDIR>Fonts", nullptr, true, "C:\\WINDOWS\\Fonts"},
      {"<winsysdir>", nullptr, true, "C:\\WINDOWS\\SYSTEM32\\"},
      {"x<WINDISK>:\\", nullptr, true, "xC:\\"},
      {"<TEMPDIR>a<WINDIR>", nullptr, true, temp + "a<WINDIR>"},  // only the first
      {"<CURRENTDIR>Daten", nullptr, true, "C:\\Zav\\Daten"},
      {"<CURRENTPROJECTDIR>Bilder", "C:\\Buecher\\demo.zrt", true, "C:\\Buecher\\Bilder"},
      {"<CURRENTPROJECTDIR>Bilder", nullptr, false, "<CURRENTPROJECTDIR>Bilder"},
      {"<INSTALLDIR>Zav", nullptr, true, "C:\\Program Files\\Zav"},
      {"<COMMONFILESDIR>", nullptr, true, "C:\\Program Files\\Common Files\\"},
      {"<STARTUPDIR>Zav", nullptr, true, startup + "\\Zav"},
      {"<USERNAME> and the rest", nullptr, true, name},  // the variable is the whole output
      {"<NOSUCHDIR>x", nullptr, false, "<NOSUCHDIR>x"},
      {"no placeholder", nullptr, false, "no placeholder"},
      {"<WINDIR", nullptr, false, "<WINDIR"},
      {"<WINDIR>" + std::string(252, 'x'), nullptr, false, "<WINDIR>" + std::string(252, 'x')},
  };
  for (const auto& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(ExpandShellLinkPlaceholders(c.text, c.project, out), c.ok) << c.text;
    EXPECT_EQ(out, c.want) << c.text;
  }
  platform::SetCommandLineForTests(std::nullopt);
}

TEST(ShellFolders, ShellLinksAreLaunchersInTheExpandedFolder) {
  testsupport::TempDir dir;
  Script(dir, "run.sh", "exit 0");
  // The group name loses its leading backslashes and trailing blanks, giving the folder Zav
  // Gruppe. The link name's .lnk is replaced by .desktop and left out of the shown name.
  ASSERT_TRUE(CreateShellLink("<STARTUPDIR>", "\\\\Zav Gruppe  ", dir.Win("run.sh"), "Startet die Pr\xE4sentation",
                              "Demo.lnk"));
  const fs::path link = platform::ConfigFolder().parent_path() / "autostart" / "Zav Gruppe" / "Demo.desktop";
  const std::string entry = testsupport::ReadFileBytes(link);
  EXPECT_NE(entry.find("Name=Demo\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Comment=Startet die Präsentation\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Exec=" + (dir.Path() / "run.sh").string() + "\n"), std::string::npos) << entry;
  // The working folder is taken from the program's path and keeps its trailing slash.
  EXPECT_NE(entry.find("Path=" + dir.Path().string() + "/\n"), std::string::npos) << entry;
  fs::remove_all(link.parent_path());
  EXPECT_FALSE(CreateShellLink("<NOSUCHDIR>", "x", dir.Win("run.sh"), nullptr, "Demo.lnk"));
}

TEST(FileTypes, AFreshStoreOpensWebPagesWithTheDesktopsBrowser) {
  testsupport::TempDir fresh;
  // An empty configuration folder stands for a first start with no stored registry. The answers
  // for web pages must then come from built-in defaults, and asking for them must not create the
  // registry file.
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", fresh.Path().string());
  std::string command;
  ASSERT_TRUE(GetAssociatedOpenCommand(".htm", command));
  EXPECT_EQ(command, "xdg-open");
  EXPECT_TRUE(GetAssociatedOpenCommand(".HTML", command));
  EXPECT_FALSE(fs::exists(platform::RegistryFile(HKEY_CURRENT_USER)));  // reading writes nothing
}
