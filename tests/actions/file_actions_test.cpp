// Copying with the overwrite question, unpacking zip archives with their
// progress, the install offer's question, starting programs from argument
// lists and loading another project, on a presented book.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "actions/file_actions.h"
#include "base/strings.h"
#include "book/object_manager.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "tests/actions/actions_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::DialogAnswer;

// A zip archive of (name, content) entries, stored or deflated.
void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries,
              int method = Z_DEFLATED) {
  // A failed ASSERT in this helper returns from the helper alone, so the calling test goes on with
  // an incomplete archive and reports further failures after this one.
  zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    // The name goes in as given, so the tests can write entries such as "../boese.txt". Method 0
    // stores the content and takes level 0 with it; a non-zero method takes the default
    // compression level.
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    method ? Z_DEFAULT_COMPRESSION : 0, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
    zipCloseFileInZip(zip);
  }
  // Closing writes the central directory, without which the file is not a complete archive, so
  // this has to come before a test reads it or PatchMethod searches it.
  zipClose(zip, nullptr);
}

// Rewrites the method fields of every local and central header.
void PatchMethod(const fs::path& file, std::uint16_t method) {
  // The signatures are searched for in the raw bytes, not found by walking the archive, so entry
  // contents used with this helper must not contain them.
  std::string bytes = testsupport::ReadFileBytes(file);
  // The method field lies 8 bytes into a local header and 10 bytes into a central one. Both copies
  // have to change, or the two headers would contradict each other. The explicit length 4 fixes
  // how many bytes of the literal count.
  for (auto [signature, at] : {std::pair{std::string("PK\x03\x04", 4), 8}, std::pair{std::string("PK\x01\x02", 4), 10}})
    for (auto p = bytes.find(signature); p != std::string::npos; p = bytes.find(signature, p + 4)) {
      // Zip fields are little-endian: method 14 becomes the bytes 0E 00.
      bytes[p + at] = static_cast<char>(method & 0xFF);
      bytes[p + at + 1] = static_cast<char>(method >> 8);
    }
  // The temporary stream is closed at the end of this statement, so the patched bytes are on file
  // when the function returns.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Tests queue the answers for dialogs and message boxes first, then run an action, then look at
// what was shown and at the files in dir_. An answer queued after RunKind would come too late for
// the dialog it is meant for.
class FileActionsTest : public actionstest::ActionsBook {
 protected:
  // The action is taken by value, so setting Book here leaves the caller's action as it was, and a
  // test can change a flag and run the same one again.
  void RunKind(TActionStruct action) {
    TActionInterpreter interpreter([](const std::string&) {});
    action.Book = book_;
    interpreter.Run(*book_, action, -1);
  }
  // The copy dialog's answer: the path typed, then OK.
  DialogAnswer& AnswerFolder(const std::string& path) {
    // The reference returned is the queued answer itself, so a caller can chain further steps to
    // it.
    return answers_.Answer("IDD_COPYFOLDER").SetText(TCopyFolderDialog::kPath, path).Press(IDOK);
  }
  // The texts add up over several runs until Boxes.Clear(), so a count covers everything since the
  // last clear.
  std::vector<std::string> Boxes() { return answers_.Boxes.TextsUtf8(); }
  // Resource texts are in code page 1252 while Boxes() gives UTF-8; without the conversion a text
  // with umlauts would not compare equal.
  static std::string Utf8(int id) { return platform::Cp1252ToUtf8(LoadResString(id)); }
};

// The source loses its write permission before the copy, so a writable copy shows that the
// permission was not simply carried over. File2 is just the dialog's proposal: the folder typed
// there decides, and the file keeps its own name inside it.
TEST_F(FileActionsTest, ACopyAsksBeforeItReplacesAFileAndTheCopyIsWritable) {
  dir_.Write("quelle.txt", "neu");
  fs::create_directory(dir_.Path() / "ziel");
  fs::permissions(dir_.Path() / "quelle.txt", fs::perms::owner_write, fs::perm_options::remove);
  TActionStruct copy = actionstest::Action(14);
  copy.File1 = dir_.Win("quelle.txt");
  copy.File2 = dir_.Win("vorschlag");

  AnswerFolder(dir_.Win("ziel"));
  RunKind(copy);
  ASSERT_EQ(answers_.Shown().size(), 1u);
  // The dialog proposes the action's target and names the file.
  EXPECT_EQ(answers_.Shown()[0].texts.at(TCopyFolderDialog::kPath), dir_.Win("vorschlag"));
  EXPECT_EQ(answers_.Shown()[0].texts.at(TCopyFolderDialog::kPrompt), "Datei 'quelle.txt' kopieren nach:");
  const fs::path target = dir_.Path() / "ziel" / "quelle.txt";
  EXPECT_EQ(testsupport::ReadFileBytes(target), "neu");
  EXPECT_TRUE((fs::status(target).permissions() & fs::perms::owner_write) != fs::perms::none);
  EXPECT_TRUE(Boxes().empty());

  // An existing file: No keeps it, Yes replaces it.
  std::ofstream(target) << "alt";
  AnswerFolder(dir_.Win("ziel"));
  // The old content "alt" differs from the source's "neu", so the content alone tells whether the
  // file was replaced. The box answer is queued before the run, like the folder.
  answers_.Boxes.Answer(IDNO);
  RunKind(copy);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("ist bereits vorhanden"), std::string::npos) << Boxes()[0];
  EXPECT_NE(Boxes()[0].find("quelle.txt"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFileBytes(target), "alt");
  AnswerFolder(dir_.Win("ziel"));
  answers_.Boxes.Answer(IDYES);
  RunKind(copy);
  EXPECT_EQ(testsupport::ReadFileBytes(target), "neu");

  // Cancel copies nothing.
  fs::remove(target);
  // The target was removed just before, so its absence afterwards proves that the cancelled dialog
  // copied nothing.
  answers_.Answer("IDD_COPYFOLDER").Press(IDCANCEL);
  RunKind(copy);
  EXPECT_FALSE(fs::exists(target));
}

// File1 carries both paths, separated by a blank and with blanks in front: "  <q> <z>" gives
// source q and proposed target z. This works as long as the temporary folder's path has no blank,
// since the split is at the first one.
TEST_F(FileActionsTest, AFolderCopyTakesSourceAndTargetFromOneTextAndItsSubfolders) {
  fs::create_directories(dir_.Path() / "q" / "unter");
  dir_.Write("q/a.txt", "a");
  dir_.Write("q/unter/b.txt", "b");
  fs::permissions(dir_.Path() / "q" / "unter" / "b.txt", fs::perms::owner_write, fs::perm_options::remove);
  TActionStruct copy = actionstest::Action(16);
  copy.File1 = "  " + dir_.Win("q") + " " + dir_.Win("z");
  copy.Flags |= 0x4 | 0x8;  // subfolders, remove write protection
  // No path is typed, so OK confirms the proposed folder z.
  answers_.Answer("IDD_COPYFOLDER").Press(IDOK);
  RunKind(copy);
  ASSERT_EQ(answers_.Shown().size(), 1u);
  EXPECT_EQ(answers_.Shown()[0].texts.at(TCopyFolderDialog::kPath), dir_.Win("z"));
  EXPECT_EQ(answers_.Shown()[0].texts.at(TCopyFolderDialog::kPrompt), "Verzeichnis '" + dir_.Win("q") + "' kopieren nach:");
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "z" / "a.txt"), "a");
  const fs::path deep = dir_.Path() / "z" / "unter" / "b.txt";
  EXPECT_EQ(testsupport::ReadFileBytes(deep), "b");
  // The source b.txt is read-only; flag 0x8 is what makes this copy writable.
  EXPECT_TRUE((fs::status(deep).permissions() & fs::perms::owner_write) != fs::perms::none);

  // Without subfolders only the folder's own files; an existing one is
  // asked for, and Cancel stops the copy.
  fs::remove_all(dir_.Path() / "z");
  // Only the subfolder flag is cleared, and z was removed first so that a.txt can be copied
  // without a question.
  copy.Flags &= ~0x4u;
  answers_.Answer("IDD_COPYFOLDER").Press(IDOK);
  RunKind(copy);
  EXPECT_TRUE(fs::exists(dir_.Path() / "z" / "a.txt"));
  EXPECT_FALSE(fs::exists(dir_.Path() / "z" / "unter"));
  answers_.Answer("IDD_COPYFOLDER").Press(IDOK);
  answers_.Boxes.Answer(IDCANCEL);
  RunKind(copy);
  // Boxes were not cleared in this test, so a count of one also shows that the first two copies
  // asked nothing.
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST(FileActionHelpers, TextsOfTheFolderCopyAndTheInstallOffer) {
  // The source's folders without their drive are appended to the target. Both spellings, with and
  // without closing backslashes, give the same result with one backslash at the end.
  EXPECT_EQ(AppendSourceFolder("C:\\Daten\\Bilder\\", "D:\\Ziel\\"), "D:\\Ziel\\Daten\\Bilder\\");
  EXPECT_EQ(AppendSourceFolder("C:\\Daten\\Bilder", "D:\\Ziel"), "D:\\Ziel\\Daten\\Bilder\\");

  struct Split {
    std::string first, second, wantFirst, wantSecond;
  };
  // The outer blanks go and the cut is at the first inner blank: " a b  c " gives "a" and "b  c",
  // whose double blank stays. A second text that is already filled keeps both as they are, so "a
  // b" with "z" is not split.
  for (const Split& c : {Split{" a b  c ", "", "a", "b  c"}, Split{"a", "", "a", ""}, Split{"a b", "z", "a b", "z"},
                         Split{"", "z", "", "z"}}) {
    std::string first = c.first, second = c.second;
    SplitAtFirstBlank(first, second);
    EXPECT_EQ(first, c.wantFirst) << c.first;
    EXPECT_EQ(second, c.wantSecond) << c.first;
  }

  const std::string head = "Die zum Starten des Dokumentes passende Anwendung konnte nicht gefunden werden.";
  std::string installer;
  // The part before the comma is the application's name, the part after it the installer. The
  // placeholder stays in the installer text at this stage.
  EXPECT_EQ(platform::Cp1252ToUtf8(InstallOfferQuestion("Textprogramm,<CURRENTDIR>\\setup.exe", installer)),
            head + "\nSoll die Anwendung\n\nTextprogramm\n\ninstalliert werden?");
  EXPECT_EQ(installer, "<CURRENTDIR>\\setup.exe");
  // Without a comma the whole text is the installer, its leading blank included, and the question
  // names no application. The installer variable is overwritten from the call before.
  EXPECT_EQ(platform::Cp1252ToUtf8(InstallOfferQuestion(" setup.exe", installer)),
            head + "\nSoll die Anwendung installiert werden?");
  EXPECT_EQ(installer, " setup.exe");
}

