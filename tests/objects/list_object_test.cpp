// The list and combo record byte for byte, and the list box and combo box on
// presented books: entries from page links and from a tree database, what a
// choice does, how they follow the current entry, content set from outside,
// and clicks under synthetic input.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <fstream>
#include <map>

#include "base/window_helpers.h"
#include "book/object_window.h"
#include "objects/list_database.h"
#include "objects/list_item_data.h"
#include "objects/list_object.h"
#include "objects/register_objects.h"
#include "platform/window/user.h"
#include "tests/book/book_fixture.h"
#include "tests/book/presentation_fixture.h"
#include "tests/support/record_io.h"

namespace {

using testsupport::Bytes;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::Str;
using testsupport::Written;
using testsupport::Zeros;

// The 82 stored bytes of a font record that InitFontData makes, once the
// font object is built from it (which sets the quality to 4).
std::string FontBytes(std::int32_t height, bool scalableOnly) {
  // The face name is a fixed field of 32 bytes, so the five letters are filled up with zeros.
  std::string face = "Arial";
  face.resize(32, '\0');
  // The parts add up to 4+4+16+4+4+32+4+4+2+8 = 82 bytes. The explicit length 4 is needed because
  // the literal holds zero bytes, at which a plain C string would end. A height of 17 is stored
  // once as 17 and once as 170.
  return Le32(scalableOnly ? 0x30103 : 0x10103) + Le32(height) + Zeros(16) + Zeros(4) + std::string("\x0B\x00\x04\x00", 4) +
         face + Le32(static_cast<std::uint32_t>(height * 10)) + Le32(0) + Le16(0x6000) + Zeros(8);
}

// --- a tree database of the test's own ---------------------------------------------

struct TFakeNode {
  // -1 marks the root, which is no entry itself; real entries need other numbers.
  std::int32_t Entry = -1;
  // Plain pointers without ownership: the nodes belong to the map in TFakeDatabase.
  std::vector<TFakeNode*> Children;
  TFakeNode* Parent = nullptr;
};

// A tree held in memory. The nodes hang below one hidden root, maps find them and their titles by
// entry number, and the values are set directly by the test, apart from Add. The links point into
// the object itself, to root_, so it must stay at its address once entries are added.
class TFakeDatabase : public TListDatabase {
 public:
  TFakeDatabase() { root_.Entry = -1; }
  // Adds an entry below the parent entry (-1: the top level).
  void Add(std::int32_t entry, std::int32_t parent, const std::string& title) {
    auto node = std::make_unique<TFakeNode>();
    node->Entry = entry;
    // The parent must have been added before; otherwise at() throws and the test fails.
    TFakeNode* under = parent == -1 ? &root_ : nodes_.at(parent).get();
    node->Parent = under;
    under->Children.push_back(node.get());
    titles_[entry] = title;
    // This is simply the order of the Add calls. It equals tree order as long as the caller adds
    // each branch completely before the next one, as Tree does.
    order_.push_back(entry);
    // Moving the pointer into the map leaves the node at its address, so the link just stored with
    // the parent stays valid.
    nodes_[entry] = std::move(node);
  }
  std::int32_t CurrentEntry() const override { return Current; }
  bool EntryTitle(std::int32_t entry, std::string& title) const override {
    auto it = titles_.find(entry);
    // An unknown entry leaves title as it was; the caller has to look at the result.
    if (it == titles_.end()) return false;
    title = it->second;
    return true;
  }
  std::int32_t NextSibling(std::int32_t entry) const override {
    auto it = nodes_.find(entry);
    if (it == nodes_.end()) return -1;
    // Entries of the top level have root_ as their parent, so Parent is set for every node in the
    // map.
    const auto& siblings = it->second->Parent->Children;
    // none
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
      if (siblings[i]->Entry == entry) return siblings[i + 1]->Entry;
    return -1;
  }
  // Builds the path from the root down to the entry and picks one step of it. Level 0 is the
  // hidden root, level 1 the top-level entry. For entry 111 in Tree the path is root, 1, 11, 111,
  // so level 1 gives the node of 1; level 4 is past the end and gives null.
  TListNode AncestorAtLevel(std::int32_t entry, int level) const override {
    auto it = nodes_.find(entry);
    if (it == nodes_.end()) return nullptr;
    std::vector<const TFakeNode*> path;
    for (const TFakeNode* n = it->second.get(); n; n = n->Parent) path.insert(path.begin(), n);
    return level >= 0 && level < static_cast<int>(path.size()) ? path[static_cast<std::size_t>(level)] : nullptr;
  }
  TListNode FindNode(std::int32_t entry) const override {
    auto it = nodes_.find(entry);
    return it == nodes_.end() ? nullptr : it->second.get();
  }
  // Works just for nodes this database handed out, since the cast checks nothing.
  std::int32_t NodeEntry(TListNode node) const override { return static_cast<const TFakeNode*>(node)->Entry; }
  std::vector<TListNode> NodeChildren(TListNode node) const override {
    const auto* n = static_cast<const TFakeNode*>(node);
    return std::vector<TListNode>(n->Children.begin(), n->Children.end());
  }
  std::vector<std::int32_t> EntriesInTreeOrder() const override { return order_; }
  // Values are found by the pair of entry and field index; a pair that was not set gives false and
  // leaves value alone.
  bool GetValue(std::int32_t entry, int index, std::string& value) const override {
    auto it = Values.find({entry, index});
    if (it == Values.end()) return false;
    value = it->second;
    return true;
  }
  int FieldCount() const override { return static_cast<int>(Fields.size()); }
  // The index is not checked: it has to lie between 0 and FieldCount() - 1.
  TDatabaseField FieldAt(int index) const override { return Fields[static_cast<std::size_t>(index)]; }

