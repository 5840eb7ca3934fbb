// The action record, its stored form with the version and flag gates, the
// sorted action lists, the FTP server list and the print settings record.
#include "book/action_records.h"

#include <gtest/gtest.h>

#include "tests/book/book_fixture.h"

using namespace booktest;

namespace {

// Rows 1 to 17 of a stored action with the given flags and no ids.
std::string Rows1To17(std::uint32_t flags, std::string_view file1 = "a.txt") {
  return Le16(13) + Le32(0) + Le32(flags) + Le32(0) + Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le16(0) + Le16(1) +
         Le16(1) + Str(file1) + Str("") + Str("") + Str("") + std::string(1, '\0') + Le32(1000) + Le32(0);
}

std::string StringList(std::initializer_list<std::string_view> strings) {
  std::string s = Le16(static_cast<std::uint16_t>(strings.size()));
  for (auto t : strings) s += Str(t);
  return s;
}

std::string FtpListBytes() {
  TFTPTransferOptionsManager list;
  TFTPTransferOptions entry;
  entry.Server = "ftp.example";
  list.Entries.push_back(entry);
  return Written([&](TFieldWriter& w) { return list.Write(w); });
}

TActionStruct FullAction() {
  TActionStruct a;
  a.Kind = 82;
  a.TargetId = 12;
  a.Flags = 0x1 | 0x4000 | 0x40000;
  a.Param = -3;
  a.RangeHigh = 10;
  a.RangeLow = 2;
  a.Ids = {7, 8, 9};
  a.PathMode1 = 2;
  a.PathMode2 = 3;
  a.File1 = "C:\\A.exe";
  a.File2 = "D:\\Ziel";
  a.Caption = "Titel";
  a.Text = "Text";
  a.Wait = 1;
  a.StartDelay = 250;
  a.RepeatInterval = 5000;
  a.Strings1.Add("s1");
  a.Strings1.Add("s1");
  a.Strings2.Add("anhang.pdf");
  a.TriggerMessage = 515;
  a.TriggerParam = 0xDEADBEEF;
  a.TriggerByte = 4;
  a.TriggerWord = 0x1234;
  a.GetPrintInfo().Title = "Druck";
  a.PrintInfo->ShowTitle = true;
  a.PrintInfo->LeftMargin = 12.5;
  a.InfoText = "Info";
  a.Separator = ';';
  a.Name = "Meine Aktion";
  a.Description = "Beschreibung";
  TFTPTransferOptions entry;
  entry.Server = "ftp.example";
  entry.Passive = 1;
  entry.Credentials = {1, 2, 3};
  entry.UserName = "nur im Speicher";
  entry.Files.Add("C:\\x.htm");
  entry.TargetFolders.Add("/www");
  entry.Description = "Server";
  entry.IgnoredTypes = ".bak;.tmp";
  a.FtpServers.Entries.push_back(entry);
  a.FtpServers.ShowResult = 1;
  auto sub = std::make_unique<TActionStruct>();
  sub->Kind = 17;
  sub->StartDelay = 10;
  a.SubActions->Add(std::move(sub));
  a.FieldBindings.Add("Datei");
  return a;
}

}  // namespace

TEST(ActionRecord, Defaults) {
  TActionStruct a;
  EXPECT_EQ(a.Kind, 9);
  EXPECT_EQ(a.Flags, 0x100E8Cu);
  EXPECT_EQ(a.Flags2, 0x400005u);
  EXPECT_EQ(a.TriggerMessage, 514);
  EXPECT_EQ(a.RepeatInterval, 1000u);
  EXPECT_EQ(a.Separator, ',');
  EXPECT_EQ(a.PathMode1, 1);
  EXPECT_EQ(a.FtpServers.ListFlags, 1);
  EXPECT_EQ(a.FtpServers.UseUserPassword, 0);
  EXPECT_TRUE(a.SubActions->IsEmpty());
  TTestBook book;
  book.PathMode = 3;
  TActionStruct withBook;
  EXPECT_EQ(withBook.PathMode1, 3);
  EXPECT_EQ(withBook.PathMode2, 3);
}