TEST_F(FileActionsTest, AnArchiveUnpacksWithItsFoldersOrFlatAndReportsTheResult) {
  // The second entry is larger than 64 KiB (70000 against 65536 bytes), so a file cut off at that
  // size would fail the size check below.
  WriteZip(dir_.Path() / "paket.zip", {{"oben.txt", "1"}, {"Unter/tief.txt", std::string(70000, 'x')}});
  TActionStruct unzip = actionstest::Action(15);
  unzip.File1 = dir_.Win("paket.zip");
  unzip.Text = "tief.txt";
  unzip.InfoText = "Lies mich";
  unzip.Flags |= 0x4;  // keep folders
  // The start is switched off: nothing is opened.
  answers_.Answer("IDD_COPYFOLDER")
      .SetText(TCopyFolderDialog::kPath, dir_.Win("aus"))
      .Check(TCopyFolderDialog::kStartFile, BST_UNCHECKED)
      .Press(IDOK);
  RunKind(unzip);
  ASSERT_EQ(answers_.Shown().size(), 1u);
  EXPECT_EQ(answers_.Shown()[0].texts.at(TCopyFolderDialog::kPrompt), "ZIP-Archiv 'paket.zip' entpacken nach:");
  EXPECT_EQ(answers_.Shown()[0].texts.at(TCopyFolderDialog::kStartFile), "Nach dem Entpacken Datei tief.txt starten.");
  EXPECT_EQ(answers_.Shown()[0].texts.at(TCopyFolderDialog::kInformation), "Lies mich");
  // The unchecked box in the dialog has to reach this global, otherwise tief.txt would be opened
  // after unpacking.
  EXPECT_EQ(StartAfterUnpacking, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Utf8(2141)});
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "aus" / "oben.txt"), "1");
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "aus" / "Unter" / "tief.txt").size(), 70000u);
  // The progress window has gone at the end.
  EXPECT_EQ(UnzipProgressDialog(), nullptr);

  // Flat, not overwriting: an existing file stays.
  answers_.Boxes.Clear();
  fs::create_directories(dir_.Path() / "flach");
  std::ofstream(dir_.Path() / "flach" / "oben.txt") << "alt";
  // Clearing 0x4 drops the folders, so "Unter/tief.txt" lands as flach/tief.txt; 0x2 keeps an
  // existing oben.txt. The empty Text then leaves no file to start, which is why this answer needs
  // no check box.
  unzip.Flags = (unzip.Flags & ~0x4u) | 0x2;
  unzip.Text.clear();
  AnswerFolder(dir_.Win("flach"));
  RunKind(unzip);
  // A file that was kept still counts as success: the same single message appears as after the
  // full unpacking.
  EXPECT_EQ(Boxes(), std::vector<std::string>{Utf8(2141)});
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "flach" / "oben.txt"), "alt");
  EXPECT_TRUE(fs::exists(dir_.Path() / "flach" / "tief.txt"));
  EXPECT_FALSE(fs::exists(dir_.Path() / "flach" / "Unter"));
}