  std::int32_t Current = -1;
  std::vector<TDatabaseField> Fields;
  std::map<std::pair<std::int32_t, int>, std::string> Values;

 private:
  TFakeNode root_;
  std::map<std::int32_t, std::unique_ptr<TFakeNode>> nodes_;
  std::map<std::int32_t, std::string> titles_;
  std::vector<std::int32_t> order_;
};

// Dates are shown as "d.m.yyyy" and stored as "yyyy-m-d" here.
class TFakeSource : public TListDatabaseSource {
 public:
  // Installs itself as the source for the whole program and remembers the one before, which the
  // destructor puts back. Two of these must therefore end in the reverse order of their creation.
  TFakeSource() : previous_(SetListDatabaseSource(this)) {}
  ~TFakeSource() override { SetListDatabaseSource(previous_); }
  TListDatabase* BookDatabase() override { return Book; }
  std::unique_ptr<TListDatabase> LoadDbd(const std::string& path) override {
    // The path is noted even when there is no database to give, so Loaded counts the calls, not
    // the successes.
    Loaded.push_back(path);
    // Own is handed over with its ownership: the first call gets it, a later one gets null unless
    // the test sets Own again.
    return Own ? std::move(Own) : nullptr;
  }
  std::unique_ptr<TListDatabase> Import(const std::string& definition) override {
    Imported.push_back(definition);
    return nullptr;
  }
  std::string ToDisplayText(const TDatabaseField& field, const std::string& stored) override {
    return field.Type == TDatabaseField::kDate ? Swap(stored, '-', '.') : stored;
  }
  std::string ToStoredText(const TDatabaseField& field, const std::string& shown) override {
    return field.Type == TDatabaseField::kDate ? Swap(shown, '.', '-') : shown;
  }
  // Splits the text at one separator and joins the parts backwards with the other: "2024-5-17"
  // becomes "17.5.2024". The same steps with the separators exchanged lead back, so one function
  // serves both directions.
  static std::string Swap(const std::string& text, char from, char to) {
    // One empty part to begin with, so back() is valid at the first character and a text without
    // separators comes out unchanged.
    std::vector<std::string> parts(1);
    for (char c : text) {
      if (c == from)
        parts.emplace_back();
      else
        parts.back().push_back(c);
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : std::string(1, to)) + *it;
    return out;
  }

  // Not owned; the test keeps this database alive while lists read from it.
  TListDatabase* Book = nullptr;
  std::unique_ptr<TFakeDatabase> Own;
  std::vector<std::string> Loaded, Imported;

