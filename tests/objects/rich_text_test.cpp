// The rich-text record, loading with link marks and the RTF cache, the
// collector of linked documents, and the rich-text window's links and
// search.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/picture_access.h"
#include "book/open_book.h"
#include "book/path_resolver.h"
#include "objects/rich_text_loader.h"
#include "objects/rich_text_window.h"
#include "objects/text_doc_data.h"
#include "objects/text_object.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "tests/support/record_io.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Le16;
using testsupport::Le32;
using testsupport::Str;
using testsupport::Written;
using testsupport::Zeros;

// ---- the record ----

std::string FontBytes() {
  // Taken from a default record, so the expected bytes built with it fit only records whose font
  // was left alone.
  TTextDocData d;
  return Written([&](TFieldWriter& w) { return w.FontData(d.Font); });
}

// The settings of an untouched scroll bar in stored order: seven 32-bit values, six 16-bit values
// and 32 reserved bytes, 28 + 12 + 32 = 72 in total.
std::string ScrollBlock() {
  return Le32(0xC0C0C0) + Le32(0x00FF00) + Le32(0x0000FF) + Le32(4) + Le32(100) + Le32(1) + Le32(1) + Le16(0) +
         Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le16(1) + Zeros(32);
}

// The part that every form of the record has after its head. A string takes two bytes of length
// plus its characters, so an empty name still adds 2. A default linked record is 16 for the head,
// 4 for the colour, 82 for the font, 2 for the name, 16 for the remaining fields and 72 for the
// scroll bar: 192.
std::string Fixed(const std::string& file) {
  return Le32(0xC0C0C0) + FontBytes() + Str(file) + std::string(1, '\0') + Le16(0) + Le32(0xFFFFFFFF) + Zeros(9);
}

// The length counts the 16 bytes of the head itself, which Record() adds to the size of the body.
std::string Head(std::size_t length, std::uint32_t flags) {
  return Le32(static_cast<std::uint32_t>(length)) + Le32(flags) + Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF);
}

std::string Record(std::uint32_t flags, const std::string& body) { return Head(16 + body.size(), flags) + body; }

TEST(TextDocRecord, WrittenSizesAndLayout) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::string file, text;
    std::size_t size;
  };
  // The bit 0x1000 keeps the text out of the record, so "ignored" adds nothing to the second size
  // and just the 7 characters of the name count. The embedded case clears that bit: its text adds
  // a 2-byte length and 10 characters, on top of the one character of the name.
  const std::vector<Case> cases = {
      {"linked default", TTextDocData::kDefaultDocFlags, "", "", 192},
      {"linked with name", TTextDocData::kDefaultDocFlags, "doc.rtf", "ignored", 192 + 7},
      {"embedded", (0x41403 & ~0x1000u) | 0x80 | 0x100, "x", "{\\rtf1 hi}", 194 + 1 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTextDocData d;
    d.Flags = c.flags;
    d.FileName = c.file;
    d.Text = c.text;
    const std::string bytes = Written([&](TFieldWriter& w) { return d.Write(w); });
    ASSERT_EQ(bytes.size(), c.size);
    // Writing sets the flag for the scroll-bar block whatever the record held before, because the
    // block is written in each of these cases.
    const std::uint32_t flags = c.flags | TTextDocData::DocFlagScrollBarBlock;
    std::string expected = Fixed(c.file);
    if (!(flags & 0x1000)) expected += Str(c.text);
    expected += ScrollBlock();
    EXPECT_EQ(bytes, Head(c.size, flags) + expected);
    testsupport::Bytes in(bytes);
    TTextDocData back;
    ASSERT_TRUE(back.Read(in.Reader()));
    EXPECT_EQ(back.Flags, flags);
    EXPECT_EQ(back.FileName, c.file);
    // A linked record does not store its text, so there is nothing to compare after reading.
    if (!(flags & 0x1000)) {
      EXPECT_EQ(back.Text, c.text);
    }
    EXPECT_EQ(Written([&](TFieldWriter& w) { return back.Write(w); }), bytes);
  }
}