TEST_F(FileActionsTest, ArchivesThatCannotBeUnpackedWriteNothing) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    int method;  // patched in, 0: none
    // The resource id of the one message expected for the case.
    int text;
  };
  // The first case puts a good entry before the bad one. As gut.txt must not appear either, the
  // names have to be checked before anything is written, not while unpacking.
  const Case cases[] = {
      {"a name above the folder", {{"gut.txt", "g"}, {"../boese.txt", "b"}}, 0, 2145},
      {"an absolute name", {{"/tmp/boese.txt", "b"}}, 0, 2145},
      {"a drive", {{"C:\\boese.txt", "b"}}, 0, 2145},
      {"an unknown method", {{"gut.txt", "g"}}, 14, 2152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target lies two levels deep, so "../boese.txt" would land in ziel, where the test can
    // look for it and where remove_all clears it for the next case.
    const fs::path target = dir_.Path() / "ziel" / "innen";
    fs::remove_all(dir_.Path() / "ziel");
    // An entry that gets a foreign method number is stored, so its bytes stay plain and just the
    // header fields are changed afterwards.
    WriteZip(dir_.Path() / "x.zip", c.entries, c.method ? 0 : Z_DEFLATED);
    if (c.method) PatchMethod(dir_.Path() / "x.zip", static_cast<std::uint16_t>(c.method));
    answers_.Boxes.Clear();
    TActionStruct unzip = actionstest::Action(15);
    unzip.File1 = dir_.Win("x.zip");
    unzip.Text = "gut.txt";
    unzip.Flags |= 0x4;
    AnswerFolder(dir_.Win("ziel\\innen"));
    RunKind(unzip);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Utf8(c.text)});
    EXPECT_FALSE(fs::exists(target / "gut.txt"));
    EXPECT_FALSE(fs::exists(dir_.Path() / "ziel" / "boese.txt"));
  }
  EXPECT_EQ(UnzipToFolder(dir_.Win("fehlt.zip"), dir_.Win("ziel"), true, true), kUnzipBadArchive);

  // A folder link in the target that leads out of it.
  fs::create_directories(dir_.Path() / "draussen");
  fs::create_directories(dir_.Path() / "ziel2");
  // The entry name "link/boese.txt" has no ".." and no drive, so looking at the name alone would
  // accept it. Only the link on disk leads out of the target, and the unpacking has to notice
  // that.
  fs::create_directory_symlink(dir_.Path() / "draussen", dir_.Path() / "ziel2" / "link");
  WriteZip(dir_.Path() / "l.zip", {{"link/boese.txt", "b"}});
  EXPECT_EQ(UnzipToFolder(dir_.Win("l.zip"), dir_.Win("ziel2"), true, true), kUnzipBadArchive);
  EXPECT_FALSE(fs::exists(dir_.Path() / "draussen" / "boese.txt"));
}