 private:
  TListDatabaseSource* previous_;
};

// The rectangle is set after Set, which is given just the type, the id and neutral values.
TObjectInfo Header(std::int16_t type, std::int32_t id, const TRect& rect) {
  TObjectInfo info;
  info.Set(type, id, -1, nullptr);
  info.Placement.Rect = rect;
  return info;
}

// Makes an object without a parent, for tests that need no book. The type number picks the create
// function and Object the class to return; the two have to agree, or the cast gives null.
template <class Object>
std::unique_ptr<Object> Standalone(std::int16_t type, std::unique_ptr<TListRecordData> record) {
  TObjectElement* made = type == TListItemData::kType ? CreateListItemObject(nullptr, Header(type, 1, TRect(0, 0, 120, 90)), record.get())
                                                      : CreateComboItemObject(nullptr, Header(type, 1, TRect(0, 0, 120, 90)), record.get());
  // Once created, the object owns the record. If creation fails, the unique_ptr still holds it and
  // frees it.
  if (made) record.release();
  return std::unique_ptr<Object>(dynamic_cast<Object*>(made));
}

// Reads the entries through the interface that list and combo share, so a whole content can be
// compared in one step.
std::vector<std::string> Texts(TListEntries& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.EntryCount(); ++i) out.push_back(list.EntryText(i));
  return out;
}

}  // namespace

// --- the record ----------------------------------------------------------------------

TEST(ListRecord, SizesAndDefaultBytes) {
  struct Case {
    const char* name;
    std::unique_ptr<TListRecordData> record;
    std::string font;
  };
  // The two classes differ in their default font alone; the remaining bytes are expected to be the
  // same.
  Case cases[] = {{"list", std::make_unique<TListItemData>(), FontBytes(17, false)},
                  {"combo", std::make_unique<TComboItemData>(), FontBytes(PointSizeToFontHeight(90), true)}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TListRecordData& r = *c.record;
    EXPECT_EQ(r.Flags, 5u);
    const std::string bare = Written(r);
    // The leading 120 is the length of the whole record, itself included: 20 bytes up to the font,
    // 82 for the font, 2 for the link count, 4 for a number, 2 for the empty string and 10
    // reserved.
    EXPECT_EQ(bare, Le32(120) + Le32(5) + Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) + Le32(0xC0C0C0) + c.font + Le16(0) +
                        Le32(0) + Str("") + Zeros(10));
    // Three links add 12 bytes and the five letters add 5, so 120 grows to 137.
    r.PageLinks = {7, 99, 3};
    r.ItemSource = "a.dbd";
    r.Reserved[9] = 0x5A;
    const std::string full = Written(r);
    ASSERT_EQ(full.size(), 137u);
    // The links follow the font at 20 + 82 = 102: a 16-bit count, then 4 bytes for each link, 14
    // in all. After 4 more bytes the string begins at 120, with a 16-bit length before its
    // letters.
    EXPECT_EQ(full.substr(102, 14), Le16(3) + Le32(7) + Le32(99) + Le32(3));
    EXPECT_EQ(full.substr(120, 7), Str("a.dbd"));
    // The last reserved byte is also the last of the record, so this catches a tail that is cut
    // short or shifted.
    EXPECT_EQ(full.back(), '\x5A');
  }
}

TEST(ListRecord, ReadingSkipsUnknownTrailingBytesAndBothClassesReadTheSameFields) {
  TListItemData list;
  list.PageLinks = {4, 5};
  list.AnchorValue = 2;
  list.BackColor = 0x123456;
  list.Flags = 0x31;
  std::string bytes = Written(list);
  // Six bytes more than the known fields, announced by the length.
  bytes.replace(0, 4, Le32(static_cast<std::uint32_t>(bytes.size() + 6)));
  // Two links make the record 128 bytes long, so the length now says 134. "ZZZZZZ" fills the gap,
  // and "next" stands for whatever follows in the stream.
  bytes += "ZZZZZZ" "next";
  Bytes in(bytes);
  TComboItemData combo;
  ASSERT_TRUE(combo.Read(in.Reader()));
  // The reader must stop at 134, right before "next": it goes by the stored length, not by the
  // fields it knows.
  EXPECT_EQ(in.Stream().Position(), bytes.size() - 4);
  EXPECT_EQ(combo.PageLinks, list.PageLinks);
  EXPECT_EQ(combo.AnchorValue, 2);
  EXPECT_EQ(combo.BackColor, 0x123456u);
  EXPECT_EQ(combo.Flags, 0x31u);
  // 17 comes from the list's bytes; the combo's own default height must have been replaced.
  EXPECT_EQ(combo.Font.LogFont.lfHeight, 17);
  // Written again in the known form.
  EXPECT_EQ(Written(combo).size(), 128u);
}

