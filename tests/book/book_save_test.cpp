// The book's writers: compacting a scattered book, saving with a backup and
// under another path, the runtime book, a failure that must leave the
// working file alone, and the distribution file list.
#include "book/book_save.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <map>

#include "base/strings.h"
#include "book/book_struct.h"
#include "book/book_writer.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/page_record.h"
#include "book/password_sessions.h"
#include "book/startup.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/window/frame_window.h"
#include "tests/book/manager_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

using testsupport::ObjectHeader;
using testsupport::OpenedBook;

namespace {

// Appends filler at the end of the file, whatever position the writer left behind, so the next
// record starts later than its predecessor's end.
void Gap(TFile& file, std::size_t bytes) {
  const std::string junk(bytes, '\x5A');
  file.SeekToEnd();
  file.Write(junk.data(), junk.size());
}

// The rectangle encodes page and object, so a line that turns up on the wrong page fails the
// comparison. Page 3, n 1 gives TRect(4, 3, 61, 60).
TRect PageRect(int id, int n) { return TRect(id + n, id, 20 * id + n, 20 * id); }

// Pages 1 to 4 with two guide lines each and one shared line; the records
// lie in the file in the order 3, 1, 4 with junk between them, and page 2's
// entry points at junk. `optionsEnd` is where the book options end.
bool WriteScatteredBook(const std::string& path, std::int32_t& optionsEnd) {
  TBookWriter w;
  if (!w.Create(path)) return false;
  // Measured before any object or page goes in, because compaction has to put page 1 exactly here.
  optionsEnd = static_cast<std::int32_t>(w.File().SeekToEnd());
  w.AddObject(ObjectHeader(24, 99, TRect(1, 2, 3, 4), TProperty::kSharedObject), booktest::Line(0x777777));
  // Keyed by page id, since the records are written in one order and entered in the page table in
  // another.
  std::map<int, std::int32_t> offsets;
  for (int id : {3, 1, 4}) {
    // The gap differs per page: 111 bytes before page 3, 37 before page 1, 148 before page 4. A
    // compaction that moved the records by one fixed distance could not pass.
    Gap(w.File(), 37 * static_cast<std::size_t>(id));
    w.NewPage();
    // Page 3 gets the objects 30 and 31 in the colours 0x30 and 0x31. ExpectCompacted works out
    // the same ids and colours from the page number.
    for (int n = 0; n < 2; ++n)
      w.AddObject(ObjectHeader(24, id * 10 + n, PageRect(id, n)),
                  booktest::Line(static_cast<COLORREF>(0x10 * id + n)));
    w.Objects().PageInfo.Id = id;
    if (!w.Objects().WritePageRecord(offsets[id])) return false;
  }
  // Page 4 without its section directory: an absent part to keep.
  TPageHeader four;
  // The header is read back, changed and written to the same offset. RecordLength stays as it was,
  // so the record still counts with its full length when the next position is worked out.
  if (!w.Objects().ReadPageHeader(offsets[4], four)) return false;
  four.DirectoryOffset = -1;
  if (!w.Objects().WritePageHeader(offsets[4], four)) return false;
  Gap(w.File(), 50);
  // The offset for page 2 lies inside the file, with 50 bytes of filler before it and 100 after.
  // The entry therefore looks plausible, and only reading what it points at shows that there is no
  // page.
  const auto junk = static_cast<std::int32_t>(w.File().SeekToEnd());
  Gap(w.File(), 100);
  // The entries go in by page id, so page n has table index n - 1 although page 3 comes first in
  // the file.
  w.AddPageEntry(offsets[1], 1);
  w.AddPageEntry(junk, 2);
  w.AddPageEntry(offsets[3], 3);
  w.AddPageEntry(offsets[4], 4);
  return w.Finish();
}

// The compacted book: its records follow the options in page order without
// gaps, page 2 is passed over with its id, and every page shows its objects.
void ExpectCompacted(const std::string& path, std::int32_t optionsEnd) {
  // The ASSERT macros return from this helper alone; the calling test carries on after a failure
  // here.
  OpenedBook book(path);
  ASSERT_TRUE(book.IsOpen());
  ASSERT_EQ(book.Book.PageTable.size(), 4u);
  EXPECT_EQ(book.Book.PageTable[1], (TPagePointer{-1, 2}));
  // Running position of the next record. It moves on by RecordLength after a page that was kept,
  // while page 2 adds nothing, so page 3 must start where page 1 ends.
  std::int32_t expected = optionsEnd;
  for (int index : {0, 2, 3}) {
    const TPagePointer& page = book.Book.PageTable[static_cast<std::size_t>(index)];
    EXPECT_EQ(page.PageId, index + 1);
    EXPECT_EQ(page.Offset, expected) << "page " << index;
    TPageHeader header;
    ASSERT_TRUE(book.Objects().ReadPageHeader(page.Offset, header));
    // The header repeats its own position in the file, which has to follow the move just as the
    // table entry does.
    EXPECT_EQ(header.RecordOffset, page.Offset);
    expected = page.Offset + header.RecordLength;
    ASSERT_TRUE(book.LoadPage(index)) << index;
    const int id = index + 1;
    for (int n = 0; n < 2; ++n) {
      const TObjectElement* line = book.Objects().FindObject(id * 10 + n);
      ASSERT_NE(line, nullptr) << id;
      EXPECT_EQ(line->Rect(), PageRect(id, n));
      EXPECT_EQ(booktest::LineColour(line), static_cast<COLORREF>(0x10 * id + n));
    }
    // Object 99 was added before the first page as a shared object, so it has to be found after
    // loading any of the three pages.
    const TObjectElement* shared = book.Objects().FindObject(99);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(booktest::LineColour(shared), 0x777777u);
  }
  EXPECT_EQ(book.Book.Header.PageTableOffset, expected);  // right after the last page
}

TEST(CompactBookTest, ScatteredPagesComeInOrderWithTheirOffsetsMoved) {
  testsupport::TempDir dir;
  std::int32_t optionsEnd = 0;
  ASSERT_TRUE(WriteScatteredBook(dir.Win("alt.zrt"), optionsEnd));
  OpenedBook source(dir.Win("alt.zrt"));
  ASSERT_TRUE(source.IsOpen());
  // Headers of the scattered file, read before the compaction so that the comparison does not
  // depend on what the call does to the source book.
  std::vector<TPageHeader> before;
  for (int index : {0, 2, 3}) {
    TPageHeader h;
    ASSERT_TRUE(source.Objects().ReadPageHeader(source.Book.PageTable[static_cast<std::size_t>(index)].Offset, h));
    before.push_back(h);
  }
  TFile target;
  ASSERT_TRUE(target.Open(dir.Win("neu.zrt"), TFile::ReadWrite | TFile::Create | TFile::Truncate | TFile::TypeBinary));
  ASSERT_TRUE(CompactBookFile(*source.Book.File, target, source.Book, source.Objects()));
  // The target is closed before it is opened again by its path, and a close that fails ends the
  // test.
  ASSERT_TRUE(target.Close());
  ExpectCompacted(dir.Win("neu.zrt"), optionsEnd);

  // Every part offset moved with its record; absent parts stay -1.
  OpenedBook compacted(dir.Win("neu.zrt"));
  // Runs through `before`, which has no element for page 2: the table indexes 0, 2 and 3 pair with
  // k 0, 1 and 2.
  std::size_t k = 0;
  for (int index : {0, 2, 3}) {
    TPageHeader h;
    ASSERT_TRUE(
        compacted.Objects().ReadPageHeader(compacted.Book.PageTable[static_cast<std::size_t>(index)].Offset, h));
    const TPageHeader& old = before[k++];
    // Part offsets count from the start of the file, so they must change by the same distance as
    // the record. A record going from 1000 to 400 has the shift -600, and its list at 1100 must
    // then be at 500.
    const std::int32_t shift = h.RecordOffset - old.RecordOffset;
    EXPECT_EQ(h.RecordLength, old.RecordLength);
    const std::pair<std::int32_t, std::int32_t> fields[] = {
        {old.ObjectListOffset, h.ObjectListOffset}, {old.DataListOffset, h.DataListOffset},
        {old.BackgroundOffset, h.BackgroundOffset}, {old.HiddenIdsOffset, h.HiddenIdsOffset},
        {old.PageInfoOffset, h.PageInfoOffset},     {old.DirectoryOffset, h.DirectoryOffset}};
    for (const auto& [was, is] : fields) EXPECT_EQ(is, was == -1 ? -1 : was + shift);
    // The loop above would also accept a directory that was present before and after. This makes
    // sure that page 4 really covers the absent case.
    if (index == 3) {
      EXPECT_EQ(h.DirectoryOffset, -1);
    }
  }
}

TEST(DistributionListTest, FlagsLeaveOutTheirComponents) {
  struct Case {
    std::uint32_t flags2;
    std::vector<std::string> names;
  };
  // Set bits leave components out, so 0 gives the longest list. The third case lacks dbbridge.dll,
  // libmySQL.dll, sqlaide.dll and mediapane.dll compared with it. The order of the names is
  // checked too.
  const Case cases[] = {
      {0x7F0,
       {"riched32.dll", "showpane.dll", "fxkit.dll", "bak\\zavrun32.exe", "system.cnd", "zavrun32.ini"}},
      {0x0,
       {"riched32.dll", "showpane.dll", "fxkit.dll", "moviepane.dll", "pcdlib32.dll", "dbbridge.dll",
        "libmySQL.dll", "sqlaide.dll", "webpane.dll", "flashpane.dll", "mediapane.dll", "Dxtmeta2.dll",
        "bak\\zavrun32.exe", "system.cnd", "zavrun32.ini"}},
      {0x40 | 0x200 | 0x1,
       {"riched32.dll", "showpane.dll", "fxkit.dll", "moviepane.dll", "pcdlib32.dll", "webpane.dll",
        "flashpane.dll", "Dxtmeta2.dll", "bak\\zavrun32.exe", "system.cnd", "zavrun32.ini"}},
  };
  for (const Case& c : cases) {
    TUSStrings list;
    // An entry from before the call, which has to be gone afterwards. The first case expects 6
    // names and the order form, 7 in all; with "alt" kept it would be 8.
    list.Add("alt");
    BuildDistributionFileList(list, c.flags2, "C:\\ZAV", "D:\\Buecher\\Reise.zrt");
    ASSERT_EQ(list.Count(), static_cast<int>(c.names.size()) + 1) << std::hex << c.flags2;
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(list.GetAt(static_cast<int>(i)), "C:\\ZAV\\RUNTIME32\\" + c.names[i]);
    // The last entry is taken from the folder of the book, not from RUNTIME32 like the ones before
    // it.
    EXPECT_EQ(list.GetAt(list.Count() - 1), "D:\\Buecher\\bestellformular.rtf");
  }
}

// The writers on a presented book, through the page window that opens it.
class BookWritersTest : public ::testing::Test {
 protected:
  // The book is written first, then its bytes are kept for comparison, and only then does creating
  // the frame open it. The password sessions are global, so they are emptied here and again in
  // TearDown to keep tests apart.
  void SetUp() override {
    PassWordSessions.Empty();
    path_ = dir_.Win("buch.zrt");
    // WriteBook is virtual and called from SetUp rather than a constructor, so a derived fixture's
    // own book is the one written.
    ASSERT_TRUE(WriteBook());
    original_ = testsupport::ReadFileBytes(dir_.Path() / "buch.zrt");
    page_ = new TObjectWindow(nullptr, path_.c_str());
    frame_ = std::make_unique<TFrameWindow>(nullptr, "Rahmen", page_);
    frame_->Attr.W = 320;
    frame_->Attr.H = 240;
    ASSERT_TRUE(frame_->Create());
    book_ = CurrentBook;
    ASSERT_NE(book_, nullptr);
    ASSERT_TRUE(book_->Opened);
    // Without the timer no tick comes in between, and the book changes only through what the test
    // calls.
    book_->SystemTimer->Stop();
  }
  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp, hence the check for null. The name
    // is read before the frame goes, because book_ is a plain pointer that does not keep the book
    // alive.
    if (book_ && !book_->TempFileName.empty()) DeleteFile(book_->TempFileName.c_str());
    frame_.reset();
    PassWordSessions.Empty();
  }
  virtual bool WriteBook() { return WriteScatteredBook(path_, optionsEnd_); }
  std::string WorkingBytes() const { return testsupport::ReadFileBytes(platform::ToLinuxPath(book_->TempFileName)); }