TEST(TextDocRecord, LegacyForms) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t flags;  // after reading
    std::string text;
    std::size_t rewritten;
  };
  // Reading accepts the older forms, and writing brings them to the current one. The old linked
  // record gains the bit 0x1000 on reading, so its text is kept in memory but no longer written:
  // 192 plus 7 for the name.
  const std::vector<Case> cases = {
      // Neither embedded nor linked: an old linked record with its text after the fixed fields.
      {"old linked", Record(0x3, Fixed("alt.txt") + Str("gespeichert")), 0x1003, "gespeichert", 192 + 7},
      // Embedded, and the record ends right after the reserved bytes.
      {"embedded without text", Record(0x80, Fixed("")), 0x80, "", 194},
      // No scroll-bar block: written back with it.
      {"no block", Record(0x80, Fixed("") + Str("abc")), 0x80, "abc", 194 + 3},
      // Trailing bytes of a newer writer are skipped.
      {"longer", Record(0xC0, Fixed("") + Str("t") + ScrollBlock() + "neu!"), 0xC0, "t", 195},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes after the record show whether reading stops where the length in the head says,
    // even if the record is longer or shorter than the current form.
    testsupport::Bytes in(c.bytes + "NEXT");
    TTextDocData d;
    ASSERT_TRUE(d.Read(in.Reader()));
    EXPECT_EQ(d.Flags, c.flags);
    EXPECT_EQ(d.Text, c.text);
    EXPECT_EQ(in.Reader().Position(), static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_EQ(Written([&](TFieldWriter& w) { return d.Write(w); }).size(), c.rewritten);
  }
}

TEST(TextDocRecord, ScrollSettingsMarginTargetAndAssign) {
  TTextDocData d;
  d.Margin = 7;
  d.TargetObjectId = 42;
  d.TranspMark = 1;
  d.ScrollBar.ThumbStyle = 3;
  d.ScrollBar.Vertical = 1;
  d.ScrollBar.BkColor = RGB(1, 2, 3);
  d.Reserved[4] = 9;
  testsupport::Bytes in(Written([&](TFieldWriter& w) { return d.Write(w); }));
  TTextDocData back;
  ASSERT_TRUE(back.Read(in.Reader()));
  EXPECT_EQ(back.Margin, 7);
  EXPECT_EQ(back.TargetObjectId, 42);
  EXPECT_EQ(back.ScrollBar.ThumbStyle, 3);
  EXPECT_EQ(back.ScrollBar.BkColor, RGB(1, 2, 3));
  EXPECT_EQ(back.Reserved[4], 9);

  TTextDocData copy;
  // Assign also takes over values that are not plain data: the copy ends up with a font object and
  // a background brush of its own to paint with.
  copy.Assign(&back);
  EXPECT_EQ(copy.Margin, 7);
  EXPECT_EQ(copy.TargetObjectId, 42);
  EXPECT_EQ(copy.TranspMark, 1);
  EXPECT_EQ(copy.ScrollBar.Vertical, 1);
  EXPECT_TRUE(copy.FontObject && copy.BackBrush);

  // A source of another record type has none of these fields, so they fall back to their defaults
  // instead of keeping what the earlier Assign had set.
  TTextData other;
  copy.Assign(&other);
  EXPECT_EQ(copy.Margin, 0);
  EXPECT_EQ(copy.Flags, TTextDocData::kDefaultDocFlags);
  EXPECT_EQ(copy.ScrollBar.ThumbStyle, 1);
}