TEST(ListRecord, AssignCopiesOnlyFromItsOwnClass) {
  TListItemData source;
  source.PageLinks = {1, 2, 3};
  source.ItemSource = "x.imp";
  source.Font.Color = 0xFF;
  TListItemData copy;
  copy.Assign(&source);
  EXPECT_EQ(Written(copy), Written(source));
  // Assigning a record to itself must not empty the links or the string before they are copied.
  copy.Assign(&copy);
  EXPECT_EQ(Written(copy), Written(source));

  TComboItemData other;
  other.Assign(&source);
  // A source of the other class is ignored as a whole, although both have the same fields: the
  // combo still writes its default bytes.
  EXPECT_EQ(Written(other), Written(*std::make_unique<TComboItemData>()));
}

// --- content set from outside ----------------------------------------------------------

TEST(ListContent, TheListBoxIgnoresCaseAndTheComboDoesNot) {
  auto ownRecord = std::make_unique<TListItemData>();
  // Replaces the default flags, because outside these flags the list box would ignore SetContent,
  // as the end of this test shows.
  ownRecord->Flags = TListRecordData::ListFlagOwnDatabase;
  auto list = Standalone<TListItemObject>(TListItemData::kType, std::move(ownRecord));
  auto combo = Standalone<TComboItemObject>(TComboItemData::kType, std::make_unique<TComboItemData>());
  ASSERT_TRUE(list && combo);
  for (TListEntries* l : std::initializer_list<TListEntries*>{list.get(), combo.get()}) {
    l->AddEntry("Rot", 5, true);
    l->AddEntry("", 6, true);
    l->AddEntry("Blau", 7, true);
  }
  list->SetContent("rot");
  EXPECT_EQ(list->SelectedIndex(), 0);
  combo->SetContent("rot");
  // "rot" does not match "Rot" here, so it is appended as the fourth entry, at index 3. Having no
  // entry of a database or page behind it, it gets the id -1.
  EXPECT_EQ(combo->SelectedIndex(), 3);
  EXPECT_EQ(combo->EntryId(3), -1);
  combo->SetContent("rot");  // now there: selected, nothing added
  EXPECT_EQ(combo->EntryCount(), 4);
  combo->SetContent("Blau");
  EXPECT_EQ(combo->SelectedIndex(), 2);

  // An empty text selects the first empty entry; a new text is added.
  for (TListEntries* l : std::initializer_list<TListEntries*>{list.get(), combo.get()}) {
    // A cast across to the object's other base, through which SetContent is reached.
    dynamic_cast<TObjectElement*>(l)->SetContent("");
    EXPECT_EQ(l->SelectedIndex(), 1);
  }
  // With Rot, an empty entry and Blau present, this becomes the fourth entry and is selected at
  // once.
  list->SetContent("Gelb");
  EXPECT_EQ(Texts(*list).back(), "Gelb");
  EXPECT_EQ(list->EntryId(list->SelectedIndex()), -1);

  // The list box takes content only in own-database mode, the combo never then.
  list->GetListItemData()->Flags = TListRecordData::ListFlagPageLinks;
  list->SetContent("Neu");
  // Still the four entries from before: "Neu" was neither found nor added.
  EXPECT_EQ(list->EntryCount(), 4);
  combo->GetComboItemData()->Flags = TListRecordData::ListFlagOwnDatabase;
  combo->SetContent("Neu");
  EXPECT_EQ(combo->EntryCount(), 4);
}

// --- on a presented book -----------------------------------------------------------------

