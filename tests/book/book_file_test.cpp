// The book file's frame: header, page table and book options on disk, and
// the checks of opening a book.
#include "book/book_file.h"

#include <string>
#include <gtest/gtest.h>

#include "book/password_dialog.h"
#include "book/password_sessions.h"
#include "book/program_title.h"
#include "platform/window/dialog_answers.h"
#include "tests/book/book_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace booktest;

const std::vector<TPagePointer> kPages = {{1000, 1}, {2000, 4}, {1500, 2}};

// Writes a book frame the way the writers do: header and options, then the
// page table, then the header again with the table's offset.
void WriteBook(const std::string& path, TBookFile& book) {
  TFile file;
  ASSERT_TRUE(file.Open(path, TFile::ReadWrite | TFile::Create | TFile::Truncate | TFile::TypeBinary));
  TFieldWriter w(file);
  ASSERT_TRUE(book.WriteHeader(w));
  book.Header.PageTableOffset = static_cast<std::int32_t>(w.Position());
  ASSERT_TRUE(book.WritePageTable(w));
  ASSERT_TRUE(w.SeekTo(0));
  ASSERT_TRUE(book.Header.Write(w));
}

class BookFileTest : public ::testing::Test {
 protected:
  void SetUp() override { PassWordSessions.Empty(); }
  void TearDown() override { PassWordSessions.Empty(); }

  std::string MakeBook(const std::string& name, std::uint32_t flags1 = kOptRuntimeBook, const std::string& password = "") {
    TBookFile book;
    book.Header.ObjectDirectoryOffset = 777;
    book.Header.PageIdCounter = 4;
    book.Options.Flags1 |= flags1;
    book.Options.Caption = "Katalog";
    book.Options.Password = password;
    book.PageTable = kPages;
    const std::string path = dir.Win(name);
    WriteBook(path, book);
    return path;
  }

  // Changes bytes of a written book in place.
  void Patch(const std::string& name, std::size_t at, const std::string& bytes) {
    std::string content = dir.Read(name);
    content.replace(at, bytes.size(), bytes);
    dir.Write(name, content);
  }

  static constexpr std::size_t kVersionAt = 16 + 4 + 4 + 1 + 2;

  testsupport::TempDir dir;
  platform::DialogAnswers answers;
};

TEST_F(BookFileTest, FrameReadsBackAsWritten) {
  const std::string path = MakeBook("buch.zrt");
  TBookFile book;
  ASSERT_EQ(book.Open(path, nullptr), TBookOpenStatus::Opened);
  EXPECT_EQ(book.Header.ObjectDirectoryOffset, 777);
  EXPECT_EQ(book.Header.PageIdCounter, 4);
  EXPECT_EQ(book.Header.HeaderReserved, -1);
  EXPECT_EQ(book.PageTable, kPages);
  EXPECT_EQ(book.Options.Caption, "Katalog");
  EXPECT_EQ(book.Options.Password, "");
  EXPECT_EQ(book.Options.RecordLength + 16, static_cast<std::uint32_t>(book.Header.PageTableOffset));
  ASSERT_TRUE(book.File && book.File->IsOpen());
  EXPECT_FALSE(book.IsFileNewerThan(5, 9));
  EXPECT_FALSE(book.IsFileOlderThan(5, 9));
  EXPECT_TRUE(book.IsFileNewerThan(5, 0));
  EXPECT_TRUE(book.IsFileOlderThan(6, 0));
  EXPECT_TRUE(answers.Shown().empty());  // no password, no dialog
  EXPECT_TRUE(answers.Boxes.Shown().empty());
  EXPECT_EQ(BookOpenErrorString(TBookOpenStatus::Opened), 0);
}

TEST_F(BookFileTest, NewerBooksAreRefusedWithTheirOwnMessage) {
  const std::string savedTitle = ProgramTitle;
  ProgramTitle = "Titel";
  for (const std::string& version : {std::string("\x06\x00", 2), std::string("\x05\x0A", 2), std::string("\x05\x09", 2)}) {
    const bool newer = version != std::string("\x05\x09", 2);
    SCOPED_TRACE(newer ? "newer" : "5.9");
    answers.Boxes.Clear();
    MakeBook("neu.zrt");
    Patch("neu.zrt", kVersionAt, version);
    TBookFile book;
    const TBookOpenStatus status = book.Open(dir.Win("neu.zrt"), nullptr);
    if (!newer) {
      EXPECT_EQ(status, TBookOpenStatus::Opened);
      EXPECT_TRUE(answers.Boxes.Shown().empty());
      continue;
    }
    EXPECT_EQ(status, TBookOpenStatus::NewerBook);
    EXPECT_FALSE(book.File);
    ASSERT_EQ(answers.Boxes.Shown().size(), 1u);
    EXPECT_EQ(answers.Boxes.TextsUtf8()[0], "Die zu öffnende Datei ist mit einer neueren Version erstellt worden!");
    EXPECT_EQ(answers.Boxes.Shown()[0].caption, "Titel");
    EXPECT_EQ(answers.Boxes.Shown()[0].Icon(), MB_ICONINFORMATION);
    EXPECT_EQ(BookOpenErrorString(status), 1011);
  }
  ProgramTitle = savedTitle;
}

