// The road of every stored file name: folder placeholders, the file modes,
// the search near the book, the missing-file log, and the callers that
// hand their names to it (the options' outline file, embedded pictures).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/files.h"
#include "base/picture_access.h"
#include "book/book_options.h"
#include "book/menu_records.h"
#include "book/missing_file_log.h"
#include "book/path_resolver.h"
#include "book/startup.h"
#include "platform/registry.h"
#include "platform/system_folders.h"
#include "platform/window/dialog_answers.h"
#include "tests/base/scoped_state.h"
#include "tests/book/book_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The program runs from D:\RUN\; D: and E: are fresh folders.
class PathResolverTest : public ::testing::Test {
 protected:
  PathResolverTest()
      : d_('D', dDir_.Path()), e_('E', eDir_.Path()), savedInfo_(ProgramInfo), savedBook_(CurrentBookPath) {
    std::snprintf(ProgramInfo.ProgramDir, sizeof ProgramInfo.ProgramDir, "%s", "D:\\RUN\\");
    ProgramInfo.ProgramDirText = "D:\\RUN\\";
    ProgramInfo.WindowsDir = "C:\\WINDOWS\\";
    ProgramInfo.SystemDir = "C:\\WINDOWS\\SYSTEM32\\";
    CurrentBookPath.clear();
  }
  ~PathResolverTest() override {
    ProgramInfo = savedInfo_;
    CurrentBookPath = savedBook_;
    DestroyMissingFileLog();
  }

  std::string Resolve(std::string name, std::int16_t* mode = nullptr, const std::string* subfolder = nullptr) {
    ResolveProjectFilePath(nullptr, options_, name, mode, subfolder);
    return name;
  }

  testsupport::TempDir dDir_, eDir_;
  testsupport::ScopedDrive d_, e_;
  TInfoStruct savedInfo_;
  std::string savedBook_;
  TBookStructOptions options_;
  platform::DialogAnswers answers_;
};