namespace {

constexpr std::int32_t kList = 1;
constexpr std::int32_t kCombo = 2;
constexpr std::int32_t kSecondNames = 3;
// Apart from the ids 1 to 3, because this object is on show together with the page's own.
constexpr std::int32_t kShared = 50;

// Records the objects whose posted events matched an action.
class TPostRecorder : public presenttest::TRecordingInterpreter {
 public:
  // Stands in for running actions: it compares each action with the event and notes sender and
  // message. The result tells whether one matched, also when testOnly is set, but a test run
  // leaves no trace in Fired.
  bool PostEventActions(TBookStruct&, TSActionStructArrayManager& actions, std::int32_t sender,
                        const TActionEvent* event, bool testOnly) override {
    bool any = false;
    for (const auto& a : actions)
      if (a->MatchesEvent(event)) {
        any = true;
        if (!testOnly) Fired.push_back({sender, a->TriggerMessage});
      }
    return any;
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> Fired;
};

// The message becomes the trigger that MatchesEvent compares, so the recorder can tell press,
// release and double click apart.
std::unique_ptr<TActionStruct> OnMouse(std::uint16_t message) {
  auto action = std::make_unique<TActionStruct>();
  action->Kind = 70;
  action->Flags |= TActionStruct::kEnabled;
  action->TriggerMessage = message;
  return action;
}

// Seven pages "Seite 1" to "Seite 7" (second names "Zweit n"); page 3 has
// a list box and a combo box of links to pages 7, 99 (none) and 3, and a
// list showing second names.
class ListsOnABook : public presenttest::PresentedBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    RegisterStandardObjects();
    presenttest::TBookPlan plan;
    plan.pages = 7;
    plan.fillPage = [](int index, TBookWriter& w) {
      // The index counts from 0 and the names from 1, so index 2 is "Seite 3". Links use the ids,
      // which count from 1 as well.
      w.Objects().PageInfo.SetName("Seite " + std::to_string(index + 1));
      w.Objects().PageInfo.SetKeyword("Zweit " + std::to_string(index + 1));
      if (index == 0) {
        // On every page: it follows the page on show.
        auto shared = std::make_unique<TListItemData>();
        shared->PageLinks = {1, 3};
        w.AddObject(testsupport::ObjectHeader(TListItemData::kType, kShared, TRect(500, 20, 600, 100),
                                              TProperty::kSharedObject),
                    std::move(shared));
      }
      // The page at index 0 gets the same three objects as page 3. It is not among the links 7, 99
      // and 3, so its list starts without a selection, which the click test relies on.
      if (index != 0 && index != 2) return;
      TObjectInfo list = Header(TListItemData::kType, kList, TRect(20, 20, 220, 120));
      // The numbers are the left button's press, release and double click, one action for each.
      for (std::uint16_t m : {513, 514, 515}) list.Property.Actions.Add(OnMouse(m));
      auto listRecord = std::make_unique<TListItemData>();
      listRecord->PageLinks = {7, 99, 3};
      w.AddObject(list, std::move(listRecord));
      TObjectInfo combo = Header(TComboItemData::kType, kCombo, TRect(260, 20, 460, 200));
      for (std::uint16_t m : {513, 514, 515}) combo.Property.Actions.Add(OnMouse(m));
      auto comboRecord = std::make_unique<TComboItemData>();
      comboRecord->PageLinks = {7, 99, 3};
      w.AddObject(combo, std::move(comboRecord));
      auto second = std::make_unique<TListItemData>();
      // Neither link leads to page 3, so nothing is selected there.
      second->PageLinks = {2, 1};
      // Added to the default flags, not put in their place, so the page links stay in force.
      second->Flags |= TListRecordData::ListFlagSecondName;
      w.AddObject(Header(TListItemData::kType, kSecondNames, TRect(20, 220, 220, 300)), std::move(second));
    };
    return plan;
  }
  // Each test starts on page 3, where the links include the page on show.
  void SetUp() override {
    PresentedBook::SetUp();
    Pass();
    GoTo(2);
  }
  void TearDown() override {
    // Clicks can leave these globals pointing at objects of the book. They are cleared before the
    // base class takes the book down, so that they don't outlive their objects.
    KeyFocusObject = PressedObject = nullptr;
    PresentedBook::TearDown();
  }
  void GoTo(std::int32_t index) {
    // Takes the index, not the id: GoTo(2) shows page 3. Two passes follow because a posted
    // message becomes active in one pass and is carried out in the next.
    book_->GotoPage(index, true, -1, false, nullptr);
    Pass();
    Pass();
  }
  // Looks the object up anew at each call, so after a page change the caller gets the one now on
  // show. An id that is not there would mean dereferencing null.
  TListItemObject& List(std::int32_t id = kList) {
    return *dynamic_cast<TListItemObject*>(book_->ObjectManager()->FindObject(id));
  }
  TComboItemObject& Combo() { return *dynamic_cast<TComboItemObject*>(book_->ObjectManager()->FindObject(kCombo)); }
  // Collects the page indexes of the waiting jumps without carrying them out. FindMsg moves index
  // on by itself, which is what ends the loop.
  std::vector<std::int32_t> GotoMessages() {
    std::vector<std::int32_t> pages;
    int index = 0;
    TSysTimeManagerMsg found;
    while (book_->TimeManager->FindMsg(kTimerGotoPage, index, found)) pages.push_back(found.Param1);
    return pages;
  }