TEST(TextDocRecord, TheScrollBarsSettingsKeepTheirStoredBytes) {
  TTextDocData d;
  // Neighbouring fields get different values, so two fields swapped in the stored order would
  // change the bytes.
  TNLT_Scroller& bar = d.ScrollBar;
  bar.BkColor = 0x010203;
  bar.FillColorBefore = 0x040506;
  bar.FillColorAfter = 0x070809;
  bar.GrooveThickness = 11;
  bar.RepeatInterval = 250;
  bar.ThumbStyle = 5;
  bar.ArrowStyle = 2;
  bar.Vertical = 1;
  bar.ShowTicks = 2;
  bar.Buffered = 3;
  bar.FilledGroove = 4;
  bar.RepeatTimerOn = 5;
  bar.DrawGroove = 0;
  for (int i = 0; i < 32; ++i) bar.Reserved[i] = static_cast<std::uint8_t>(0xA0 + i);
  // What lives only at run time is not stored.
  bar.Position = 9;
  bar.Range = 30;
  std::string reserved;
  for (int i = 0; i < 32; ++i) reserved += static_cast<char>(0xA0 + i);
  const std::string block = Le32(0x010203) + Le32(0x040506) + Le32(0x070809) + Le32(11) + Le32(250) + Le32(5) +
                            Le32(2) + Le16(1) + Le16(2) + Le16(3) + Le16(4) + Le16(5) + Le16(0) + reserved;
  ASSERT_EQ(block.size(), TNLT_Scroller::kStoredSettingsSize);
  const std::string bytes = Written([&](TFieldWriter& w) { return d.Write(w); });
  // The block is the last part of the record, so its bytes are compared from the end, without
  // regard to what stands before them.
  EXPECT_EQ(bytes.substr(bytes.size() - block.size()), block);
  testsupport::Bytes in(bytes);
  TTextDocData back;
  ASSERT_TRUE(back.Read(in.Reader()));
  EXPECT_EQ(back.ScrollBar.Position, 0);
  EXPECT_EQ(Written([&](TFieldWriter& w) { return back.Write(w); }), bytes);
}

TEST(TextDocRecord, LinkedPlainTextIsCutAndRtfIsLeft) {
  testsupport::TempDir dir;
  dir.Write("lang.txt", std::string(40000, 'x'));
  dir.Write("brief.rtf.txt", "plain");
  dir.Write("doc.RTF", "{\\rtf1 x}");
  struct Case {
    const char* file;
    bool result;
    std::size_t size;
  };
  // Plain text is cut to 32766 characters. The last extension alone decides: "brief.rtf.txt" is
  // plain text, while "doc.RTF" counts as RTF, reports success and leaves the text untouched. A
  // missing file fails and leaves it too. In both of those cases the size is the 3 of "alt".
  for (const Case& c : {Case{"lang.txt", true, 32766}, Case{"brief.rtf.txt", true, 5}, Case{"doc.RTF", true, 3},
                        Case{"fehlt.txt", false, 3}}) {
    SCOPED_TRACE(c.file);
    TTextDocData d;
    d.FileName = dir.Win(c.file);
    d.Text = "alt";
    EXPECT_EQ(d.LoadLinkedPlainText(), c.result);
    EXPECT_EQ(d.Text.size(), c.size);
  }
}