TEST_F(BookFileTest, RefusalsWithoutAMessageOfTheirOwn) {
  MakeBook("entwurf.zrt", 0);
  MakeBook("ohne_tabelle.zrt");
  Patch("ohne_tabelle.zrt", 0, Le32(200));  // no page table there
  MakeBook("kaputt.zrt");
  Patch("kaputt.zrt", 16, Le32(0x100000));  // options longer than the file
  MakeBook("zu_viele_seiten.zrt");
  {
    TBookFile book;
    ASSERT_EQ(book.Open(dir.Win("zu_viele_seiten.zrt"), nullptr), TBookOpenStatus::Opened);
    Patch("zu_viele_seiten.zrt", static_cast<std::size_t>(book.Header.PageTableOffset) + 4, Le32(1000));
  }
  const struct {
    const char* name;
    TBookOpenStatus status;
  } cases[] = {
      {"entwurf.zrt", TBookOpenStatus::NotRuntime},
      {"ohne_tabelle.zrt", TBookOpenStatus::NotABook},
      {"kaputt.zrt", TBookOpenStatus::Damaged},
      {"zu_viele_seiten.zrt", TBookOpenStatus::Damaged},
      {"fehlt.zrt", TBookOpenStatus::NotABook},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBookFile book;
    EXPECT_EQ(book.Open(dir.Win(c.name), nullptr), c.status);
    EXPECT_FALSE(book.File);
    EXPECT_EQ(BookOpenErrorString(c.status), 1011);
  }
  EXPECT_TRUE(answers.Boxes.Shown().empty());
}

TEST_F(BookFileTest, MissingMagicLeavesTheOptionsUnread) {
  MakeBook("buch.zrt");
  TBookFile written;
  ASSERT_EQ(written.Open(dir.Win("buch.zrt"), nullptr), TBookOpenStatus::Opened);
  Patch("buch.zrt", static_cast<std::size_t>(written.Header.PageTableOffset), Le32(0x12345678));
  TFile file(dir.Win("buch.zrt"), TFile::ReadOnly | TFile::TypeBinary);
  TFieldReader reader(file);
  TBookFile book;
  EXPECT_EQ(book.ReadHeader(reader, false, kNoSessionId), TBookOpenStatus::NotABook);
  EXPECT_EQ(book.Options.Caption, "Meine Anwendung");
  EXPECT_EQ(book.ReadPageTable(reader, written.Header.PageTableOffset), TBookOpenStatus::NotABook);
  EXPECT_TRUE(book.PageTable.empty());
}

TEST_F(BookFileTest, PageTableCounts) {
  for (std::int32_t count : {0, -3}) {
    TBookFile book;
    book.PageTable = kPages;
    Bytes bytes(Le32(RecordMagic) + Le32(static_cast<std::uint32_t>(count)) + Zeros(24));
    EXPECT_EQ(book.ReadPageTable(bytes.Reader(), 0), TBookOpenStatus::Opened);
    EXPECT_TRUE(book.PageTable.empty());
  }
  TBookFile book;
  Bytes bytes(Zeros(8) + Le32(RecordMagic) + Le32(2) + Le32(100) + Le32(5) + Le32(200) + Le32(6));
  EXPECT_EQ(book.ReadPageTable(bytes.Reader(), 8), TBookOpenStatus::Opened);
  EXPECT_EQ(book.PageTable, (std::vector<TPagePointer>{{100, 5}, {200, 6}}));
  Bytes cut(Le32(RecordMagic) + Le32(3) + Zeros(20));
  EXPECT_EQ(book.ReadPageTable(cut.Reader(), 0), TBookOpenStatus::Damaged);
  EXPECT_TRUE(book.PageTable.empty());
}

TEST_F(BookFileTest, ProtectedBookAsksOnceAndCanBeRefused) {
  const std::string path = MakeBook("geschuetzt.zrt", kOptRuntimeBook, "Sesam");
  answers.Answer("IDD_INPUTDIA2").SetText(kPasswordEditId, "Sesam").Press(IDOK);
  TBookFile book;
  ASSERT_EQ(book.Open(path, nullptr), TBookOpenStatus::Opened);
  EXPECT_EQ(book.Options.Password, "Sesam");
  EXPECT_EQ(book.PageTable, kPages);
  // Opening it again within the run asks nothing.
  TBookFile again;
  ASSERT_EQ(again.Open(path, nullptr), TBookOpenStatus::Opened);
  EXPECT_EQ(answers.Shown().size(), 1u);

  PassWordSessions.Empty();
  answers.Answer("IDD_INPUTDIA2").Press(IDCANCEL);
  TBookFile refused;
  EXPECT_EQ(refused.Open(path, nullptr), TBookOpenStatus::Refused);
  EXPECT_FALSE(refused.File);
}

TEST_F(BookFileTest, WriteHeaderStampsThisProgramsVersion) {
  TBookFile book;
  book.Options.VersionMajor = 4;
  book.Options.VersionMinor = 2;
  book.Options.WriterStamp1 = 0;
  TMemStream stream;
  stream.Open();
  TFieldWriter w(stream);
  ASSERT_TRUE(book.WriteHeader(w));
  const std::string bytes = Contents(stream);
  EXPECT_EQ(bytes.substr(0, 16), Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le32(0) + Le32(0xFFFFFFFF));
  EXPECT_EQ(bytes.size(), 16 + book.Options.RecordLength);
  EXPECT_EQ(bytes.substr(kVersionAt - 3, 5), std::string("\x20\x01\x00\x05\x09", 5));
}

}  // namespace