  TPostRecorder recorder_;
};

}  // namespace

TEST_F(ListsOnABook, PageLinksGiveTheirNamesAndTheCurrentPageIsSelected) {
  ASSERT_EQ(book_->CurrentPage, 2);
  for (TListEntries* l : std::initializer_list<TListEntries*>{&List(), &Combo()}) {
    // The missing page 99 keeps an empty row, so row numbers and link numbers stay the same.
    EXPECT_EQ(Texts(*l), (std::vector<std::string>{"Seite 7", "", "Seite 3"}));
    EXPECT_EQ(l->SelectedIndex(), 2);
  }
  EXPECT_EQ(Texts(List(kSecondNames)), (std::vector<std::string>{"Zweit 2", "Zweit 1"}));
  EXPECT_EQ(List(kSecondNames).SelectedIndex(), -1);
  // Shown hidden at first, then by the page.
  EXPECT_TRUE(List().IsWindowVisible());
  EXPECT_TRUE(Combo().IsWindowVisible());
  // The combo's field, not its whole rectangle, which holds the list too.
  EXPECT_EQ(List().GetWindowRect().Height(), 100);
  // The record's rectangle is 180 high, of which the closed combo may take just a small part.
  EXPECT_LT(Combo().GetWindowRect().Height(), 60);
}

TEST_F(ListsOnABook, AListOnEveryPageSelectsTheEntryOfEachNewPage) {
  // The links are pages 1 and 3, and page 3 is on show: row 1.
  EXPECT_EQ(List(kShared).SelectedIndex(), 1);
  GoTo(0);
  EXPECT_EQ(List(kShared).SelectedIndex(), 0);
  // A page it does not link keeps the selection.
  GoTo(4);
  // Index 4 is page 5, so row 0 stays from the visit to page 1.
  EXPECT_EQ(List(kShared).SelectedIndex(), 0);
}

TEST_F(ListsOnABook, ChoosingAnEntryJumpsAndTheCurrentPageOrAMissingOneChangesNothing) {
  TListItemObject& list = List();
  list.SelectEntry(1);  // page 99: none
  // SelectEntry alone makes no jump; EntryChosen is the step that acts on the selection.
  list.EntryChosen();
  list.SelectEntry(2);  // the page on show
  list.EntryChosen();
  Pass();  // a posted message joins the active ones
  EXPECT_TRUE(GotoMessages().empty());
  // The combo posts the current page too; the book ignores it.
  Combo().SelectEntry(2);
  Combo().SelectionChanged();
  EXPECT_EQ(Combo().LastLinkIndex, 2);
  Pass();
  // After one pass the jump is waiting and can be seen; the next pass carries it out and removes
  // it.
  EXPECT_EQ(GotoMessages(), std::vector<std::int32_t>{2});
  Pass();
  EXPECT_EQ(book_->CurrentPage, 2);
  EXPECT_TRUE(GotoMessages().empty());

  TListItemObject& again = List();
  again.SelectEntry(0);
  again.EntryChosen();
  Pass();
  // The link is the id 7, but the message holds the index 6.
  EXPECT_EQ(GotoMessages(), std::vector<std::int32_t>{6});
  Pass();
  EXPECT_EQ(book_->CurrentPage, 6);
}