TEST(ActionRecord, WrittenAndReadBackAtTheCurrentVersion) {
  TTestBook book(5, 9);
  TActionStruct a = FullAction();
  const std::uint32_t flags2Before = a.Flags2;
  const std::string bytes = Written([&](TFieldWriter& w) { return a.Write(w); });
  EXPECT_EQ(a.Flags & 0x28000000u, 0x28000000u);
  EXPECT_EQ(a.Flags2, flags2Before | 0x28D400u);

  TActionStruct b;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return b.Read(r); }, &consumed));
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(b.Kind, 82);
  EXPECT_EQ(b.Ids, a.Ids);
  EXPECT_EQ(b.PathMode2, 3);
  EXPECT_EQ(b.File2, "D:\\Ziel");
  EXPECT_EQ(b.RepeatInterval, 5000u);
  EXPECT_EQ(b.StartDelay, 250);
  EXPECT_EQ(b.Strings1.Count(), 2);
  EXPECT_EQ(b.Strings2.Items(), a.Strings2.Items());
  EXPECT_EQ(b.TriggerParam, 0xDEADBEEFu);
  EXPECT_EQ(b.TriggerWord, 0x1234);
  ASSERT_NE(b.PrintInfo, nullptr);
  EXPECT_EQ(b.PrintInfo->Title, "Druck");
  EXPECT_DOUBLE_EQ(b.PrintInfo->LeftMargin, 12.5);
  EXPECT_EQ(b.InfoText, "Info");
  EXPECT_EQ(b.Flags2, a.Flags2);
  EXPECT_EQ(b.Separator, ';');
  EXPECT_EQ(b.Name, "Meine Aktion");
  EXPECT_EQ(b.Description, "Beschreibung");
  ASSERT_EQ(b.FtpServers.Entries.size(), 1u);
  const TFTPTransferOptions& e = b.FtpServers.Entries[0];
  EXPECT_EQ(e.Credentials, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(e.UserName.empty());
  EXPECT_EQ(e.EntryFlags & TFTPTransferOptions::kDescriptionStored, TFTPTransferOptions::kDescriptionStored);
  EXPECT_EQ(e.IgnoredTypes, ".bak;.tmp");
  EXPECT_EQ(b.FtpServers.ShowResult, 1);
  ASSERT_EQ(b.SubActions->Count(), 1);
  EXPECT_EQ((*b.SubActions)[0].Kind, 17);
  EXPECT_EQ(b.FieldBindings.GetAt(0), "Datei");
  EXPECT_EQ(b.Extension, nullptr);
  EXPECT_EQ(Written([&](TFieldWriter& w) { return b.Write(w); }), bytes);
}

TEST(ActionRecord, ReservedBytesAreWrittenAsZero) {
  TTestBook book;
  TActionStruct a;
  a.Reserved[2] = 9;
  const std::string bytes = Written([&](TFieldWriter& w) { return a.Write(w); });
  // Rows 1-17 (45 bytes with empty strings), an empty list, the separator.
  EXPECT_EQ(bytes.substr(45 + 2 + 1, 4), std::string(4, '\0'));
}

TEST(ActionRecord, StringListGateOfVersion32) {
  // Older books keep two bytes where the first string list is now.
  const std::string bytes = Rows1To17(0x1) + "\xFF\xFF" + ";" + std::string(4, '\0');
  {
    TTestBook book(3, 2);
    TActionStruct a;
    std::size_t consumed = 0;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }, &consumed));
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(a.Separator, ';');
    EXPECT_EQ(a.Strings2.Items(), std::vector<std::string>{"a.txt"});
  }
  {
    TTestBook book(3, 3);
    TActionStruct a;
    EXPECT_FALSE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }));
  }
  // With no book open nothing is read there.
  const std::string noList = Rows1To17(0x1) + ";" + std::string(4, '\0');
  TActionStruct a;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(noList, [&](TFieldReader& r) { return a.Read(r); }, &consumed));
  EXPECT_EQ(consumed, noList.size());
}