  testsupport::TempDir dir_;
  platform::MessageBoxRecorder boxes_;
  std::string path_, original_;
  // Set by WriteScatteredBook. A fixture that overrides WriteBook without setting it leaves 0 here
  // and cannot use ExpectCompacted.
  std::int32_t optionsEnd_ = 0;
  TObjectWindow* page_ = nullptr;
  std::unique_ptr<TFrameWindow> frame_;
  TBookStruct* book_ = nullptr;
};

TEST_F(BookWritersTest, CompactRewritesTheWorkingFileAndLeavesTheBookPath) {
  ASSERT_TRUE(book_->Compact());
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "buch.zrt"), original_);
  ExpectCompacted(book_->TempFileName, optionsEnd_);
  // The book goes on with the new table on the new file.
  EXPECT_EQ(book_->PageTable[0].Offset, optionsEnd_);
  EXPECT_EQ(book_->PageTable[1], (TPagePointer{-1, 2}));
  // Table index 3 is page 4, whose first line is object 40. Finding it shows that the open book
  // reads through the moved offsets.
  EXPECT_TRUE(book_->GotoPage(3, true, -1, false, nullptr));
  EXPECT_NE(book_->ObjectManager()->FindObject(40), nullptr);
}

// A write that fails half-way (the file size limit) leaves the working file
// as it was, and the user is told.
TEST_F(BookWritersTest, FailedCompactLeavesTheWorkingFileByteForByte) {
  // The working file has to exist before the call, otherwise there would be no bytes to compare
  // afterwards.
  ASSERT_TRUE(book_->OpenWorkingFile());
  const std::string before = WorkingBytes();
  ASSERT_GT(before.size(), 400u);
  // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored the write fails with an error instead, and that is the path under test.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = optionsEnd_ + 100;  // the header fits, the first page does not
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept rather than asserted at once, so that the limit and the signal handler are
  // back in place before an assertion can leave the test or gtest has to write its output.
  const bool compacted = book_->Compact();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(compacted);
  EXPECT_EQ(WorkingBytes(), before);
  // The half-written copy beside the working file, named with a trailing "~", must not be left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(platform::ToLinuxPath(book_->TempFileName + "~")));
  ASSERT_EQ(boxes_.TextsUtf8(), std::vector<std::string>{"Fehler beim Speichern der Projektdatei!"});
  // The working file is still the book's.
  EXPECT_TRUE(book_->GotoPage(2, true, -1, false, nullptr));
  EXPECT_NE(book_->ObjectManager()->FindObject(30), nullptr);
}

