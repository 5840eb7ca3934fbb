// The file container on containers made byte by byte: its directory and
// the refusal of damaged ones, lookups, luggage, folder listings, and the
// copies it makes in its own folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/files.h"
#include "install/file_container.h"
#include "pictures/picture_loader.h"
#include "platform/paths.h"
#include "tests/install/container_builder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace containertest;

// Open writes a plan to dir_ and opens it through container_. Members are destroyed in reverse
// order, so the container closes before its folder is deleted. Tests that call container_.reset()
// use this to see what the container's destructor removes.
class FileContainerTest : public ::testing::Test {
 protected:
  // Writes the container and opens it.
  TFileContainer& Open(const Plan& plan, const std::string& name = "box.dat") {
    dir_.Write(name, Build(plan));
    path_ = dir_.Win(name);
    container_ = std::make_unique<TFileContainer>(false);
    // EXPECT, not ASSERT: a fatal assertion needs a function that returns void, and this one
    // returns a reference.
    EXPECT_TRUE(container_->Open(false, path_, 0));
    return *container_;
  }
  std::string Local(const std::string& windowsPath) const { return platform::ToLinuxPath(windowsPath); }

  testsupport::TempDir dir_;
  std::string path_;
  std::unique_ptr<TFileContainer> container_;
};

// Reads the entry that the last successful FindFile selected. That call leaves the container file
// at the entry's first data byte and sets EntryDataLength, so nothing may move the file in
// between. An entry of length zero gives an empty string.
std::string Read(TFileContainer& c) {
  std::string bytes(static_cast<std::size_t>(c.EntryDataLength()), '\0');
  c.ContainerFile().Read(bytes.data(), bytes.size());
  return bytes;
}

TEST_F(FileContainerTest, OpensBehindOtherContentAndKeepsItsDirectory) {
  Plan plan;
  // Offsets count from the start of the file, prefix included: the first block is at 300, the
  // second at 300 + 4 + 4 = 308, and the directory at 308 + 4 + 2 = 314.
  plan.prefix = std::string(300, 'M');
  plan.startup = {"C:\\Start\\zavrun32.exe", "C:\\Projekt\\buch.zrt", "C:\\Start\\zavrun32.exe"};
  plan.entries = {{"C:\\Bilder\\a.bmp", "AAAA"}, {"C:\\Bilder\\b.bmp", "BB"}};
  TFileContainer& c = Open(plan);
  EXPECT_EQ(c.StartProgram(), "zavrun32.exe");
  EXPECT_EQ(c.ProjectName(), "C:\\Projekt\\buch.zrt");
  // Three names are stored, but the repeated one is kept once, at the place where it first
  // appeared.
  EXPECT_EQ(c.StartupFiles().Items(), (std::vector<std::string>{"C:\\Start\\zavrun32.exe", "C:\\Projekt\\buch.zrt"}));
  EXPECT_EQ(c.EntryCount(), 2);
  EXPECT_EQ(c.BaseFolder(), WithBackslash(dir_.Win()));
  EXPECT_EQ(c.ContainerPath(), path_);
  // Opened once: a second open is refused, and so is the extract mode.
  EXPECT_FALSE(c.Open(false, path_, 0));
  TFileContainer other(true);
  EXPECT_FALSE(other.Open(true, path_, 0));
}