TEST(ActionRecord, FtpListGateIsStrictlyNewerThan50) {
  const std::string head = Rows1To17(TActionStruct::kInfoTextStored) + StringList({}) + "," + std::string(4, '\0') +
                           Str("") + Le32(TActionStruct::kFtpServersStored);
  const std::string bytes = head + FtpListBytes();
  {
    TTestBook book(5, 0);
    TActionStruct a;
    std::size_t consumed = 0;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }, &consumed));
    EXPECT_EQ(consumed, head.size());
    EXPECT_TRUE(a.FtpServers.Entries.empty());
  }
  {
    TTestBook book(5, 1);
    TActionStruct a;
    std::size_t consumed = 0;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }, &consumed));
    EXPECT_EQ(consumed, bytes.size());
    ASSERT_EQ(a.FtpServers.Entries.size(), 1u);
    EXPECT_EQ(a.FtpServers.Entries[0].Server, "ftp.example");
  }
}

TEST(ActionRecord, SecondStringListGateIsStrictlyNewerThan53) {
  const std::string head = Rows1To17(TActionStruct::kInfoTextStored, "Datei.doc") + StringList({}) + "," +
                           std::string(4, '\0') + Str("") + Le32(TActionStruct::kStrings2Stored);
  const std::string bytes = head + StringList({"x", "y"});
  {
    TTestBook book(5, 3);
    TActionStruct a;
    std::size_t consumed = 0;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }, &consumed));
    EXPECT_EQ(consumed, head.size());
    EXPECT_EQ(a.Strings2.Items(), std::vector<std::string>{"Datei.doc"});
  }
  {
    TTestBook book(5, 4);
    TActionStruct a;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }));
    EXPECT_EQ(a.Strings2.Items(), (std::vector<std::string>{"x", "y"}));
  }
}

TEST(ActionRecord, OlderFtpSettingsAreRebuiltFromTheFirstStringList) {
  TTestBook book(5, 0);
  const std::string list = StringList({"ftp.alt", "1", "0", "1", "", "index.htm;/www \nbild.gif"});
  const std::string bytes = Rows1To17(0x1) + list + "," + std::string(4, '\0');
  TActionStruct a;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }));
  EXPECT_EQ(a.FtpServers.UseUserPassword, 1);
  EXPECT_EQ(a.FtpServers.ShowResult, 0);
  ASSERT_EQ(a.FtpServers.Entries.size(), 1u);
  const TFTPTransferOptions& e = a.FtpServers.Entries[0];
  EXPECT_EQ(e.Server, "ftp.alt");
  EXPECT_EQ(e.Passive, 1);
  EXPECT_EQ(e.EntryFlags, 13u);
  EXPECT_EQ(e.Files.Items(), std::vector<std::string>{"index.htm"});
  EXPECT_EQ(e.TargetFolders.Items(), std::vector<std::string>{"/www"});
}

TEST(ActionRecord, LegacyPasswordBecomesTheRebuiltEntrysCredentials) {
  TTestBook book(5, 0);
  const std::string bytes = Rows1To17(TActionStruct::kInfoTextStored) +
                            StringList({"ftp.alt", "0", "0", "0", ""}) + "," + std::string(4, '\0') + Str("") +
                            Le32(TActionStruct::kPasswordStored) + Le32(2) + "pw";
  TActionStruct a;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return a.Read(r); }, &consumed));
  EXPECT_EQ(consumed, bytes.size());
  ASSERT_EQ(a.FtpServers.Entries.size(), 1u);
  EXPECT_EQ(a.FtpServers.Entries[0].Credentials, (std::vector<std::uint8_t>{'p', 'w'}));
}

TEST(ActionRecord, DamagedRecordsStopReading) {
  TTestBook book;
  // A negative id count ends the record there.
  std::string negative = Le16(13) + Le32(7) + Le32(1) + Le32(0) + Le32(0) + Le32(0) + Le16(0xFFFF) + "rest";
  TActionStruct a;
  std::size_t consumed = 0;
  EXPECT_FALSE(ReadFrom(negative, [&](TFieldReader& r) { return a.Read(r); }, &consumed));
  EXPECT_EQ(consumed, 24u);
  EXPECT_EQ(a.TargetId, 7);
  EXPECT_EQ(a.PathMode1, 1);
  // Counts that the remaining bytes cannot hold.
  TSActionStructArrayManager list;
  EXPECT_FALSE(ReadFrom(Le16(0xFFFF) + std::string(100, '\0'), [&](TFieldReader& r) { return list.Read(r); }));
  EXPECT_TRUE(list.IsEmpty());
  std::string manyIds = Le16(13) + Le32(0) + Le32(1) + Le32(0) + Le32(0) + Le32(0) + Le16(0x7FFF) + Le32(1);
  EXPECT_FALSE(ReadFrom(manyIds, [&](TFieldReader& r) { return a.Read(r); }));
}