TEST_F(BookWritersTest, SaveProjectKeepsABackupAndWritesTheCompactedBook) {
  // EditOptions is global, so its value is put back before the first ASSERT can end the test.
  const std::int32_t backup = EditOptions.BackupFile;
  EditOptions.BackupFile = 1;
  const bool saved = book_->SaveProject();
  EditOptions.BackupFile = backup;
  ASSERT_TRUE(saved);
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "buch.BAK"), original_);
  // The backup has the bytes from before the save, while the book path and the working file both
  // hold the compacted form.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "buch.zrt"), WorkingBytes());
  ExpectCompacted(path_, optionsEnd_);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(BookWritersTest, SaveToTheWorkingFileOnlyCompacts) {
  ASSERT_TRUE(book_->OpenWorkingFile());
  std::string working = book_->TempFileName;
  // Windows paths ignore case, so the upper-case name still means the working file and must not be
  // treated as a new target. The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  for (char& c : working) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(book_->Save(working));
  EXPECT_EQ(book_->BookPath, path_);
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "buch.zrt"), original_);
  ExpectCompacted(book_->TempFileName, optionsEnd_);
}

TEST_F(BookWritersTest, SaveUnderAnotherPathTakesFontsAndDatabasesAlong) {
  // Three neighbours of the book with different fates: the font file shares the book's base name
  // and arrives as kopie.fdt, the database keeps its name, and the text file stays behind.
  dir_.Write("buch.fdt", "fonts");
  dir_.Write("kunden.dbd", "db");
  dir_.Write("notiz.txt", "no");
  std::filesystem::create_directory(dir_.Path() / "neu");
  // The answer has to be set before Save, because the question comes up inside that call.
  boxes_.Answer(IDYES);
  const std::string target = dir_.Win("neu\\kopie.zrt");
  ASSERT_TRUE(book_->Save(target));
  EXPECT_EQ(book_->BookPath, target);
  EXPECT_EQ(CurrentBookPath, target);
  ExpectCompacted(target, optionsEnd_);
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "neu" / "kopie.fdt"), "fonts");
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "neu" / "kunden.dbd"), "db");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "neu" / "notiz.txt"));
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].Buttons(), MB_YESNO);
  EXPECT_NE(boxes_.TextsUtf8()[0].find("Sollen die im Verzeichnis"), std::string::npos);
}