TEST_F(FileContainerTest, ADamagedDirectoryIsRefusedWhole) {
  Plan good;
  good.entries = {{"C:\\a.bmp", "AAAA"}, {"C:\\b.bmp", "BBBB"}};
  good.files = {{"kunden.dbd", "D:\\Daten\\kunden.dbd"}};
  const std::string whole = Build(good);
  const std::size_t directory = 16;  // two blocks of 4 + 4 bytes
  const std::string blocks = whole.substr(0, directory);
  // Magic, two strings of 14 and 21 bytes, the start-up count: then the entries.
  const std::size_t entryCount = 4 + 14 + 21 + 4;
  // Both helpers leave the trailer pointing at 16, so a case differs from the good file only in
  // its chosen damage. In `changed`, `at` counts from the directory's magic: entryCount is 43
  // there, which is byte 16 + 43 = 59 of the file. The replacement has the length of what it
  // replaces, so later fields do not move.
  auto withTrailer = [&](const std::string& body) { return body + Le32(directory); };
  auto changed = [&](std::size_t at, const std::string& bytes) {
    return withTrailer(blocks + Directory(good, {0, 8}).replace(at, bytes.size(), bytes));
  };
  // The cut luggage loses 8 bytes, the trailer and the folder count, and then gets its trailer
  // back. With three entries counted, only 4 + 520 + 4 = 528 bytes and the trailer follow the
  // second record, too few for another record of 537. The name without its end fills the whole
  // 260-byte field of the first entry, leaving no terminating zero.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another magic", changed(0, Le32(666998))},
      {"a trailer beyond the file", whole.substr(0, whole.size() - 4) + Le32(100000)},
      {"the folder luggage cut off", withTrailer(whole.substr(0, whole.size() - 8))},
      {"entries counted beyond the directory", changed(entryCount, Le32(3))},
      {"a block beyond the file", withTrailer(blocks + Directory(good, {0, 5000}))},
      {"a block longer than the file", withTrailer(Le32(4) + "AAAA" + Le32(9999) + "BBBB" + Directory(good, {0, 8}))},
      {"a name without its end", changed(entryCount + 4, std::string(260, 'x'))},
      {"no room for a trailer", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("kaputt.dat", c.bytes);
    TFileContainer container(false);
    EXPECT_FALSE(container.Open(false, dir_.Win("kaputt.dat"), 0));
    EXPECT_FALSE(container.IsOpen());
    // A refusal leaves nothing half loaded. Even where only the second entry is damaged, the
    // intact first one cannot be found, and neither can the luggage.
    EXPECT_EQ(container.EntryCount(), 0);
    std::string path;
    EXPECT_FALSE(container.FindFile("C:\\a.bmp", false, nullptr, 0, &path));
    EXPECT_FALSE(container.FindLuggage("kunden.dbd", false, path));
    EXPECT_EQ(container.BaseFolder(), "");
  }
  // The good one opens.
  dir_.Write("gut.dat", whole);
  // Shows that the refusals above come from the damage and not from the plan itself.
  TFileContainer container(false);
  EXPECT_TRUE(container.Open(false, dir_.Win("gut.dat"), 0));
}