TEST_F(ListsOnABook, AClickOnTheSecondRowSelectsItAndFiresTheObjectsEventsOnce) {
  GoTo(0);
  TListItemObject& list = List();
  ASSERT_EQ(list.SelectedIndex(), -1);
  auto* widget = qobject_cast<QListWidget*>(list.Widget());
  ASSERT_NE(widget, nullptr);
  // QListWidget takes its mouse events on the viewport, and visualItemRect gives its result in the
  // viewport's coordinates, so the point needs no conversion for it.
  QWidget* viewport = widget->viewport();
  const QPoint at = widget->visualItemRect(widget->item(1)).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // During a release the button no longer counts as held, hence NoButton for the state.
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  QCoreApplication::sendEvent(viewport, &release);
  // Lets messages that the click posted run before the results are checked.
  platform::ProcessPendingMessages();
  EXPECT_EQ(list.SelectedIndex(), 1);
  // One press and one release, in this order; a second pair would mean that both the widget and
  // the object had reported the click.
  EXPECT_EQ(recorder_.Fired, (std::vector<std::pair<std::int32_t, std::int32_t>>{{kList, 513}, {kList, 514}}));
  // The second entry is page 99, which does not exist: no jump.
  EXPECT_TRUE(GotoMessages().empty());
}

TEST_F(ListsOnABook, AReleaseInsideTheComboFiresNothingButADoubleClickDoes) {
  TComboItemObject& combo = Combo();
  combo.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(5, 5));
  combo.SendMessage(WM_LBUTTONUP, 0, MAKEPOINTLPARAM(5, 5));
  // The release has been sent too, yet just the press is noted.
  EXPECT_EQ(recorder_.Fired, (std::vector<std::pair<std::int32_t, std::int32_t>>{{kCombo, 513}}));
  combo.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKEPOINTLPARAM(5, 5));
  EXPECT_EQ(recorder_.Fired.back(), std::make_pair(kCombo, 515));
  // The list box hands its release on: a click there fires 514.
  recorder_.Fired.clear();
  List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(5, 5));
  List().SendMessage(WM_LBUTTONUP, 0, MAKEPOINTLPARAM(5, 5));
  EXPECT_EQ(recorder_.Fired, (std::vector<std::pair<std::int32_t, std::int32_t>>{{kList, 513}, {kList, 514}}));
}

// --- database modes ---------------------------------------------------------------------

namespace {

// 1 A { 11 A1 { 111 x }, 12 A2 }, 2 B { 21 B1 }, 3 C; 4 has no title.
std::unique_ptr<TFakeDatabase> Tree() {
  // Parents come before their children and each branch is finished before the next, as Add and
  // EntriesInTreeOrder need it. Entry 4 is left out on purpose, as the case of an unknown entry.
  auto db = std::make_unique<TFakeDatabase>();
  db->Add(1, -1, "A");
  db->Add(11, 1, "A1");
  db->Add(111, 11, "x");
  db->Add(12, 1, "A2");
  db->Add(2, -1, "B");
  db->Add(21, 2, "B1");
  db->Add(3, -1, "C");
  return db;
}

std::unique_ptr<TListRecordData> Mode(std::int16_t type, std::uint32_t flags, std::int32_t anchor) {
  std::unique_ptr<TListRecordData> r;
  if (type == TListItemData::kType)
    r = std::make_unique<TListItemData>();
  else
    r = std::make_unique<TComboItemData>();
  // Sets the flags outright, so the default page links are off and just the wanted mode remains.
  r->Flags = flags;
  // The meaning depends on the mode: for siblings it is the entry to start from, for a branch the
  // level on the current entry's path.
  r->AnchorValue = anchor;
  return r;
}

}  // namespace