TEST(ActionRecord, DeepCopy) {
  TActionStruct a = FullAction();
  a.Reserved[0] = 5;
  TActionStruct b(a);
  EXPECT_EQ(b.Ids, a.Ids);
  ASSERT_NE(b.PrintInfo, nullptr);
  EXPECT_NE(b.PrintInfo.get(), a.PrintInfo.get());
  EXPECT_EQ(b.PrintInfo->Title, "Druck");
  EXPECT_NE(b.SubActions.get(), a.SubActions.get());
  EXPECT_EQ(b.SubActions->Count(), 1);
  EXPECT_EQ(b.FtpServers.Entries[0].UserName, "nur im Speicher");
  EXPECT_EQ(b.Reserved[0], 0);  // not copied
  const TActionStruct& alias = b;
  b = alias;
  EXPECT_EQ(b.Ids.size(), 3u);
  TActionStruct none;
  b = none;
  EXPECT_TRUE(b.Ids.empty());
  EXPECT_EQ(b.PrintInfo, nullptr);
  EXPECT_TRUE(b.SubActions->IsEmpty());
}

TEST(ActionList, SortedByStartDelayKeepingTheOrderOfEqualDelays) {
  TSActionStructArrayManager list;
  for (auto [delay, kind] : {std::pair{100, 1}, std::pair{100, 2}, std::pair{-5, 3}, std::pair{50, 4}}) {
    auto a = std::make_unique<TActionStruct>();
    a->StartDelay = delay;
    a->Kind = static_cast<std::int16_t>(kind);
    ASSERT_TRUE(list.Add(std::move(a)));
  }
  std::vector<int> kinds;
  for (const auto& a : list) kinds.push_back(a->Kind);
  EXPECT_EQ(kinds, (std::vector<int>{3, 4, 1, 2}));
}

TEST(ActionList, RoundTripsByteForByte) {
  TTestBook book;
  TSActionStructArrayManager list;
  list.Add(std::make_unique<TActionStruct>(FullAction()));
  auto plain = std::make_unique<TActionStruct>();
  plain->Kind = 10;
  plain->StartDelay = 1000;
  list.Add(std::move(plain));
  auto jump = std::make_unique<TActionStruct>();
  jump->Kind = 12;
  jump->Ids = {3, 1, 2};
  list.Add(std::move(jump));
  const std::string bytes = Written([&](TFieldWriter& w) { return list.Write(w); });
  EXPECT_EQ(bytes.substr(0, 2), Le16(3));
  TSActionStructArrayManager back;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }, &consumed));
  EXPECT_EQ(consumed, bytes.size());
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(Written([&](TFieldWriter& w) { return back.Write(w); }), bytes);
  TSActionStructArrayManager copy(back);
  EXPECT_EQ(Written([&](TFieldWriter& w) { return copy.Write(w); }), bytes);
}

TEST(ActionRecord, TriggersAndEvents) {
  EXPECT_FALSE(IsActionTriggerMessage(516));
  EXPECT_TRUE(IsActionTriggerMessage(515));
  EXPECT_EQ(ActionTriggerFlag(513), 1);
  EXPECT_EQ(ActionTriggerFlag(516), 0);
  TActionStruct a;
  a.Flags |= TActionStruct::kEnabled;
  const TActionEvent up{514, 0, 0}, down{513, 0, 0}, qualified{514, 1, 0};
  EXPECT_TRUE(a.MatchesEvent(&up));
  EXPECT_FALSE(a.MatchesEvent(&down));
  EXPECT_FALSE(a.MatchesEvent(&qualified));
  EXPECT_TRUE(a.MatchesEvent(nullptr));
  a.TriggerParam = 99;  // not compared
  EXPECT_TRUE(a.MatchesEvent(&up));
  a.Flags &= ~TActionStruct::kEnabled;
  EXPECT_FALSE(a.MatchesEvent(nullptr));
}