TEST_F(FileContainerTest, LookupsIgnoreCaseSlashesAndBlanksAndReadInPlace) {
  Plan plan;
  plan.entries = {{"C:\\Bilder\\Foto.JPG", "foto-bytes"},
                  {"C:\\Texte\\brief.rtf", "{\\rtf1}", "<TEMPDIR>brief.rtf"},
                  {"C:\\Leer.txt", ""}};
  TFileContainer& c = Open(plan);
  // The result ends in a separator, since the expected path below is made by simply appending the
  // file name.
  std::string temp;
  GetTempDirectory(temp);
  // `path` is the name FindFile hands back: the stored spelling, not the one asked for, or the
  // expanded target when the entry has one, as with brief.rtf.
  struct Case {
    const char* name;
    std::string path;
    std::string data;
  } cases[] = {
      {"C:\\Bilder\\Foto.JPG", "C:\\Bilder\\Foto.JPG", "foto-bytes"},
      {"c:\\bilder\\foto.jpg", "C:\\Bilder\\Foto.JPG", "foto-bytes"},
      {"  C:/BILDER/foto.jpg ", "C:\\Bilder\\Foto.JPG", "foto-bytes"},
      {"C:\\TEXTE\\BRIEF.RTF", temp + "brief.rtf", "{\\rtf1}"},
      {"c:\\leer.txt", "C:\\Leer.txt", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string path;
    // Without a list the call looks for a single entry, and it also places the container file for
    // Read. An empty entry counts as found.
    ASSERT_TRUE(c.FindFile(k.name, false, nullptr, 0, &path));
    EXPECT_EQ(path, k.path);
    EXPECT_EQ(Read(c), k.data);
  }
  // What the container does not hold keeps its name, blanks and all.
  std::string path;
  EXPECT_FALSE(c.FindFile(" C:\\Bilder\\fehlt.jpg", false, nullptr, 0, &path));
  EXPECT_EQ(path, " C:\\Bilder\\fehlt.jpg");
  // The path pointer may be null. The second name has 300 characters, more than the 260-byte name
  // field can hold, and is simply not found.
  EXPECT_FALSE(c.FindFile("", false, nullptr, 0, nullptr));
  EXPECT_FALSE(c.FindFile(std::string(300, 'a'), false, nullptr, 0, nullptr));
}

TEST_F(FileContainerTest, LuggageNamesThePlaceBesideTheContainer) {
  Plan plan;
  plan.entries = {{"C:\\Daten\\kunden.dbd", "inside"}};
  // The stored path is the second member. It loses its drive and is appended to the base folder:
  // "D:\Projekt\Daten\kunden.dbd" becomes base + "Projekt\Daten\kunden.dbd". A stored path without
  // a drive, as for Liste.txt, is still a hit but gives the base folder alone.
  plan.files = {{"kunden.dbd", "D:\\Projekt\\Daten\\kunden.dbd"},
                {"C:\\Liste.txt", "ohne-laufwerk.txt"},
                {"preise.dbd", "C:\\..\\..\\etc\\preise.dbd"},
                {"raus.dbi", "C:\\Daten\\D:\\raus.dbi"}};
  plan.folders = {{"C:\\Medien\\", "C:\\Projekt\\Medien\\"}};
  TFileContainer& c = Open(plan);
  const std::string base = c.BaseFolder();
  // A file matches by the end of the name asked for, so "D:\Daten\KUNDEN.DBD" finds "kunden.dbd",
  // while one more letter at the end does not. A folder matches by the start, and the answer is
  // the folder without the file name: film.avi is dropped. The folder's closing backslash is part
  // of the match, so "C:\Medien" misses.
  struct Case {
    const char* name;
    bool folder;
    bool found;
    std::string path;
  } cases[] = {
      {"kunden.dbd", false, true, base + "Projekt\\Daten\\kunden.dbd"},
      {"D:\\Daten\\KUNDEN.DBD", false, true, base + "Projekt\\Daten\\kunden.dbd"},
      {"kunden.dbdx", false, false, ""},
      {"c:\\liste.txt", false, true, base},
      {"C:\\Medien\\film.avi", true, true, base + "Projekt\\Medien\\"},
      {"C:\\Medien\\", true, true, base + "Projekt\\Medien\\"},
      {"C:\\Medien", true, false, ""},
      // Luggage never lies above the container's folder or on another drive.
      {"preise.dbd", false, false, ""},
      {"raus.dbi", false, false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A value no lookup would produce, so that a miss which touches the path is noticed.
    std::string path = "unchanged";
    EXPECT_EQ(c.FindLuggage(k.name, k.folder, path), k.found);
    EXPECT_EQ(path, k.found ? k.path : "unchanged");
  }
  // A luggage hit is no entry: the name is rewritten and the answer is false.
  std::string path;
  // The container also holds an entry of exactly this name, with the data "inside". The luggage
  // takes precedence over it.
  EXPECT_FALSE(c.FindFile("C:\\Daten\\kunden.dbd", false, nullptr, 0, &path));
  EXPECT_EQ(path, base + "Projekt\\Daten\\kunden.dbd");
}

TEST_F(FileContainerTest, FolderListingsFollowTheirKind) {
  Plan plan;
  plan.entries = {{"C:\\Projekt\\Bilder\\a.bmp", "a"},     {"C:\\Projekt\\Bilder\\text.rtf", "t"},
                  {"C:\\Projekt\\Bilder\\Alt\\b.jpg", "b"}, {"C:\\Projekt\\MeineBilder\\c.png", "c"},
                  {"C:\\Projekt\\Ton\\d.wav", "d"}};
  TFileContainer& c = Open(plan);
  using V = std::vector<std::string>;
  // Names come back sorted without regard to case, not in stored order: "a.bmp" stands before
  // "Alt\b.jpg" because "." sorts before "l", and text.rtf moves behind both. The Below kinds
  // include subfolders, the Exact kinds do not, and the Pictures kinds drop text.rtf. Kind 7 finds
  // the text anywhere in the path, so "bilder\" also matches inside "MeineBilder\".
  struct Case {
    const char* folder;
    std::int32_t kind;
    V names;
  } cases[] = {
      {"c:\\projekt\\bilder\\",
       kListBelow,
       {"C:\\Projekt\\Bilder\\a.bmp", "C:\\Projekt\\Bilder\\Alt\\b.jpg", "C:\\Projekt\\Bilder\\text.rtf"}},
      {"C:\\Projekt\\Bilder", kListExact, {"C:\\Projekt\\Bilder\\a.bmp", "C:\\Projekt\\Bilder\\text.rtf"}},
      {"C:\\Projekt\\Bilder\\", kListExactPictures, {"C:\\Projekt\\Bilder\\a.bmp"}},
      {"C:\\Projekt\\Bilder\\", kListBelowPictures, {"C:\\Projekt\\Bilder\\a.bmp", "C:\\Projekt\\Bilder\\Alt\\b.jpg"}},
      {"bilder\\",
       7,
       {"C:\\Projekt\\Bilder\\a.bmp", "C:\\Projekt\\Bilder\\Alt\\b.jpg", "C:\\Projekt\\Bilder\\text.rtf",
        "C:\\Projekt\\MeineBilder\\c.png"}},
      {"C:\\Projekt\\Video\\", kListBelow, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.folder);
    TUSStrings list(false);
    // The answer says whether the list holds names, so a folder without entries gives false and an
    // empty list.
    EXPECT_EQ(c.FindFile(k.folder, true, &list, k.kind, nullptr), !k.names.empty());
    EXPECT_EQ(list.Items(), k.names);
  }
  // Names already in the list count.
  TUSStrings list(false);
  list.Add("schon da");
  EXPECT_TRUE(c.FindFile("C:\\Projekt\\Video\\", true, &list, kListBelow, nullptr));
}

TEST_F(FileContainerTest, CopiesGoToTheirPlaceInTheExtractionFolderWithTheirDate) {
  Plan plan;
  plan.entries = {{"D:\\Media\\intro.avi", "RIFF-avi"},
                  {"C:\\a\\b\\c.txt", "bare", "", kEntryBareName},
                  {"C:\\leer.dat", "", "", 0, 0, DosTime(13, 45, 30), DosDate(2003, 7, 14)}};
  TFileContainer& c = Open(plan);
  // Held as a copy, because the reference `c` is no longer valid once container_.reset() has run
  // at the end.
  const std::string folder = c.ExtractionFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  struct stat info{};
  ASSERT_EQ(::stat(Local(folder).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);  // no one else's

  std::string path;
  ASSERT_TRUE(c.ExtractFile("d:\\media\\INTRO.AVI", 0, path));
  // The drive becomes a folder of its own, "D:" turning into "D_", so equal paths on different
  // drives do not collide. The rest keeps the stored spelling although the request used another
  // case.
  EXPECT_EQ(path, folder + "D_\\Media\\intro.avi");
  EXPECT_EQ(testsupport::ReadFileBytes(Local(path)), "RIFF-avi");
  ASSERT_TRUE(c.ExtractFile("C:\\a\\b\\c.txt", 0, path));
  // kEntryBareName drops the folders: "C:\a\b\c.txt" lands directly in the extraction folder.
  EXPECT_EQ(path, folder + "c.txt");
  ASSERT_TRUE(c.ExtractFile("C:\\leer.dat", 0, path));
  ASSERT_EQ(::stat(Local(path).c_str(), &info), 0);
  // An entry without data still produces a file.
  EXPECT_EQ(info.st_size, 0);
  std::tm local{};
  ::localtime_r(&info.st_mtime, &local);
  // The DOS fields are taken as local time, hence localtime_r. They store seconds halved, so 30 is
  // kept as 15 and comes back whole; an odd second would lose one. tm_year counts from 1900 and
  // tm_mon from 0.
  EXPECT_EQ(local.tm_year + 1900, 2003);
  EXPECT_EQ(local.tm_mon + 1, 7);
  EXPECT_EQ(local.tm_mday, 14);
  EXPECT_EQ(local.tm_hour, 13);
  EXPECT_EQ(local.tm_min, 45);
  EXPECT_EQ(local.tm_sec, 30);

  // A copy already there is neither written again nor remembered.
  fs::path copy = Local(folder + "D_\\Media\\intro.avi");
  { std::ofstream(copy) << "geaendert"; }
  // The 1 asks for the copy to be remembered. The changed contents prove that the existing file
  // was left alone, and the empty cleanup list that it was not taken over as a copy to remove.
  ASSERT_TRUE(c.ExtractFile("D:\\Media\\intro.avi", 1, path));
  EXPECT_EQ(testsupport::ReadFileBytes(copy), "geaendert");
  EXPECT_TRUE(c.CleanupList().IsEmpty());
  EXPECT_FALSE(c.ExtractFile("C:\\fehlt.txt", 0, path));

  // A reader takes the bytes from the container file; nothing is written.
  std::string read;
  // The string's address travels through the integer argument, so `read` has to live until the
  // call returns. The callback gets the container file already placed at the entry's data and must
  // read no more than EntryDataLength bytes.
  ASSERT_TRUE(c.ExtractEntry("C:\\a\\b\\c.txt", false, nullptr,
                             [](TFileContainerAccess* box, TFile& file, std::intptr_t user) {
                               auto* out = reinterpret_cast<std::string*>(user);
                               out->resize(static_cast<std::size_t>(box->EntryDataLength()));
                               file.Read(out->data(), out->size());
                             },
                             reinterpret_cast<std::intptr_t>(&read)));
  EXPECT_EQ(read, "bare");

  // Everything goes with the container.
  container_.reset();
  EXPECT_FALSE(fs::exists(Local(folder)));
}

TEST_F(FileContainerTest, NamesThatWouldLeaveTheirFolderAreNeverCopied) {
  Plan plan;
  // Each entry but the last two has a name or target that breaks a path rule: climbing with "..",
  // a server path, a leading slash, a drive or ".." behind the placeholder, a placeholder that is
  // not at the start, or a colon in a name without a drive. The entry below C:\Link has an
  // ordinary name and is refused for what lies on disk.
  plan.entries = {{"C:\\..\\..\\boese.txt", "x"},
                  {"C:\\Daten\\ok.txt", "x", "\\\\server\\share\\boese.txt"},
                  {"C:\\Daten\\wurzel.txt", "x", "/tmp/boese.txt"},
                  {"C:\\Daten\\laufwerk.txt", "x", "<TEMPDIR>C:\\boese.txt"},
                  {"C:\\Daten\\hoch.txt", "x", "<TEMPDIR>..\\boese.txt"},
                  {"C:\\Daten\\mitte.txt", "x", "C:\\x\\<TEMPDIR>boese.txt"},
                  {"C:\\Daten\\blank.txt", "x", "about:blank"},
                  {"C:\\Link\\boese.txt", "x"},
                  {"C:\\Daten\\gut.txt", "gut", "<TEMPDIR>zav_container_test_gut.txt"}};
  TFileContainer& c = Open(plan);
  // A link inside the extraction folder that leads out of it.
  testsupport::TempDir elsewhere;
  // Nothing has been copied yet, so "C_" is made by hand. The link then stands exactly where the
  // folder of "C:\Link\boese.txt" would be created.
  fs::create_directories(Local(c.ExtractionFolder() + "C_"));
  fs::create_directory_symlink(elsewhere.Path(), Local(c.ExtractionFolder() + "C_\\Link"));
  for (const auto& e : plan.entries) {
    if (e.name == "C:\\Daten\\gut.txt") continue;
    SCOPED_TRACE(e.name + " " + e.target);
    std::string path = "nichts";
    EXPECT_FALSE(c.ExtractFile(e.name, 0, path));
    // A refused copy leaves the caller's path as it was.
    EXPECT_EQ(path, "nichts");
  }
  // Checks the disk as well as the answer: nothing was written through the link.
  EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
  // A placeholder target stays in its folder and goes with the container.
  std::string path;
  ASSERT_TRUE(c.ExtractFile("C:\\Daten\\gut.txt", 0, path));
  // This target lies directly in the temporary folder, so the container has to remove the file
  // itself and not just its extraction folder.
  const fs::path gut = Local(path);
  EXPECT_EQ(testsupport::ReadFileBytes(gut), "gut");
  container_.reset();
  EXPECT_FALSE(fs::exists(gut));
}

TEST_F(FileContainerTest, RememberedMediaCopiesMakeRoomForTheNextOne) {
  Plan plan;
  for (const char* name : {"C:\\m\\a.wav", "C:\\m\\b.txt", "C:\\m\\c.avi", "C:\\Daten.dat\\d.txt", "C:\\m\\e.bmp"})
    plan.entries.push_back({name, name});
  TFileContainer& c = Open(plan);
  // Passes 1 so that each copy is remembered. Only remembered copies make room for one another.
  auto copy = [&](const char* name) {
    std::string path;
    EXPECT_TRUE(c.ExtractFile(name, 1, path));
    return Local(path);
  };
  // Each remembered copy removes the first earlier copy whose name holds a
  // media extension, and only that one; other copies stay.
  const fs::path a = copy("C:\\m\\a.wav"), b = copy("C:\\m\\b.txt");
  // The new copy is a text file, so any remembered copy clears an earlier media copy, not just
  // another media file.
  EXPECT_FALSE(fs::exists(a));
  const fs::path cc = copy("C:\\m\\c.avi");
  // At this point b.txt was the only earlier copy and its path holds no media extension, so c.avi
  // removed nothing.
  EXPECT_TRUE(fs::exists(b));
  const fs::path d = copy("C:\\Daten.dat\\d.txt");
  EXPECT_FALSE(fs::exists(cc));
  // The whole path counts: ".dat" of the folder makes d.txt a media copy.
  const fs::path e = copy("C:\\m\\e.bmp");
  EXPECT_FALSE(fs::exists(d));
  EXPECT_TRUE(fs::exists(b) && fs::exists(e));
  // Of five copies a.wav, c.avi and d.txt have gone, which leaves b.txt and e.bmp. A removed copy
  // leaves the list too.
  EXPECT_EQ(c.CleanupList().Count(), 2);
  // A copy asked for again is not listed twice.
  copy("C:\\m\\e.bmp");
  EXPECT_EQ(c.CleanupList().Count(), 2);
}

TEST_F(FileContainerTest, AZippedEntryUnpacksItsFilesFlatIntoItsFolder) {
  // The archive made by the zip library, not by our code.
  testsupport::TempDir work;
  const std::string zipPath = (work.Path() / "archiv.zip").string();
  zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  // One name with a folder, one plain and one that climbs. Each file must land under its last name
  // part, beside the place of the archive.
  for (auto [name, text] : {std::pair{"unter/eins.txt", "1"}, {"zwei.txt", "2"}, {"../../drei.txt", "3"}}) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
    zipWriteInFileInZip(zip, text, 1);
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  Plan plan;
  // The closing 1 marks the entry as zipped. Its data is the archive as the library wrote it.
  plan.entries = {{"C:\\Daten\\archiv.zip", testsupport::ReadFileBytes(zipPath), "", 0, 1}};
  TFileContainer& c = Open(plan);
  const fs::path folder = Local(c.ExtractionFolder() + "C_\\Daten");
  fs::create_directories(folder);
  { std::ofstream(folder / "zwei.txt") << "alt"; }
  std::string path;
  ASSERT_TRUE(c.ExtractFile("C:\\Daten\\archiv.zip", 0, path));
  // The answer still names the archive, although only its contents are written and no file exists
  // under that path.
  EXPECT_EQ(path, c.ExtractionFolder() + "C_\\Daten\\archiv.zip");
  EXPECT_FALSE(fs::exists(Local(path)));
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "eins.txt"), "1");
  // The older "alt" is overwritten, unlike the copy of an entry that is not zipped, which is kept
  // when it already exists.
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "zwei.txt"), "2");
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "drei.txt"), "3");
  // From C_\Daten, "../../" leads to the extraction folder itself, so this is where the file would
  // be if the stored path had been followed.
  EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "drei.txt"));
}

TEST(FileNames, PictureAndKindTests) {
  for (const char* name : {"a.ICO", "a.wmf", "a.emf", "a.bmp", "a.dib", "a.pcx", "a.tga", "a.gif", "a.tif", "a.pcd",
                           "a.jpg", "a.png"})
    EXPECT_TRUE(IsPictureFile(name)) << name;
  // The extension has to match a listed one whole, though in either case, and needs its dot:
  // "a.ICO" passes while "a.jpeg" and "bmp" do not.
  EXPECT_FALSE(IsPictureFile("a.jpeg"));
  EXPECT_FALSE(IsPictureFile("bmp"));
  EXPECT_EQ(ClassifyFileByExtension("x.rtf.txt"), 5);
  EXPECT_EQ(ClassifyFileByExtension("x.htm"), 4);
  EXPECT_EQ(ClassifyFileByExtension("x.gif"), 6);
  EXPECT_EQ(ClassifyFileByExtension("x.flx"), 8);
  EXPECT_EQ(ClassifyFileByExtension("x.wav"), 0);
}

}  // namespace