TEST_F(BookWritersTest, RuntimeBookCarriesTheFlagTheOptionsInMemoryDoNot) {
  std::filesystem::create_directory(dir_.Path() / "cd");
  const std::string folder = dir_.Win("cd");
  ASSERT_TRUE(book_->WriteRuntimeFile(folder.c_str()));
  // The flag goes into the written file alone. If it stayed in memory, the book being edited would
  // count as a runtime book from then on.
  EXPECT_EQ(book_->Options.Flags1 & kOptRuntimeBook, 0u);
  OpenedBook runtime(dir_.Win("cd\\buch.zrt"));
  EXPECT_TRUE(runtime.IsOpen());  // only runtime books open
  EXPECT_NE(runtime.Book.Options.Flags1 & kOptRuntimeBook, 0u);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].Icon(), MB_ICONINFORMATION);
  EXPECT_NE(boxes_.TextsUtf8()[0].find("Die Laufzeitdatei buch.zrt wurde im Verzeichnis"), std::string::npos);
}

// A book of version 5.5: its pages come back in the current form under
// this program's version; compacting it unconverted is refused.
class OldBookTest : public BookWritersTest {
 protected:
  bool WriteBook() override {
    testsupport::BookBuilder book;
    book.Version(5, 5);
    book.Shared([](TBookWriter& w) {
      w.AddObject(ObjectHeader(24, 99, TRect(1, 2, 3, 4), TProperty::kSharedObject), booktest::Line(0x777777));
    });
    // One line per page, with n fixed at 0: page 2 has object 20 in colour 0x20. The lambda copies
    // id, so it keeps its own page number even when it runs after the loop has moved on.
    for (int id = 1; id <= 3; ++id)
      book.Page(id, [id](TBookWriter& w) {
        w.AddObject(ObjectHeader(24, id * 10, PageRect(id, 0)), booktest::Line(static_cast<COLORREF>(0x10 * id)));
      });
    return book.Write(path_);
  }
};