TEST(ActionRecord, CountReferencedFiles) {
  struct Case {
    std::int16_t kind;
    bool enabled;
    std::int16_t mode1, mode2;
    int count;
  } cases[] = {{13, false, 1, 1, 0}, {13, true, 1, 0, 1}, {13, true, 2, 3, 2}, {14, true, 1, 1, 0}};
  for (const Case& c : cases) {
    TActionStruct a;
    a.Kind = c.kind;
    a.Flags = c.enabled ? 1 : 0;
    a.PathMode1 = c.mode1;
    a.PathMode2 = c.mode2;
    EXPECT_EQ(a.CountReferencedFiles(), c.count) << c.kind;
  }
}

TEST(ActionRecord, ExportKindTakesTheBoundFieldOfTheRecord) {
  TTestBook book;
  book.ResolvePrefix = "C:\\EXPORT\\";
  TTestDatabase db;
  db.Fields = {{"Name", 0, 0}, {"Datei", 1, 0}};
  db.Values[{42, 1}] = "liste.exp";
  book.Db = &db;
  TActionStruct a;
  a.Kind = TActionStruct::kExportRecord;
  a.FieldBindings.Add("datei  ");
  auto sub = std::make_unique<TActionStruct>();
  sub->Kind = TActionStruct::kExportRecord;
  sub->FieldBindings.Add("Name");
  a.SubActions->Add(std::move(sub));
  a.BindToRecord(42);
  EXPECT_EQ(a.File1, "C:\\EXPORT\\liste.exp");
  EXPECT_EQ((*a.SubActions)[0].File1, "C:\\EXPORT\\");  // the record has no such value
  a.Kind = 13;
  a.File1 = "bleibt";
  a.BindToRecord(42);
  EXPECT_EQ(a.File1, "bleibt");
}

TEST(ActionRecord, CollectingPassRegistersTheFilesOfEnabledActions) {
  TTestBook book;
  book.Collecting = true;
  struct Case {
    std::int16_t kind;
    std::vector<TUsedFile> used;
  } cases[] = {
      {13, {{"B", 3, TUsedFileKind::File}, {"A.exe", 2, TUsedFileKind::File}}},
      {21, {{"A.zrt", -1, TUsedFileKind::File}}},
      {16, {{"A.exe", 2, TUsedFileKind::FolderWithSubfolders}}},
      {34, {{"A.exe", -1, TUsedFileKind::BitmapContainer}}},
      {9, {}},
  };
  for (const Case& c : cases) {
    TActionStruct a;
    a.Kind = c.kind;
    a.Flags = 0x1 | 0x4;
    a.File1 = "A.exe";
    a.File2 = "B";
    a.PathMode1 = 2;
    a.PathMode2 = 3;
    const std::string bytes = Written([&](TFieldWriter& w) { return a.Write(w); });
    book.Used.clear();
    TActionStruct back;
    ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return back.Read(r); }));
    EXPECT_EQ(book.Used, c.used) << c.kind;
  }
  book.Used.clear();
  TActionStruct disabled;
  disabled.Kind = 13;
  disabled.Flags = 0;
  const std::string bytes = Written([&](TFieldWriter& w) { return disabled.Write(w); });
  ReadFrom(bytes, [&](TFieldReader& r) { return TActionStruct().Read(r); });
  EXPECT_TRUE(book.Used.empty());
}

