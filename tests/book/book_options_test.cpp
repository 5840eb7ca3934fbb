// The options record: defaults, the writer's exact inverse, the forms of
// older versions, the password block and damaged records.
#include "book/book_options.h"

#include <ctime>
#include <string>
#include <gtest/gtest.h>

#include "book/password_dialog.h"
#include "book/open_book.h"
#include "book/password_sessions.h"
#include "platform/window/dialog_answers.h"
#include "tests/book/book_fixture.h"

namespace {

using namespace booktest;

int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

void ExpectSameStoredFields(const TBookStructOptions& a, const TBookStructOptions& b) {
  EXPECT_EQ(a.RecordLength, b.RecordLength);
  EXPECT_EQ(a.Flags1, b.Flags1);
  EXPECT_EQ(a.WriterStamp1, b.WriterStamp1);
  EXPECT_EQ(a.WriterStamp2, b.WriterStamp2);
  EXPECT_EQ(a.VersionMajor, b.VersionMajor);
  EXPECT_EQ(a.VersionMinor, b.VersionMinor);
  EXPECT_EQ(a.CopyrightText, b.CopyrightText);
  EXPECT_EQ(a.Caption, b.Caption);
  EXPECT_EQ(a.WindowPlacement, b.WindowPlacement);
  EXPECT_EQ(a.DefaultFileMode, b.DefaultFileMode);
  EXPECT_EQ(a.DataFolder, b.DataFolder);
  EXPECT_EQ(a.Background, b.Background);
  EXPECT_EQ(a.PageOrder, b.PageOrder);
  EXPECT_EQ(a.QuitKeys, b.QuitKeys);
  EXPECT_EQ(a.OutlineFile, b.OutlineFile);
  EXPECT_EQ(a.Flags2, b.Flags2);
  EXPECT_EQ(a.ReservedBytes, b.ReservedBytes);
  ASSERT_TRUE(a.OrderOptions && b.OrderOptions);
  EXPECT_EQ(*a.OrderOptions, *b.OrderOptions);
  EXPECT_EQ(a.DisplayModeSwitch, b.DisplayModeSwitch);
  EXPECT_EQ(a.DisplayMode.BitsPerPixel, b.DisplayMode.BitsPerPixel);
  EXPECT_EQ(a.DisplayMode.Width, b.DisplayMode.Width);
  EXPECT_EQ(a.DisplayMode.Height, b.DisplayMode.Height);
  EXPECT_EQ(a.DisplayMode.RefreshRate, b.DisplayMode.RefreshRate);
  EXPECT_EQ(a.Scheduler, b.Scheduler);
  EXPECT_EQ(a.CreatedAt, b.CreatedAt);
  EXPECT_EQ(a.DateBlock1, b.DateBlock1);
  EXPECT_EQ(a.DateBlock2, b.DateBlock2);
  EXPECT_EQ(a.Password, b.Password);
}

// A gradient background record, framed by its length.
std::string GradientBackground() {
  return Le32(38) + Le32(5) + Le16(4) + Le16(0) + Le32(0x112233) + Le32(0x445566) + Str("") + Zeros(16);
}

// A hand-made record of an older program: the fixed part with the given
// version, placement bytes and flag words, then `tail` after the reserved
// bytes; `extra` unknown bytes end it.
std::string OldRecord(std::uint8_t major, std::uint8_t minor, const std::string& placement, std::uint32_t flags1,
                      std::uint32_t flags2, const std::string& tail, std::size_t extra = 0) {
  const std::string body = Le32(flags1) + "\x21" + Le16(7) + std::string{static_cast<char>(major)} +
                           std::string{static_cast<char>(minor)} + Fixed("(c) 1999 Verlag", 80) +
                           Fixed("Altes Buch", 64) + placement + Le16(3) + Str("\\MEDIEN\\") + GradientBackground() +
                           Le16(2) + Le32(7) + Le32(9) + Le32(kQuitReturn | kQuitCtrlX) + Str("C:\\kontur.dat") +
                           Le32(flags2) + std::string("\x01\x02\x03\x04\x05\x06", 6) + tail + std::string(extra, 'x');
  return Le32(static_cast<std::uint32_t>(4 + body.size())) + body;
}

std::string NewPlacement() { return Le16(4) + Le32(10) + Le32(20) + Le32(1034) + Le32(788); }

const std::string kSentinel = "NEXT";

// Reads a record followed by the sentinel; the reader must stop right at it.
TReadStatus ReadRecord(const std::string& record, TBookStructOptions& options, bool interactive = false,
                       std::int32_t sessionId = kNoSessionId) {
  Bytes bytes(record + kSentinel);
  const TReadStatus status = options.Read(bytes.Reader(), interactive, sessionId);
  if (status != TReadStatus::Damaged) {
    EXPECT_EQ(bytes.Reader().Position(), static_cast<std::int64_t>(record.size()));
  }
  return status;
}

TBookStructOptions Filled() {
  TBookStructOptions o;
  o.Flags1 = kOptRuntimeBook | kOptCaption | kOptAutoAdvance | kOptWrapAround | kOptDrawDib | kOptNoTransitions | 0x1;
  o.CopyrightText = std::string(100, 'c');  // kept to 79 characters
  o.Caption = "Mein Katalog \xE4\xF6\xFC";
  o.WindowPlacement = {TRect(-5, 7, 1280, 1024), 2};
  o.DefaultFileMode = 3;
  o.DataFolder = "\\MEDIA\\";
  for (std::int32_t id : {5, 1, 9, 2}) o.PageOrder.Add(id);
  o.QuitKeys = kQuitReturn | kQuitCtrlC;
  o.OutlineFile = "C:\\KONTUR\\form.ktr";
  o.Flags2 = kOpt2LogMissingFiles | kOpt2PopupFrame | 0x40;
  o.ReservedBytes = {1, 2, 3, 4, 5, 6};
  o.OrderOptions->Subject = "Katalogbestellung";
  o.OrderOptions->VatRate = 7;
  o.OrderOptions->ApplicationId = "app";
  o.DisplayModeSwitch = 1;
  o.DisplayMode = CVideoMode(16, 800, 600, 75);
  o.Scheduler.AutostartRunKey = 1;
  o.Scheduler.TaskName = "Katalog";
  TSchedulerInfo entry;
  entry.UseInterval = 1;
  entry.IntervalMinutes = 2.5;
  entry.Times = "10:00:00,14:30:00";
  entry.SkipDays = "Sonntag";
  entry.Enabled = 0;
  o.Scheduler.Entries = {entry, TSchedulerInfo()};
  o.CreatedAt = {2023, 4, 2, 18, 11, 22, 33, 444};
  o.DateBlock1 = {2024, 1, 1, 1, 0, 0, 0, 0};
  return o;
}

TEST(BookOptions, Defaults) {
  const TBookStructOptions o;
  EXPECT_EQ(o.Flags1, 0x1000u);
  EXPECT_EQ(o.Flags2, 0u);
  EXPECT_EQ(o.VersionMajor, 5);
  EXPECT_EQ(o.VersionMinor, 9);
  EXPECT_EQ(o.WriterStamp1, 32);
  EXPECT_EQ(o.WriterStamp2, 1);
  EXPECT_EQ(o.Caption, "Meine Anwendung");
  EXPECT_NE(o.CopyrightText.find(std::to_string(ThisYear())), std::string::npos) << o.CopyrightText;
  EXPECT_EQ(o.CopyrightText.find("%d"), std::string::npos);
  EXPECT_EQ(o.WindowPlacement.Rect, TRect(0, 0, 800, 600));
  EXPECT_EQ(o.WindowPlacement.Layer, 6);
  EXPECT_EQ(o.DefaultFileMode, 1);
  EXPECT_EQ(o.DataFolder, "\\DATA\\");
  EXPECT_EQ(o.QuitKeys, kQuitEscape);
  EXPECT_EQ(o.OrderOptions->Flags, 1247u);
  EXPECT_EQ(o.DisplayModeSwitch, 0);
  EXPECT_EQ(o.DisplayMode.Width, 1024u);
  EXPECT_EQ(o.DisplayMode.Height, 768u);
  EXPECT_EQ(o.Scheduler.Version, 2);
  EXPECT_TRUE(o.Scheduler.Entries.empty());
  EXPECT_EQ(o.CreatedAt, SYSTEMTIME{});
  EXPECT_TRUE(o.Password.empty());
}

TEST(BookOptions, WrittenRecordReadsBackEqualWithItsLength) {
  TBookStructOptions written = Filled();
  written.VersionMinor = 3;  // the writer stamps its own version
  const std::string bytes = Written(written);
  EXPECT_EQ(written.RecordLength, bytes.size());
  EXPECT_EQ(bytes.substr(0, 4), Le32(static_cast<std::uint32_t>(bytes.size())));
  EXPECT_EQ(written.VersionMajor, 5);
  EXPECT_EQ(written.VersionMinor, 9);
  EXPECT_EQ(written.Flags1 & 0x1, 0u);
  EXPECT_EQ(written.Flags1 & (kOptReservedBlockStored | kOptPasswordStored),
            kOptReservedBlockStored | kOptPasswordStored);
  EXPECT_EQ(written.Flags2 & 0x300C, 0x300Cu);
  EXPECT_EQ(written.CopyrightText.size(), 100u);  // memory keeps it; the file holds 79

  TBookStructOptions read;
  ASSERT_EQ(ReadRecord(bytes, read), TReadStatus::Ok);
  written.CopyrightText.resize(79);
  ExpectSameStoredFields(read, written);
  EXPECT_EQ(Written(read).size(), bytes.size());
}

TEST(BookOptions, CopiesKeepEveryStoredField) {
  TBookStructOptions source = Filled();
  source.RecordLength = 777;
  source.Password = "geheim";
  source.Scheduler.Entries[0].Actions.Add(std::make_unique<TActionStruct>());

  const TBookStructOptions copied(source);
  ExpectSameStoredFields(copied, source);
  TBookStructOptions assigned;
  assigned = source;
  ExpectSameStoredFields(assigned, source);
  TBookStructOptions viaAssign;
  viaAssign.Assign(source);
  ExpectSameStoredFields(viaAssign, source);

  // The order options are a copy of their own.
  EXPECT_NE(assigned.OrderOptions.get(), source.OrderOptions.get());
  source.OrderOptions->Subject = "anders";
  EXPECT_EQ(assigned.OrderOptions->Subject, "Katalogbestellung");
}

TEST(BookOptions, WriterFillsTheCreationTimeOnce) {
  TBookStructOptions o;
  Written(o);
  EXPECT_NE(o.CreatedAt.wDay, 0);
  EXPECT_GE(o.CreatedAt.wYear, 2024);
  const SYSTEMTIME first = o.CreatedAt;
  Written(o);
  EXPECT_EQ(o.CreatedAt, first);
}

TEST(BookOptions, RecordsOfNewerWritersAreSkippedToTheirEnd) {
  // A later version appends parts this reader does not know.
  TBookStructOptions o = Filled();
  std::string bytes = Written(o);
  bytes += "unbekannte Felder";
  bytes.replace(0, 4, Le32(static_cast<std::uint32_t>(bytes.size())));
  TBookStructOptions read;
  ASSERT_EQ(ReadRecord(bytes, read), TReadStatus::Ok);
  EXPECT_EQ(read.RecordLength, bytes.size());
  EXPECT_EQ(read.Scheduler, o.Scheduler);
  EXPECT_EQ(read.DateBlock1, o.DateBlock1);
}

TEST(BookOptions, WindowRectangleLayoutFollowsTheVersion) {
  struct Case {
    std::uint8_t major, minor;
    std::string placement;
    TObjectPlacement expected;
  };
  const std::string oldRect = Le16(static_cast<std::uint16_t>(-10)) + Le16(20) + Le16(640) + Le16(480) + Le16(3);
  const Case cases[] = {
      {1, 0, oldRect, {TRect(-10, 20, 640, 480), 3}},
      {2, 4, oldRect, {TRect(-10, 20, 640, 480), 3}},
      {2, 5, NewPlacement(), {TRect(10, 20, 1034, 788), 4}},
      {3, 0, NewPlacement(), {TRect(10, 20, 1034, 788), 4}},
      {5, 9, NewPlacement(), {TRect(10, 20, 1034, 788), 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    TBookStructOptions o;
    ASSERT_EQ(ReadRecord(OldRecord(c.major, c.minor, c.placement, kOptRuntimeBook, 0, ""), o), TReadStatus::Ok);
    EXPECT_EQ(o.WindowPlacement, c.expected);
    EXPECT_EQ(o.VersionMajor, c.major);
    EXPECT_EQ(o.VersionMinor, c.minor);
    EXPECT_EQ(o.Caption, "Altes Buch");
    EXPECT_EQ(o.CopyrightText, "(c) 1999 Verlag");
    EXPECT_EQ(o.DefaultFileMode, 3);
    EXPECT_EQ(o.DataFolder, "\\MEDIEN\\");
    EXPECT_EQ(o.Background.RecordLength, 38);
    EXPECT_EQ(o.Background.Kind, TBackground::kGradientDown);
    EXPECT_EQ(Written(o.Background), GradientBackground());
    EXPECT_EQ(o.PageOrder.Ids, (std::vector<std::int32_t>{7, 9}));
    EXPECT_EQ(o.QuitKeys, kQuitReturn | kQuitCtrlX);
    EXPECT_EQ(o.OutlineFile, "C:\\kontur.dat");
    EXPECT_EQ(o.ReservedBytes, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
  }
}

TEST(BookOptions, PartsWithoutTheirFlagBitsKeepTheDefaults) {
  TBookStructOptions o;
  o.Password = "bleibt";
  ASSERT_EQ(ReadRecord(OldRecord(4, 0, NewPlacement(), kOptRuntimeBook, 0, "", 9), o), TReadStatus::Ok);
  EXPECT_EQ(o.Password, "bleibt");
  // Defaults but for the creation time stamp, which two records made a
  // millisecond apart do not share.
  TBestellArten defaults = *TBookStructOptions().OrderOptions;
  defaults.ApplicationId = o.OrderOptions->ApplicationId;
  EXPECT_EQ(*o.OrderOptions, defaults) << "order options";
  EXPECT_EQ(o.DisplayMode.Width, 1024u);
  EXPECT_TRUE(o.Scheduler.Entries.empty());
  EXPECT_EQ(o.CreatedAt, SYSTEMTIME{});
}

TEST(BookOptions, OlderOptionalParts) {
  // Reserved block with content, an empty password block, order options of
  // an old shop (no VAT and update parts), a display mode and a scheduler
  // of version 1 with an entry of version 1.
  const std::string reserved = Le16(1) + Str("frei") + Le32(3) + "abc";
  const std::string order = Le32(0x0F) + std::string("\x01\x00\x01", 3) + Dbl(1) + Dbl(2) + Dbl(3) + Str("") +
                            Str("") + Str("") + Str("Altbestellung") + Str("") + Str("") + Str("") + Str("") +
                            Str("") + Str("") + Str("") + Str("") + Str("alt-id");
  const std::string display = std::string("\x01", 1) + Le32(32) + Le32(1280) + Le32(1024) + Le32(60);
  const std::string entry = Le16(0) + Le32(1) + "\x01" + Dbl(2.5) + std::string("\x00\x01\x01\x00", 4) +
                            Str("10:00:00") + Str("") + std::string("\x00\x01", 2) + Str("") + Str("Sonntag") +
                            Str("") + Str("");
  const std::string scheduler = Le32(1) + std::string("\x01\x00", 2) + Le32(1) + entry;
  const std::string tail = reserved + Le32(0) + order + display + scheduler;
  const std::uint32_t flags1 = kOptRuntimeBook | kOptReservedBlockStored | kOptPasswordStored;
  const std::uint32_t flags2 = kOpt2OrderOptionsStored | kOpt2DisplayModeStored | kOpt2SchedulerStored;

  TBookStructOptions o;
  o.Scheduler.TaskName = "vorher";
  ASSERT_EQ(ReadRecord(OldRecord(5, 1, NewPlacement(), flags1, flags2, tail), o), TReadStatus::Ok);
  EXPECT_TRUE(o.Password.empty());
  EXPECT_EQ(o.OrderOptions->Subject, "Altbestellung");
  EXPECT_EQ(o.OrderOptions->VatRate, 16);
  EXPECT_EQ(o.OrderOptions->UpdateDays, 300);
  EXPECT_EQ(o.OrderOptions->ApplicationId, "alt-id");
  EXPECT_EQ(o.DisplayModeSwitch, 1);
  EXPECT_EQ(o.DisplayMode.BitsPerPixel, 32u);
  EXPECT_EQ(o.DisplayMode.Width, 1280u);
  EXPECT_EQ(o.DisplayMode.Height, 1024u);
  EXPECT_EQ(o.DisplayMode.RefreshRate, 60u);
  EXPECT_EQ(o.Scheduler.Version, 1);
  EXPECT_EQ(o.Scheduler.AutostartShortcut, 1);
  EXPECT_EQ(o.Scheduler.TaskName, "vorher");  // not stored before version 2
  ASSERT_EQ(o.Scheduler.Entries.size(), 1u);
  const TSchedulerInfo& e = o.Scheduler.Entries[0];
  EXPECT_EQ(e.Version, 1);
  EXPECT_EQ(e.UseInterval, 1);
  EXPECT_EQ(e.IntervalMinutes, 2.5);
  EXPECT_EQ(e.RunWithoutTime, 0);
  EXPECT_EQ(e.OncePerDay, 1);
  EXPECT_EQ(e.UseTimes, 1);
  EXPECT_EQ(e.Times, "10:00:00");
  EXPECT_EQ(e.UseSkipDays, 1);
  EXPECT_EQ(e.SkipDays, "Sonntag");
  EXPECT_EQ(e.Enabled, 1);
  EXPECT_EQ(o.CreatedAt, SYSTEMTIME{});

  // Written back, it is the newest form and reads back the same.
  const std::string again = Written(o);
  TBookStructOptions back;
  ASSERT_EQ(ReadRecord(again, back), TReadStatus::Ok);
  EXPECT_EQ(back.Scheduler.Version, 2);
  EXPECT_EQ(back.Scheduler.Entries[0].Version, 2);
  ExpectSameStoredFields(back, o);
}

TEST(BookOptions, SchedulerActionsThisBuildCannotReadEndTheRecordEarly) {
  const std::string scheduler = Le32(2) + Zeros(2) + Str("") + Le32(1) + Le16(3) + "action records";
  TBookStructOptions o;
  ASSERT_EQ(ReadRecord(OldRecord(5, 9, NewPlacement(), kOptRuntimeBook, kOpt2SchedulerStored | kOpt2DatesStored,
                                 scheduler, 48),
                       o),
            TReadStatus::Ok);
  EXPECT_TRUE(o.Scheduler.Entries.empty());
}

TEST(BookOptions, SchedulerEntriesCarryTheirActions) {
  TBookStructOptions o = Filled();
  auto action = std::make_unique<TActionStruct>();
  action->Kind = 17;
  action->File1 = "C:\\PROGRAMME\\start.exe";
  action->Strings1.Add("eins");
  o.Scheduler.Entries[1].Actions.Add(std::move(action));
  o.Scheduler.Entries[1].Actions.Add(std::make_unique<TActionStruct>());
  const std::string bytes = Written(o);

  // No book is open while a book's own options are read: the actions are
  // read in the form of the record's version.
  ASSERT_EQ(OpenBook(), nullptr);
  TBookStructOptions read;
  ASSERT_EQ(ReadRecord(bytes, read), TReadStatus::Ok);
  ASSERT_EQ(read.Scheduler.Entries.size(), 2u);
  const TSActionStructArrayManager& actions = read.Scheduler.Entries[1].Actions;
  ASSERT_EQ(actions.Count(), 2);
  EXPECT_EQ(actions[0].Kind, 17);
  EXPECT_EQ(actions[0].File1, "C:\\PROGRAMME\\start.exe");
  EXPECT_EQ(actions[0].Strings1.GetAt(0), "eins");
  EXPECT_EQ(read.Scheduler, o.Scheduler);
  EXPECT_EQ(OpenBook(), nullptr);
  TBookStructOptions again;
  ASSERT_EQ(ReadRecord(Written(read), again), TReadStatus::Ok);
  EXPECT_EQ(again.Scheduler, o.Scheduler);

  // The actions take part in the comparison.
  read.Scheduler.Entries[1].Actions[0].Kind = 18;
  EXPECT_FALSE(read.Scheduler == o.Scheduler);
}

TEST(BookOptions, DamagedRecordsAreRefused) {
  const std::uint32_t withBlocks = kOptRuntimeBook | kOptReservedBlockStored | kOptPasswordStored;
  std::string tooLong = OldRecord(5, 9, NewPlacement(), kOptRuntimeBook, 0, "");
  tooLong.replace(0, 4, Le32(0x7FFFFFF0));
  std::string tooShort = OldRecord(5, 9, NewPlacement(), kOptRuntimeBook, 0, "");
  tooShort.replace(0, 4, Le32(40));
  std::string hugePageOrder = OldRecord(5, 9, NewPlacement(), kOptRuntimeBook, 0, "");
  hugePageOrder.replace(4 + 4 + 1 + 2 + 2 + 80 + 64 + 18 + 2 + 10 + 38, 2, Le16(30000));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"length past the end", tooLong},
      {"length before the fields read", tooShort},
      {"length below its own field", Le32(2) + Zeros(300)},
      {"page order past the end", hugePageOrder},
      {"reserved block past the end", OldRecord(5, 9, NewPlacement(), withBlocks, 0, Le16(1) + Str("") + Le32(5000))},
      {"password block past the end", OldRecord(5, 9, NewPlacement(), withBlocks, 0, Le16(0) + Le32(100000))},
      {"password block below three blocks", OldRecord(5, 9, NewPlacement(), withBlocks, 0, Le16(0) + Le32(16) + Zeros(16))},
      {"cut in the middle", OldRecord(5, 9, NewPlacement(), kOptRuntimeBook, 0, "").substr(0, 100)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBookStructOptions o;
    Bytes bytes(c.bytes);
    EXPECT_EQ(o.Read(bytes.Reader(), false, kNoSessionId), TReadStatus::Damaged);
  }
}

// --- password block --------------------------------------------------------

class BookPasswords : public ::testing::Test {
 protected:
  void SetUp() override { PassWordSessions.Empty(); }
  void TearDown() override { PassWordSessions.Empty(); }

  static std::string Protected(const std::string& password) {
    TBookStructOptions o;
    o.Password = password;
    o.OrderOptions->Subject = "hinter dem Passwort";
    return Written(o);
  }

  // Answers the next password dialog with a text and OK.
  static void Enter(platform::DialogAnswers& answers, const std::string& text) {
    answers.Answer("IDD_INPUTDIA2").SetText(kPasswordEditId, text).Press(IDOK);
  }

  platform::DialogAnswers answers;
};

TEST_F(BookPasswords, ABookWithoutPasswordAsksNothing) {
  const std::string record = Protected("");
  for (bool interactive : {true, false}) {
    TBookStructOptions o;
    o.Password = "vorher";
    ASSERT_EQ(ReadRecord(record, o, interactive, kBookSessionId), TReadStatus::Ok);
    EXPECT_EQ(o.Password, "");
  }
  EXPECT_TRUE(answers.Shown().empty());
  EXPECT_EQ(PassWordSessions.Count(), 0);
}

TEST_F(BookPasswords, ThePasswordIsAskedUntilItFitsAndRemembered) {
  const std::string record = Protected("geheim");
  Enter(answers, "falsch");
  Enter(answers, "");  // an empty entry never fits
  Enter(answers, "geheim");
  TBookStructOptions o;
  ASSERT_EQ(ReadRecord(record, o, true, kBookSessionId), TReadStatus::Ok);
  EXPECT_EQ(o.Password, "geheim");
  EXPECT_EQ(o.OrderOptions->Subject, "hinter dem Passwort");
  ASSERT_EQ(answers.Shown().size(), 3u);
  EXPECT_EQ(answers.Shown()[0].texts.at(kPasswordPromptId), "Bitte geben Sie das Pa\xDFwort ein:");
  std::string stored;
  EXPECT_EQ(PassWordSessions.Lookup(kBookSessionId, stored), 0);
  EXPECT_EQ(stored, "geheim");

  // Reading the book's options again finds the session entry.
  TBookStructOptions again;
  ASSERT_EQ(ReadRecord(record, again, true, kBookSessionId), TReadStatus::Ok);
  EXPECT_EQ(again.Password, "geheim");
  EXPECT_EQ(answers.Shown().size(), 3u);
}

TEST_F(BookPasswords, EachPageAsksOnceEvenWithTheSamePassword) {
  const std::string page = Protected("seite");
  Enter(answers, "seite");
  Enter(answers, "seite");
  for (std::int32_t pageId : {12, 13, 12, 13, 12}) {
    TBookStructOptions o;
    ASSERT_EQ(ReadRecord(page, o, true, pageId), TReadStatus::Ok) << pageId;
    EXPECT_EQ(o.Password, "seite");
  }
  EXPECT_EQ(answers.Shown().size(), 2u);
  EXPECT_EQ(PassWordSessions.Count(), 2);
}

TEST_F(BookPasswords, AnotherBooksSessionPasswordIsTriedOnceThenReplaced) {
  PassWordSessions.Store(kBookSessionId, "erstes Buch");
  Enter(answers, "zweites Buch");
  TBookStructOptions o;
  ASSERT_EQ(ReadRecord(Protected("zweites Buch"), o, true, kBookSessionId), TReadStatus::Ok);
  EXPECT_EQ(answers.Shown().size(), 1u);
  std::string stored;
  PassWordSessions.Lookup(kBookSessionId, stored);
  EXPECT_EQ(stored, "zweites Buch");
  EXPECT_EQ(PassWordSessions.Count(), 1);
}

TEST_F(BookPasswords, ARefusedPasswordLeavesTheReaderAtTheRecordEnd) {
  answers.Answer("IDD_INPUTDIA2").SetText(kPasswordEditId, "falsch").Press(IDCANCEL);
  TBookStructOptions o;
  o.OrderOptions->Subject = "unverändert";
  EXPECT_EQ(ReadRecord(Protected("geheim"), o, true, 7), TReadStatus::Refused);
  EXPECT_EQ(o.OrderOptions->Subject, "unverändert");  // later parts stay unread
  EXPECT_EQ(PassWordSessions.Count(), 0);
}

TEST_F(BookPasswords, WithoutTheDialogAProtectedRecordIsReadWhole) {
  TBookStructOptions o;
  ASSERT_EQ(ReadRecord(Protected("geheim"), o, false, kNoSessionId), TReadStatus::Ok);
  EXPECT_EQ(o.Password, "");
  EXPECT_EQ(o.OrderOptions->Subject, "hinter dem Passwort");
  EXPECT_TRUE(answers.Shown().empty());
}

TEST_F(BookPasswords, TheDefaultKeyAsPasswordMeansNone) {
  TBookStructOptions o;
  o.Password = std::string(DefaultBookKey());
  const std::string record = Written(o);
  EXPECT_EQ(o.Password, "");
  TBookStructOptions read;
  ASSERT_EQ(ReadRecord(record, read, true, kBookSessionId), TReadStatus::Ok);
  EXPECT_EQ(read.Password, "");
  EXPECT_TRUE(answers.Shown().empty());
}

TEST_F(BookPasswords, TheBlockHoldsTheCheckTextAndDiffersEveryWrite) {
  TBookStructOptions o;
  o.Password = "geheim";
  const std::string first = Written(o);
  const std::string second = Written(o);
  EXPECT_EQ(first.size(), second.size());
  EXPECT_NE(first, second);
  EXPECT_EQ(DefaultBookKey().size(), 22u);
  EXPECT_EQ(PasswordCheckText().size(), 10u);
  // Neither the password nor the check text is stored in clear.
  EXPECT_EQ(first.find("geheim"), std::string::npos);
  EXPECT_EQ(first.find(PasswordCheckText()), std::string::npos);
}

}  // namespace