TEST_F(OldBookTest, ConversionRewritesEveryPageInTheCurrentForm) {
  // The comparison with exactly one text also shows that opening the old book raised no message
  // box of its own.
  EXPECT_FALSE(book_->Compact());
  EXPECT_EQ(boxes_.TextsUtf8(), std::vector<std::string>{"Fehler beim Speichern der Projektdatei!"});
  // Cleared so that the next comparison sees the conversion's two messages alone.
  boxes_.Clear();

  ASSERT_TRUE(book_->ConvertOldBook());
  EXPECT_EQ(boxes_.TextsUtf8(),
            (std::vector<std::string>{"Das Datenformat hat sich geändert!\nEs wird die Konvertierungsroutine gestartet!",
                                      "Konvertierung beendet!"}));
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "buch.zrt"), original_);
  // Checked twice: here for the book in memory, below for the converted file as read afresh from
  // disk.
  EXPECT_FALSE(book_->IsFileOlderThan(kProgramVersionMajor, kProgramVersionMinor));
  OpenedBook converted(book_->TempFileName);
  ASSERT_TRUE(converted.IsOpen());
  EXPECT_FALSE(converted.Book.IsFileOlderThan(kProgramVersionMajor, kProgramVersionMinor));
  ASSERT_EQ(converted.Book.PageTable.size(), 3u);
  for (int index = 0; index < 3; ++index) {
    ASSERT_TRUE(converted.LoadPage(index));
    const int id = index + 1;
    const TObjectElement* line = converted.Objects().FindObject(id * 10);
    ASSERT_NE(line, nullptr) << id;
    EXPECT_EQ(line->Rect(), PageRect(id, 0));
    EXPECT_EQ(booktest::LineColour(line), static_cast<COLORREF>(0x10 * id));
    ASSERT_NE(converted.Objects().FindObject(99), nullptr);
  }
  EXPECT_FALSE(book_->ConvertOldBook());  // nothing left to convert
}

}  // namespace