TEST_F(FileActionsTest, TheUnpackProgressCountsFromAResetAndClosesAtTheEnd) {
  // The result says whether to go on: true here, false once the user has cancelled. A total of -1
  // opens the window with the count at 0.
  EXPECT_TRUE(UpdateUnzipProgress("a", -1, 0));
  ASSERT_NE(UnzipProgressDialog(), nullptr);
  EXPECT_EQ(UnzipProgressDialog()->GetCaption(), LoadResString(2142));
  EXPECT_EQ(UnzipProgressDialog()->Percent(), 0);
  EXPECT_TRUE(UpdateUnzipProgress("a", 400, 100));
  EXPECT_EQ(UnzipProgressDialog()->Percent(), 25);
  // The third argument is a step, not a position: 100 + 199 = 299 of 400 is 74.75 %, shown as 74.
  EXPECT_TRUE(UpdateUnzipProgress("a", 400, 199));
  EXPECT_EQ(UnzipProgressDialog()->Percent(), 74);  // truncated
  // -1 starts the count again.
  EXPECT_TRUE(UpdateUnzipProgress("a", -1, 0));
  // Counting from 0 again, 40 of 400 is 10 %; without the reset it would be 339 of 400, or 84 %.
  EXPECT_TRUE(UpdateUnzipProgress("a", 400, 40));
  EXPECT_EQ(UnzipProgressDialog()->Percent(), 10);
  // -2 is the end: 100 %, and the window goes.
  EXPECT_TRUE(UpdateUnzipProgress("a", -2, 0));
  EXPECT_EQ(UnzipProgressDialog(), nullptr);

  // Cancel ends it; the next update opens a new one.
  EXPECT_TRUE(UpdateUnzipProgress("a", -1, 0));
  ASSERT_NE(UnzipProgressDialog(), nullptr);
  // The message is only posted, so the cancel takes effect during the next update, which handles
  // it, closes the window and returns false.
  UnzipProgressDialog()->PostMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(UpdateUnzipProgress("a", 400, 10));
  EXPECT_EQ(UnzipProgressDialog(), nullptr);

  // Switched off while the file container unpacks: no window at all.
  UnzipProgressEnabled = 0;
  EXPECT_TRUE(UpdateUnzipProgress("a", -1, 0));
  EXPECT_EQ(UnzipProgressDialog(), nullptr);
  // The switch is a global that outlives the test, so it is turned on again for the tests after
  // it.
  UnzipProgressEnabled = 1;
}