// A container of two entries stored one after the other in one file.
class FakeContainer : public TFileContainerBase {
 public:
  // Writes the entries back to back into one file, opens it, and makes itself the active
  // container. The previous one is remembered and put back by the destructor, so containers must
  // be destroyed in the reverse order of their making.
  FakeContainer(const testsupport::TempDir& dir, std::vector<std::pair<std::string, std::string>> entries)
      : entries_(std::move(entries)) {
    std::string all;
    for (const auto& e : entries_) all += e.second;
    dir.Write("container.bin", all);
    file_.Open(dir.Win("container.bin"), TFile::ReadOnly | TFile::TypeBinary, TFile::PermRead);
    previous_ = ActiveFileContainer;
    ActiveFileContainer = this;
  }
  ~FakeContainer() override { ActiveFileContainer = previous_; }
  // An entry's offset is the sum of the sizes before it: after a first entry "xx" the second
  // starts at 2. A hit leaves the file positioned on the entry and its length in length_, and the
  // caller reads from there. A miss changes neither.
  bool FindFile(std::string_view name, bool, TUSStrings*, std::int32_t, std::string*) override {
    std::int64_t offset = 0;
    for (const auto& e : entries_) {
      if (platform::EqualNoCase(e.first, name)) {
        file_.Seek(offset);
        length_ = static_cast<std::int64_t>(e.second.size());
        return true;
      }
      offset += static_cast<std::int64_t>(e.second.size());
    }
    return false;
  }
  TFile& ContainerFile() override { return file_; }
  // Has meaning after a successful FindFile() and refers to the entry found last.
  std::int64_t EntryDataLength() const override { return length_; }
  bool ExtractFile(std::string_view, BYTE, std::string&) override { return false; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
  TFile file_;
  std::int64_t length_ = 0;
  TFileContainerBase* previous_ = nullptr;
};

TEST(TextDocRecord, AContainerEntryIsReadWhole) {
  testsupport::TempDir dir;
  dir.Write("lang.txt", "auf der Platte");  // the name must exist, the container is read first
  // The entry looked for is the second, so reading from the start of the container file would
  // bring in the "xx". Its 40000 characters are kept, although the same length from disk is cut.
  FakeContainer container(dir, {{"vorn", "xx"}, {dir.Win("lang.txt"), std::string(40000, 'c')}});
  TTextDocData d;
  d.FileName = dir.Win("lang.txt");
  EXPECT_TRUE(d.LoadLinkedPlainText());
  EXPECT_EQ(d.Text, std::string(40000, 'c'));
}

// ---- loading ----

class FakeOwner : public TRichTextOwner {
 public:
  TTextDocData* OwnerRecord() override { return &record; }
  TObjectElement* OwnerObject() override { return nullptr; }
  bool IsTransparentOwner() const override { return false; }
  void RunLinkCommand(const std::string& command) override { commands.push_back(command); }
  TTextDocData record;
  std::vector<std::string> commands;
};

class RichTextLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    parent.Attr.W = 400;
    parent.Attr.H = 200;
    window = new THighEditChildWindow(&parent, &owner);
    window->Attr.W = 380;
    window->Attr.H = 180;
    // Creating the parent creates the child made above as well, so `window` has no Create() call
    // here. A child added later needs its own.
    ASSERT_TRUE(parent.Create());
    owner.record.Flags |= TTextDocData::DocFlagLinks;
  }
  // The cache is shared by the whole process. Emptying it lets the next test count its entries
  // from zero and removes the temporary files.
  void TearDown() override { RTFFileCacheManager().Clear(); }

  TWindow parent{nullptr, "Seite"};
  FakeOwner owner;
  THighEditChildWindow* window = nullptr;
  testsupport::TempDir dir;
};