TEST(FtpServerList, EntriesWithoutTheDescriptionBlockAndEmptyCredentials) {
  // An older entry: flags without 0x8, no credentials.
  const std::string entry = Le32(0x1) + Le32(0) + Str("srv") + std::string(1, '\1') + StringList({"a"}) +
                            StringList({"/b"});
  const std::string bytes = Le32(1) + std::string("\1\0", 2) + Le32(1) + entry;
  TFTPTransferOptionsManager list;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadFrom(bytes, [&](TFieldReader& r) { return list.Read(r); }, &consumed));
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(list.UseUserPassword, 1);
  ASSERT_EQ(list.Entries.size(), 1u);
  EXPECT_TRUE(list.Entries[0].Description.empty());
  EXPECT_TRUE(list.Entries[0].Credentials.empty());
  const std::string written = Written([&](TFieldWriter& w) { return list.Write(w); });
  EXPECT_EQ(written.substr(10, 8), Le32(0x9) + Le32(0));  // flags with 0x8, length 0, no bytes
  // Copying onto a longer list leaves exactly the source's entries.
  TFTPTransferOptionsManager longer;
  longer.Entries.resize(3);
  longer.Assign(list);
  EXPECT_EQ(longer.Entries.size(), 1u);
  EXPECT_EQ(longer.UseUserPassword, 1);
}

TEST(PrintSettings, StoredFormAndDefaults) {
  TBasePrintOutInfo info;
  EXPECT_EQ(info.Options, 5);
  EXPECT_DOUBLE_EQ(info.TargetWidth, 100.0);
  EXPECT_STREQ(info.TitleFont.LogFont.lfFaceName, "Courier New");
  EXPECT_EQ(info.TitleFont.PointSize, 100);
  EXPECT_EQ(info.TitleAlignment, 1);
  info.Title = "Seite";
  info.ShowTitle = true;
  const std::string bytes = Written([&](TFieldWriter& w) { return info.Write(w); });
  EXPECT_EQ(bytes.size(), 256u + 5u);
  std::string stored = bytes;
  stored[2] = 2;  // any value but 0 reads as shown
  TBasePrintOutInfo back;
  ASSERT_TRUE(ReadFrom(stored, [&](TFieldReader& r) { return back.Read(r); }));
  EXPECT_TRUE(back.ShowTitle);
  EXPECT_FALSE(back.ShowPageNumber);
  EXPECT_EQ(back.Title, "Seite");
  EXPECT_EQ(Written([&](TFieldWriter& w) { return back.Write(w); }), bytes);
}

TEST(ActionRecord, ExtensionIsCopiedButNeverStored) {
  EXPECT_EQ(CreateActionExtension(1), nullptr);
  std::unique_ptr<TUnknownStruct> made = CreateActionExtension(kOrderOptionsKind);
  auto* order = dynamic_cast<TBestellArten*>(made.get());
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Flags, 1247u);
  EXPECT_EQ(order->Subject, "Bestellung");
  EXPECT_EQ(order->VatRate, 16);
  EXPECT_EQ(order->UpdateDays, 300);
  order->Subject = "Anfrage";
  TActionStruct a;
  const std::string plain = Written([&](TFieldWriter& w) { return TActionStruct(a).Write(w); });
  a.Extension = std::move(made);
  TActionStruct b(a);
  auto* copied = dynamic_cast<TBestellArten*>(b.Extension.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(b.Extension.get(), a.Extension.get());
  EXPECT_EQ(copied->Subject, "Anfrage");
  EXPECT_EQ(Written([&](TFieldWriter& w) { return a.Write(w); }), plain);
  ASSERT_TRUE(ReadFrom(plain, [&](TFieldReader& r) { return b.Read(r); }));
  EXPECT_EQ(b.Extension, nullptr);
}

TEST(ActionList, NestingDeeperThan64IsDamage) {
  TTestBook book;
  auto nested = [](int depth) {
    TActionStruct top;
    TActionStruct* at = &top;
    for (int i = 0; i < depth; ++i) {
      at->SubActions->Add(std::make_unique<TActionStruct>());
      at = &(*at->SubActions)[0];
    }
    TSActionStructArrayManager list;
    list.Add(std::make_unique<TActionStruct>(top));
    return Written([&](TFieldWriter& w) { return list.Write(w); });
  };
  // The outer list, then one list for each action down to the innermost
  // one's empty list: depth + 2 lists.
  TSActionStructArrayManager list;
  EXPECT_TRUE(ReadFrom(nested(62), [&](TFieldReader& r) { return list.Read(r); }));
  EXPECT_FALSE(ReadFrom(nested(63), [&](TFieldReader& r) { return list.Read(r); }));
}