TEST_F(FileActionsTest, ProgramsStartFromAnArgumentListAndTheWaitSeesTheirEnd) {
  // The script writes its first argument to arg.txt beside itself, so the file shows exactly what
  // arrived as $1.
  const fs::path script = dir_.Write("schreib.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/arg.txt\"\n");
  fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
  // Shell characters in the argument stay one argument.
  const std::string argument = "a; touch boese $(id)";
  // The third argument makes the call wait for the program's end; arg.txt is read directly
  // afterwards and might not exist yet without it.
  ASSERT_TRUE(StartProgram(dir_.Win("schreib.sh").c_str(), argument.c_str(), true, false));
  EXPECT_EQ(dir_.Read("arg.txt"), argument);
  EXPECT_FALSE(fs::exists(dir_.Path() / "boese"));
  EXPECT_FALSE(StartProgram(dir_.Win("fehlt.sh").c_str(), nullptr, true, false));
  EXPECT_FALSE(StartProgram(nullptr, nullptr, false, false));

  std::string path = dir_.Win("SCHREIB.SH");
  EXPECT_TRUE(FindFileIgnoringCase(path));
  // On a match the path is rewritten to the spelling on disk, so the caller can open it on a
  // case-sensitive file system.
  EXPECT_EQ(path, dir_.Win("schreib.sh"));
  path = dir_.Win("anders.sh");
  EXPECT_FALSE(FindFileIgnoringCase(path));
}