TEST_F(RichTextLoading, LinkMarksBecomeSpotsAndTheCacheServesTheNextLoad) {
  const std::string name = dir.Win("Links.rtf");
  dir.Write("Links.rtf", R"({\rtf1 ab\\BEGIN_ZAVPARMlink\\ZAVPARM=\{GOTOPAGE=x\}cd \\begin_zavparmzwei\\zavparm=\{LOADRTF=b.rtf\}!})");
  ASSERT_TRUE(LoadRichText(name, window, RGB(255, 255, 255), true, false));
  EXPECT_EQ(window->GetPlainText(), "ablinkcd zwei!");
  // Positions count from 1 and include both ends, in the text without marks: in "ablinkcd zwei!"
  // the word "link" is 3 to 6 and "zwei" 10 to 13. The second link shows that the marks are
  // recognised in lower case too.
  const std::vector<TFindBookM> spots = {{"GOTOPAGE=x", 3, 6}, {"LOADRTF=b.rtf", 10, 13}};
  EXPECT_EQ(window->LinkSpots, spots);
  EXPECT_TRUE(window->GetStyle() & ES_READONLY);
  ASSERT_EQ(RTFFileCacheManager().Count(), 1);
  const RTFFileCache* entry = RTFFileCacheManager().Find(name);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(std::filesystem::exists(platform::ToLinuxPath(entry->TempName)));

  // A second load of the name in another case reads the cleaned copy.
  dir.Write("Links.rtf", R"({\rtf1 anders})");
  FakeOwner second;
  second.record.Flags &= ~TTextDocData::DocFlagLinks;
  auto* other = new THighEditChildWindow(&parent, &second);
  other->Create();
  std::string upper = name;
  // toupper() is defined for unsigned char values, so the cast keeps characters beyond ASCII from
  // arriving as negative numbers.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(LoadRichText(upper, other, RGB(255, 255, 255), true, false));
  EXPECT_EQ(other->GetPlainText(), "ablinkcd zwei!");
  EXPECT_TRUE(other->LinkSpots.empty());  // its links are off
  EXPECT_TRUE(other->GetStyle() & ES_READONLY);
  owner.record.Flags |= TTextDocData::DocFlagLinks;
  ASSERT_TRUE(LoadRichText(upper, window, RGB(255, 255, 255), true, false));
  // The cleaned copy has no marks left to find, so the spots must have been kept with the cache
  // entry. The upper-case name found the same entry and added none.
  EXPECT_EQ(window->LinkSpots, spots);
  EXPECT_EQ(RTFFileCacheManager().Count(), 1);

  // At exit the temporary file goes.
  const std::string temp = platform::ToLinuxPath(entry->TempName);
  RTFFileCacheManager().Clear();
  EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(RichTextLoading, IncompleteAndEmptyLinks) {
  struct Case {
    const char* name;
    const char* rtf;
    const char* text;
    std::vector<TFindBookM> spots;
  };
  // A link without text keeps its spot, with the end one before the start: after "a" that is 2 to
  // 1. When a closing brace is missing, the links before it are still cleaned. The broken one
  // loses its opening mark, but the rest stays in the text as written and gives no spot.
  const std::vector<Case> cases = {
      {"no marks", R"({\rtf1 nur Text})", "nur Text", {}},
      {"no link text", R"({\rtf1 a\\BEGIN_ZAVPARM\\ZAVPARM=\{x\}b})", "ab", {{"x", 2, 1}}},
      {"parameter mark alone stays", R"({\rtf1 a\\ZAVPARM=\{x\}b})", "a\\ZAVPARM={x}b", {}},
      {"missing brace ends the cleaning",
       R"({\rtf1 \\BEGIN_ZAVPARMeins\\ZAVPARM=\{1\} \\BEGIN_ZAVPARMzwei\\ZAVPARM=\{2 \\BEGIN_ZAVPARMdrei})",
       "eins zwei\\ZAVPARM={2 \\BEGIN_ZAVPARMdrei", {{"1", 1, 4}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file name per case, since a repeated name would be served from the cache with the
    // previous case's text.
    const std::string file = "case" + std::to_string(++n) + ".rtf";
    dir.Write(file, c.rtf);
    ASSERT_TRUE(LoadRichText(dir.Win(file), window, RGB(255, 255, 255), true, false));
    EXPECT_EQ(window->GetPlainText(), c.text);
    EXPECT_EQ(window->LinkSpots, c.spots);
  }
  // Every document loaded with links got its cache entry.
  EXPECT_EQ(RTFFileCacheManager().Count(), n);

  // A long command is cut to the buffer's size.
  dir.Write("long.rtf", "{\\rtf1 \\\\BEGIN_ZAVPARMx\\\\ZAVPARM=\\{" + std::string(600, 'c') + "\\}}");
  ASSERT_TRUE(LoadRichText(dir.Win("long.rtf"), window, RGB(255, 255, 255), true, false));
  ASSERT_EQ(window->LinkSpots.size(), 1u);
  EXPECT_EQ(window->LinkSpots[0].Param.size(), kMaxLinkCommand);
}

TEST_F(RichTextLoading, RefusedNamesEmbeddedDocumentsAndMissingFiles) {
  dir.Write("erst.rtf", R"({\rtf1 vorher})");
  ASSERT_TRUE(LoadRichText(dir.Win("erst.rtf"), window, RGB(255, 255, 255), true, false));
  dir.Write("text.txt", R"({\rtf1 nein})");
  // The name decides here, not the content: the file holds valid RTF but lacks the extension. This
  // call and the next two return false before the window is touched, so "vorher" is still shown.
  EXPECT_FALSE(LoadRichText(dir.Win("text.txt"), window, RGB(255, 255, 255), true, false));
  EXPECT_FALSE(LoadRichText("", window, RGB(255, 255, 255), false, false));
  EXPECT_FALSE(LoadRichText(dir.Win("erst.rtf"), nullptr, RGB(255, 255, 255), false, false));
  EXPECT_EQ(window->GetPlainText(), "vorher");

  // A missing file leaves the window empty.
  EXPECT_TRUE(LoadRichText(dir.Win("fehlt.rtf"), window, RGB(255, 255, 255), true, false));
  EXPECT_EQ(window->GetPlainText(), "");

  // Embedded content gets a new name on every load.
  owner.record.Flags = (owner.record.Flags & ~TData::kLinkedContent) | TTextDocData::DocFlagEmbedded;
  owner.record.Text = R"({\rtf1 x\\BEGIN_ZAVPARMy\\ZAVPARM=\{z\}})";
  // The counter is global and other tests may have raised it, so the test works with the
  // difference. Each load takes the next number as the document's name in the cache, and the name
  // passed in plays no part.
  const int before = EmbeddedDocCounter;
  ASSERT_TRUE(LoadRichText("egal", window, RGB(255, 255, 255), true, false));
  ASSERT_TRUE(LoadRichText("egal", window, RGB(255, 255, 255), true, false));
  EXPECT_EQ(EmbeddedDocCounter, before + 2);
  EXPECT_EQ(window->GetPlainText(), "xy");
  EXPECT_NE(RTFFileCacheManager().Find(std::to_string(before + 1)), nullptr);
  EXPECT_NE(RTFFileCacheManager().Find(std::to_string(before + 2)), nullptr);
}

TEST_F(RichTextLoading, DocumentsComeFromTheContainerFirst) {
  dir.Write("c.rtf", R"({\rtf1 von der Platte})");
  // The same name exists on disk with other text, which shows which source wins. Link marks from a
  // container are cleaned just as those from a file.
  FakeContainer container(dir, {{"x", "yy"}, {dir.Win("c.rtf"), R"({\rtf1 aus dem \\BEGIN_ZAVPARMContainer\\ZAVPARM=\{HOME\}})"}});
  ASSERT_TRUE(LoadRichText(dir.Win("c.rtf"), window, RGB(255, 255, 255), true, false));
  EXPECT_EQ(window->GetPlainText(), "aus dem Container");
  ASSERT_EQ(window->LinkSpots.size(), 1u);
  EXPECT_EQ(window->LinkSpots[0].Param, "HOME");
  EXPECT_FALSE(StreamInFromContainer("fehlt", *window, SF_RTF));
}

TEST(RtfCache, OnlyTheFileThisProgramMadeIsDeleted) {
  testsupport::TempDir dir;
  dir.Write("a.tmp", "ours");
  dir.Write("b.tmp", "ours");
  // Enters a file as if the loader had made it. Both files are on disk before their entries are
  // added.
  auto add = [&](const char* name) {
    auto entry = std::make_unique<RTFFileCache>();
    entry->SourceName = name;
    entry->TempName = dir.Win(name);
    RTFFileCacheManager().Add(std::move(entry));
  };
  add("a.tmp");
  add("b.tmp");
  // Someone else's file now stands where b.tmp was (ours is moved away,
  // so that the file system cannot give its number to the new one).
  std::filesystem::rename(dir.Path() / "b.tmp", dir.Path() / "moved.tmp");
  // A file that differs only in case is put there as well: the entry holds a Windows path, and a
  // lookup that ignores case could otherwise pick this one. Both strangers must survive, while the
  // untouched a.tmp is deleted.
  dir.Write("B.TMP", "theirs");
  dir.Write("b.tmp", "theirs too");
  RTFFileCacheManager().Clear();
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "a.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "b.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "B.TMP"));
}

// ---- the collector and the plain text ----

class RecordingBook : public TOpenBook {
 public:
  // Becomes the open book for its lifetime. SetOpenBook() returns the one before, which the
  // destructor puts back.
  RecordingBook() : previous_(SetOpenBook(this)) {}
  ~RecordingBook() override { SetOpenBook(previous_); }
  bool IsFileNewerThan(int, int) const override { return true; }
  std::int16_t DefaultPathMode() const override { return 0; }
  void ResolvePath(std::string&, int, bool) override {}
  // Notes the path and leaves it unchanged, so the collector goes on with the names it worked out
  // itself. Without an action info the file counts as not registered.
  void ResolveFile(TContainerActionInfo* info, std::string& path, const std::int16_t*, const std::string*) override {
    resolved.push_back({path, info ? info->Register != 0 : false});
  }
  struct Call {
    std::string path;
    bool registered;
  };
  std::vector<Call> resolved;

 private:
  TOpenBook* previous_;
};

TEST(LoadRtfCollector, DocumentsLinkingEachOtherAreResolvedOnce) {
  testsupport::TempDir dir;
  // b.rtf names a.rtf by its full path, a.rtf names b.rtf beside itself.
  std::string full = dir.Win("a.rtf");
  std::string stored;
  // A backslash in RTF text must be doubled, so the Windows path is escaped before it goes into
  // the link's command.
  for (char c : full) stored += c == '\\' ? std::string("\\\\") : std::string(1, c);
  dir.Write("a.rtf", R"({\rtf1 \\BEGIN_ZAVPARMb\\ZAVPARM=\{LOADRTF=b.rtf\}})");
  dir.Write("b.rtf", "{\\rtf1 \\\\BEGIN_ZAVPARMa\\\\ZAVPARM=\\{LOADRTF=" + stored + "\\}}");
  RecordingBook book;
  TUSStrings visited(false);
  // a.rtf is entered first and its link leads to b.rtf in the same directory. That one links back
  // to a.rtf, which is already in the list, so the walk ends there. Without the list the two would
  // call each other for ever.
  CollectLoadRtfTargets(dir.Win("a.rtf"), visited);
  ASSERT_EQ(visited.Count(), 2);
  EXPECT_TRUE(platform::EqualNoCase(visited.GetAt(1), dir.Win("b.rtf")));
  // Resolved: a, b, then a once more found as visited.
  ASSERT_EQ(book.resolved.size(), 3u);
  for (const auto& call : book.resolved) EXPECT_TRUE(call.registered);
}

TEST(PlainTextOfLinkedFiles, RtfBecomesTextAndEmbeddedRecordsStay) {
  testsupport::TempDir dir;
  dir.Write("doc.rtf", R"({\rtf1 Hallo {\b Welt}\par zwei})");
  dir.Write("t.txt", "roh");
  TTextDocData linked;
  int a = 0, b = 0;
  // The argument goes in as a path and comes back as the content.
  std::string text = dir.Win("doc.rtf");
  EXPECT_EQ(ReadFileAsPlainText(nullptr, linked, 0, text, a, b), 1);
  // Formatting such as bold is dropped and \par becomes a carriage return and line feed.
  EXPECT_EQ(text, "Hallo Welt\r\nzwei");
  // Both started at 0, so the -1 was set by the call.
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  text = dir.Win("t.txt");
  ReadFileAsPlainText(nullptr, linked, 0, text, a, b);
  EXPECT_EQ(text, "roh");
  text = dir.Win("fehlt.rtf");
  ReadFileAsPlainText(nullptr, linked, 0, text, a, b);
  EXPECT_EQ(text, "");

  TTextDocData embedded;
  embedded.Flags = TTextDocData::DocFlagEmbedded;
  text = dir.Win("doc.rtf");
  EXPECT_EQ(ReadFileAsPlainText(nullptr, embedded, 0, text, a, b), 1);
  // For an embedded record the call reports success as well, but no file is read and the argument
  // comes back as it was.
  EXPECT_EQ(text, dir.Win("doc.rtf"));
}

// ---- the window ----

TEST_F(RichTextLoading, ClicksFireLinksAsTheFlagsSay) {
  dir.Write("k.rtf", R"({\rtf1 vorne \\BEGIN_ZAVPARMLinktext\\ZAVPARM=\{GOTOPAGE=3\} hinten})");
  ASSERT_TRUE(LoadRichText(dir.Win("k.rtf"), window, RGB(255, 255, 255), true, false));
  ASSERT_EQ(window->LinkSpots.size(), 1u);
  TPoint onLink, offLink;
  // Character positions count from 0 here. "vorne " fills 0 to 5 and "Linktext" 6 to 13, so 9 lies
  // in the link and 2 before it.
  window->SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&onLink), 9);
  window->SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&offLink), 2);
  // The message gives the top of the character. Three pixels down the point lies within the line.
  onLink.y += 3;
  offLink.y += 3;
  // The result is the index into LinkSpots, or -1 if the point is on no link.
  EXPECT_EQ(window->HitTestLinkSpot(onLink, nullptr), 0);
  EXPECT_EQ(window->HitTestLinkSpot(offLink, nullptr), -1);

  auto click = [&](UINT msg, const TPoint& p) { window->SendMessage(msg, MK_LBUTTON, MAKEPOINTLPARAM(p.x, p.y)); };
  click(WM_LBUTTONDOWN, offLink);
  click(WM_LBUTTONDOWN, onLink);
  // Two clicks and one command: the click beside the link fired nothing.
  EXPECT_EQ(owner.commands, std::vector<std::string>{"GOTOPAGE=3"});

  // Without the single-click flag only the double click fires.
  owner.commands.clear();
  owner.record.Flags &= ~TTextDocData::DocFlagSingleClick;
  click(WM_LBUTTONDOWN, onLink);
  EXPECT_TRUE(owner.commands.empty());
  click(WM_LBUTTONDBLCLK, onLink);
  EXPECT_EQ(owner.commands, std::vector<std::string>{"GOTOPAGE=3"});

  // In design mode nothing fires.
  owner.commands.clear();
  DesignMode = 1;
  click(WM_LBUTTONDBLCLK, onLink);
  // The flag is global, so it is reset right after the click, before the check, and does not reach
  // later code.
  DesignMode = 0;
  EXPECT_TRUE(owner.commands.empty());

  // Without the links flag no spot is hit.
  owner.record.Flags &= ~TTextDocData::DocFlagLinks;
  EXPECT_EQ(window->HitTestLinkSpot(onLink, nullptr), -1);
}