TEST(ListDatabaseModes, SiblingsFromTheAnchorAndBranchesFollowTheCurrentEntry) {
  TFakeSource source;
  auto db = Tree();
  source.Book = db.get();
  db->Current = 111;
  for (std::int16_t type : {TListItemData::kType, TComboItemData::kType}) {
    SCOPED_TRACE(type);
    // The object is created without a record and gets it through SetData, which takes it over.
    // This way the filling by SetData is tested, not the one during creation.
    auto make = [&](std::uint32_t flags, std::int32_t anchor) -> std::unique_ptr<TObjectElement> {
      TObjectElement* o = type == TListItemData::kType
                              ? CreateListItemObject(nullptr, Header(type, 1, TRect(0, 0, 100, 80)), nullptr)
                              : CreateComboItemObject(nullptr, Header(type, 1, TRect(0, 0, 100, 80)), nullptr);
      o->SetData(Mode(type, flags, anchor).release());
      return std::unique_ptr<TObjectElement>(o);
    };
    const bool combo = type == TComboItemData::kType;
    auto siblings = make(TListRecordData::ListFlagSiblings, 11);
    auto& s = dynamic_cast<TListEntries&>(*siblings);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"A1", "A2"}));
    // Here the classes differ: the combo starts on its first entry, the list box on none.
    EXPECT_EQ(s.SelectedIndex(), combo ? 0 : -1);
    EXPECT_EQ(Texts(dynamic_cast<TListEntries&>(*make(TListRecordData::ListFlagSiblings, 4))),
              std::vector<std::string>{});

    // Level 1 on the path of 111: A's children, A1 (which holds 111) selected.
    db->Current = 111;
    auto branch = make(TListRecordData::ListFlagBranch, 1);
    auto& b = dynamic_cast<TListEntries&>(*branch);
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(b.SelectedIndex(), 0);
    db->Current = 12;
    // Entry 12 also lies below A, so the entries stay and the selection moves on to A2.
    branch->RecordSelected(12, 12);
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(b.SelectedIndex(), 1);
    // Another branch: refilled from B.
    db->Current = 21;
    branch->RecordSelected(21, 21);
    // The path of 21 is root, 2, 21; level 1 is now B, whose one child is B1.
    EXPECT_EQ(Texts(b), std::vector<std::string>{"B1"});
    EXPECT_EQ(b.SelectedIndex(), 0);
    EXPECT_EQ(b.EntryId(0), 21);
    // A siblings list selects the entry without refilling.
    siblings->RecordSelected(12, 12);
    // Its entries are still A1 and A2 from the anchor 11, and 12 is the second.
    EXPECT_EQ(s.SelectedIndex(), 1);
  }
}

TEST(ListDatabaseModes, AnOwnDatabaseShowsDisplayFormsAndWritesTheStoredFormIntoTheBoundField) {
  testsupport::TempDir dir;
  // The file's content doesn't matter, as the fake source returns Own, but it has to exist: the
  // last part of this test shows that a missing file is not passed on for loading.
  std::ofstream(dir.Path() / "liste.dbd") << "x";
  TFakeSource source;
  auto own = Tree();
  own->Fields = {{"Datum", 0, TDatabaseField::kDate}};
  // The key is entry 1 and field index 0, the date field just defined.
  own->Values[{1, 0}] = "2024-5-17";
  own->Values[{11, 0}] = "2025-1-2";
  source.Own = std::move(own);
  booktest::TTestDatabase bookDb;
  // The target field has the number 3 and another name than the list's own field, so a value
  // written to the wrong database or field would show up.
  bookDb.Fields = {{"Termin", 3, TDatabaseField::kDate}};
  bookDb.CurrentEntry = 8;
  booktest::TTestBook book;
  book.Db = &bookDb;

  auto record = Mode(TListItemData::kType, TListRecordData::ListFlagOwnDatabase, 0);
  record->ItemSource = dir.Win("liste.dbd");
  TObjectInfo info = Header(TListItemData::kType, 1, TRect(0, 0, 100, 80));
  // The flag and the name together tie the object to the book's field "Termin".
  info.Property.Flags2 |= TProperty::kBoundToField;
  info.Property.Name = "Termin";
  std::unique_ptr<TListItemObject> list(
      dynamic_cast<TListItemObject*>(CreateListItemObject(nullptr, info, record.release())));
  ASSERT_TRUE(list);
  ASSERT_EQ(source.Loaded.size(), 1u);
  // Entries without a value are empty.
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"17.5.2024", "2.1.2025", "", "", "", "", ""}));
  list->SelectEntry(1);
  // The choice turns the shown "2.1.2025" back into "2025-1-2" and writes it to field 3 of the
  // book's current entry, 8.
  list->EntryChosen();
  std::string stored;
  ASSERT_TRUE(bookDb.GetValue(8, 3, stored));
  EXPECT_EQ(stored, "2025-1-2");

  // A missing file: nothing is loaded, the list is empty.
  auto missing = Mode(TListItemData::kType, TListRecordData::ListFlagOwnDatabase, 0);
  missing->ItemSource = dir.Win("fehlt.dbd");
  list->SetData(missing.release());
  EXPECT_EQ(list->EntryCount(), 0);
  // The count stays at 1 from the first load, while the old seven entries are gone.
  EXPECT_EQ(source.Loaded.size(), 1u);
}