// The installer is a script that leaves the file "installiert" beside itself, which proves that it
// ran. The missing document fails to open first, and the extension then picks the entry in the
// ini's section.
TEST_F(FileActionsTest, ADocumentThatCannotBeOpenedOffersTheInstallerOfItsType) {
  const fs::path setup = dir_.Write("setup.sh", "#!/bin/sh\ntouch \"$(dirname \"$0\")/installiert\"\n");
  fs::permissions(setup, fs::perms::owner_exec, fs::perm_options::add);
  // The runtime ini beside the program names an installer per extension.
  struct TRestore {
    // The path is saved when the object is created, so it has to be declared before the program
    // file is changed. The destructor puts it back even when an ASSERT leaves the test early.
    fs::path program = platform::ProgramFile();
    ~TRestore() { platform::SetProgramFileForTests(program); }
  } restore;
  platform::SetProgramFileForTests(dir_.Path() / "zavrun32");
  // The entry for xyz has a name before its comma and gives the long question; the one for abc has
  // none and gives the short one.
  dir_.Write("ZAVRUN32.INI", "[INSTALLATION]\nxyz=Betrachter,<CURRENTPROJECTDIR>setup.sh\nabc=setup.sh\n");
  TActionStruct open = actionstest::Action(13);
  open.Flags |= 0x80000 | 0x2000000;
  open.File1 = dir_.Win("fehlt.xyz");

  // After the shell's error the question names the application; Yes starts it.
  answers_.Boxes.Answer(IDOK);
  // Answers are used up in order: OK for the error box, then Yes for the question.
  answers_.Boxes.Answer(IDYES);
  RunKind(open);
  const std::string head = Utf8(2012);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], head + "\nSoll die Anwendung\n\nBetrachter\n\ninstalliert werden?");
  EXPECT_EQ(answers_.Boxes.Shown()[1].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  // The installer is not waited for, so the test polls every 20 ms for up to 5 seconds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!fs::exists(dir_.Path() / "installiert") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(dir_.Path() / "installiert"));

  // Without a name: the short question; No starts nothing. An extension
  // the section does not name asks nothing.
  answers_.Boxes.Clear();
  open.File1 = dir_.Win("fehlt.abc");
  answers_.Boxes.Answer(IDOK);
  answers_.Boxes.Answer(IDNO);
  RunKind(open);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], head + "\nSoll die Anwendung installiert werden?");
  answers_.Boxes.Clear();
  open.File1 = dir_.Win("fehlt.qqq");
  RunKind(open);
  // The one box left is the error about the document itself.
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(FileActionsTest, KindThirteenWithWaitAndNoFileOnlyMinimisesAndRestoresTheFrame) {
  TActionStruct run = actionstest::Action(13);
  run.Flags |= 0x400000;
  RunKind(run);
  // A frame left minimised after the run would still be iconic here.
  EXPECT_FALSE(::IsIconic(frame_->GetHandle()));
  EXPECT_TRUE(Boxes().empty());
}

class LoadProjectTest : public FileActionsTest {};

// The two books have 5 and 2 pages, so the page count tells which one is loaded.
TEST_F(LoadProjectTest, AModifiedBookRefusesAndAnUnmodifiedOneLoadsTheOther) {
  testsupport::BookBuilder other;
  for (int id = 1; id <= 2; ++id) other.Page(id, [](TBookWriter&) {});
  ASSERT_TRUE(other.Write(dir_.Win("zweites.zrt")));
  ASSERT_EQ(book_->PageCount(), 5);
  TActionStruct load = actionstest::Action(21);
  load.File1 = dir_.Win("zweites.dat");  // the extension becomes ".zrt"

  // This global makes the load refuse. It is reset right after the run, because the loads below
  // need an unmodified book.
  BookModified = 1;
  RunKind(load);
  BookModified = 0;
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Sichern Sie zuerst das Projekt!"});
  EXPECT_EQ(book_->PageCount(), 5);

  answers_.Boxes.Clear();
  TActionStruct missing = load;
  missing.File1 = dir_.Win("fehlt.zrt");
  RunKind(missing);
  EXPECT_EQ(book_->PageCount(), 5);

  RunKind(load);
  // Boxes were last cleared before the missing project was tried, so this also shows that the
  // missing one brought up no message.
  EXPECT_TRUE(Boxes().empty());
  // The other project is loaded into the same book object, so the pointer the fixture holds stays
  // valid.
  EXPECT_EQ(CurrentBook, book_);
  EXPECT_EQ(book_->PageCount(), 2);
  EXPECT_EQ(book_->BookPath, dir_.Win("zweites.zrt"));
}

}  // namespace