TEST_F(RichTextLoading, SearchSelectsAndAMissWarns) {
  dir.Write("s.rtf", R"({\rtf1 Apfel Birne apfel Kirsche})");
  ASSERT_TRUE(LoadRichText(dir.Win("s.rtf"), window, RGB(255, 255, 255), true, false));
  EXPECT_EQ(window->Search(0, "apfel", false, false, false), 0);
  // A start of -1 goes on from the selection. The first search selected the word at 0, so the next
  // hit is the one at 12, and the selection then runs from 12 to 17.
  EXPECT_EQ(window->Search(-1, "apfel", false, false, false), 12);
  CHARRANGE sel;
  window->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  EXPECT_EQ(sel.cpMin, 12);
  EXPECT_EQ(sel.cpMax, 17);
  // With case respected, the search from the start passes over "Apfel" and finds 12 directly.
  EXPECT_EQ(window->Search(0, "apfel", true, false, false), 12);
  EXPECT_EQ(window->Search(0, "", false, false, false), -1);

  platform::MessageBoxRecorder boxes;
  window->FindData.FindWhat.clear();
  // With nothing to look for, the command does nothing and shows no message, so the box below
  // belongs to the search for "x".
  EXPECT_FALSE(window->CanFindNext());
  window->CmFindNext();
  EXPECT_TRUE(boxes.Shown().empty());
  window->FindData.FindWhat = "x";
  window->FindData.Flags = FR_DOWN;
  // Sent as a menu command, to cover the way from the message to the search as well. The text has
  // no "x".
  window->SendMessage(WM_COMMAND, THighEditChildWindow::kFindNextCommand);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "'x' kann nicht gefunden werden");
  EXPECT_EQ(boxes.Shown()[0].Icon(), MB_ICONEXCLAMATION);

  // Replace-all only selects each occurrence in turn and ends quietly.
  boxes.Clear();
  // The selection goes back to the start, so the run passes both occurrences and ends with the
  // second one selected, at 12.
  CHARRANGE start{0, 0};
  window->SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
  window->FindDialogNotify({FR_DOWN | FR_REPLACEALL, "apfel", "Pflaume"}, false);
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_EQ(window->GetPlainText(), "Apfel Birne apfel Kirsche");
  window->SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  EXPECT_EQ(sel.cpMin, 12);
  window->SearchCmd = THighEditChildWindow::kFindCommand;
  // With true as its second argument the call ends the search dialog, and the command it was
  // opened for is forgotten.
  window->FindDialogNotify(window->FindData, true);
  EXPECT_EQ(window->SearchCmd, 0);
}

}  // namespace