TEST_F(PathResolverTest, PlaceholdersAreReplacedByTheirFolders) {
  std::string temp;
  GetTempDirectory(temp);
  struct Case {
    std::string name;
    bool replaced;
    std::string result;
  } cases[] = {
      {"<windir>\\win.ini", true, "C:\\WINDOWS\\\\win.ini"},
      {"<WINSYSDIR>x.dll", true, "C:\\WINDOWS\\SYSTEM32\\x.dll"},
      {"<TEMPDIR>a.tmp", true, temp + "a.tmp"},
      {"<WINDISK>:\\daten\\a.txt", true, "C:\\daten\\a.txt"},
      {"<CURRENTDIR>a.bmp", true, "D:\\RUN\\a.bmp"},
      {"<TEMPDIR><WINDIR>x", true, temp + "<WINDIR>x"},
      {"<CURRENTPROJECTDIR>bild.bmp", false, "<CURRENTPROJECTDIR>bild.bmp"},
      {"<NIRGENDS>a.bmp", false, "<NIRGENDS>a.bmp"},
      {"C:\\a<b.bmp", false, "C:\\a<b.bmp"},
      {"ABOUT:BLANK", true, "ABOUT:BLANK"},
      {"<WINDIR>" + std::string(260, 'a'), false, "<WINDIR>" + std::string(260, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    EXPECT_EQ(ExpandPathPlaceholders(name), c.replaced);
    EXPECT_EQ(name, c.result);
  }
  CurrentBookPath = "E:\\Kurs\\buch.zrt";
  std::string name = "<CurrentProjectDir>bild.bmp";
  ASSERT_TRUE(ExpandPathPlaceholders(name));
  EXPECT_EQ(name, "E:\\Kurs\\bild.bmp");
  // A book on a share keeps its whole path as the folder.
  CurrentBookPath = "\\\\server\\kurse";
  name = "<CURRENTPROJECTDIR>a.bmp";
  ASSERT_TRUE(ExpandPathPlaceholders(name));
  EXPECT_EQ(name, "\\\\server\\kurse\\a.bmp");
  // Shell folders end with one backslash.
  name = "<PERSONALDIR>brief.rtf";
  ASSERT_TRUE(ExpandPathPlaceholders(name));
  EXPECT_TRUE(name.ends_with("\\brief.rtf") && !name.ends_with("\\\\brief.rtf")) << name;
}

TEST_F(PathResolverTest, InstallFoldersComeFromTheRegistry) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, nullptr,
                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::string programs = "C:\\Programme";
  RegSetValueEx(key, "ProgramFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(programs.c_str()),
                static_cast<DWORD>(programs.size() + 1));
  RegDeleteValue(key, "CommonFilesDir");
  std::string name = "<INSTALLDIR>ZAV\\zav.exe";
  EXPECT_TRUE(ExpandPathPlaceholders(name));
  EXPECT_EQ(name, "C:\\Programme\\ZAV\\zav.exe");
  // A value that is not there leaves the name as it is.
  name = "<COMMONFILESDIR>a.dll";
  EXPECT_FALSE(ExpandPathPlaceholders(name));
  EXPECT_EQ(name, "<COMMONFILESDIR>a.dll");
  RegDeleteValue(key, "ProgramFilesDir");
  RegCloseKey(key);
}

TEST_F(PathResolverTest, FileModesMoveTheStoredName) {
  CurrentBookPath = "E:\\Kurs\\buch.zrt";
  std::int16_t mode = kFileModeAsStored;
  EXPECT_EQ(Resolve("D:\\Medien\\film.avi", &mode), "D:\\Medien\\film.avi");
  mode = kFileModeBookDrive;
  EXPECT_EQ(Resolve("D:\\Medien\\film.avi", &mode), "E:\\Medien\\film.avi");
  EXPECT_EQ(Resolve("medien\\film.avi", &mode), "medien\\film.avi");
  mode = kFileModeDataFolder;
  EXPECT_EQ(Resolve("C:\\Irgendwo\\film.avi", &mode), "D:\\RUN\\DATA\\film.avi");
  const std::string sub = " \\Medien ";
  EXPECT_EQ(Resolve("C:\\Irgendwo\\film.avi", &mode, &sub), "D:\\RUN\\Medien\\film.avi");
  mode = 7;
  EXPECT_EQ(Resolve("D:\\Medien\\film.avi", &mode), "D:\\Medien\\film.avi");
  // Without a mode of its own the options' default applies (mode 1).
  EXPECT_EQ(Resolve("D:\\Medien\\film.avi"), "E:\\Medien\\film.avi");
  // A book not yet named: the program's drive.
  CurrentBookPath.clear();
  EXPECT_EQ(Resolve("C:\\Medien\\film.avi"), "D:\\Medien\\film.avi");
  // Web addresses and "about:blank" pass through untouched.
  EXPECT_EQ(Resolve("http://c:\\x"), "http://c:\\x");
  EXPECT_EQ(Resolve("about:blank"), "about:blank");
}

TEST_F(PathResolverTest, ModeThreeSearchesNearTheBook) {
  eDir_.Write("Kurs/buch.zrt", "");
  eDir_.Write("Kurs/Bilder/FOTO.BMP", "f");
  eDir_.Write("Kurs/Ton/ton.wav", "t");
  eDir_.Write("Kurs/Alt/Kurs/Bilder/x.bmp", "");
  eDir_.Write("Medien/film.avi", "m");
  CurrentBookPath = "E:\\Kurs\\buch.zrt";
  std::int16_t mode = kFileModeNearBook;
  struct Case {
    const char* stored;
    std::string found;
  } cases[] = {
      // The stored path on the book's drive.
      {"C:\\Medien\\film.avi", "E:\\Medien\\film.avi"},
      // The file in the book's folder ... or in the subfolder the stored
      // path names (without regard to case).
      {"C:\\Projekte\\Kurs\\Bilder\\foto.bmp", "e:\\kurs\\bilder\\foto.bmp"},
      {"C:\\x\\ton\\ton.wav", "e:\\kurs\\ton\\ton.wav"},
      {"C:\\Woanders\\fehlt.bmp", "C:\\Woanders\\fehlt.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string found = Resolve(c.stored, &mode);
    EXPECT_EQ(found, c.found);
  }
  eDir_.Write("Kurs/ton.wav", "t");
  EXPECT_EQ(Resolve("C:\\x\\ton\\ton.wav", &mode), "E:\\Kurs\\ton.wav");
}

TEST_F(PathResolverTest, MissingFilesAreListedInTheLogWindow) {
  options_.Flags2 |= kOpt2LogMissingFiles;
  CurrentBookPath = "E:\\Kurs\\buch.zrt";
  eDir_.Write("Kurs/da.bmp", "");
  std::int16_t asStored = kFileModeAsStored;
  const int first = MissingFileCounter;
  // Relative names, web addresses, "about:blank" and files that are there
  // are never listed.
  for (const char* name : {"bilder\\a.bmp", "http://x/a.bmp", "about:blank", "E:\\Kurs\\da.bmp", "E:\\a|b.bmp"})
    Resolve(name, &asStored);
  EXPECT_EQ(MissingFileLog, nullptr);

  Resolve("E:\\Kurs\\fehlt.bmp ", &asStored);
  Resolve("E:\\Kurs\\Ton\\..\\auch.wav", &asStored);
  ASSERT_NE(MissingFileLog, nullptr);
  EXPECT_EQ(MissingFileLog->GetWindowText(), "Folgende Dateien konnten nicht gefunden werden:");
  const std::string lines = "[" + std::to_string(first) + "] E:\\Kurs\\fehlt.bmp\r\n[" + std::to_string(first + 1) +
                            "] E:\\Kurs\\auch.wav\r\n";
  EXPECT_EQ(MissingFileLog->Edit->GetWindowText(), lines);

  // Closed by the user, the next report opens a new window going on counting.
  MissingFileLog->Destroy();
  EXPECT_EQ(MissingFileLog, nullptr);
  Resolve("E:\\noch.bmp", &asStored);
  ASSERT_NE(MissingFileLog, nullptr);
  EXPECT_EQ(MissingFileLog->Edit->GetWindowText(), "[" + std::to_string(first + 2) + "] E:\\noch.bmp\r\n");

  // Without the option nothing is listed.
  options_.Flags2 &= ~kOpt2LogMissingFiles;
  Resolve("E:\\ohne.bmp", &asStored);
  EXPECT_EQ(MissingFileCounter, first + 3);
}

TEST_F(PathResolverTest, TheOutlineFileAndEmbeddedPicturesGoThroughTheOpenBook) {
  booktest::TTestBook book;
  book.ResolvePrefix = "X";
  TBookStructOptions written;
  written.OutlineFile = "C:\\KONTUR\\form.ktr";
  TMemStream stream;
  stream.Open();
  TFieldWriter w(stream);
  ASSERT_TRUE(written.Write(w));
  stream.Seek(0);
  TFieldReader r(stream);
  TBookStructOptions read;
  ASSERT_EQ(read.Read(r, false, 0), TReadStatus::Ok);
  EXPECT_EQ(read.OutlineFile, "XC:\\KONTUR\\form.ktr");

  InstallBookPathResolver();
  {
    TFile out(dDir_.Win("feld.dat"), TFile::WriteOnly | TFile::Create | TFile::Truncate);
    TFieldWriter fw(out);
    fw.String("C:\\Bilder\\knopf.bmp");
    fw.Int32(0);
  }
  TFile field(dDir_.Win("feld.dat"), TFile::ReadOnly);
  TEmbeddedPicture picture;
  ASSERT_TRUE(ReadEmbeddedPicture(picture, field));
  EXPECT_EQ(picture.FileName, "XC:\\Bilder\\knopf.bmp");
  SetBookPathResolver(nullptr);
  // The menu and palette records' own reader of the field.
  field.Seek(0);
  TFieldReader fr(field);
  std::string name;
  std::unique_ptr<TDib> dib;
  ASSERT_TRUE(ReadEmbeddedPictureFile(fr, name, dib));
  EXPECT_EQ(name, "XC:\\Bilder\\knopf.bmp");
}

}  // namespace
