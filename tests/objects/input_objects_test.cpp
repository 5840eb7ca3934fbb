// The quick-search field and the input field on presented books: the
// quick search's record byte for byte, its exact lookup and its messages,
// and which keys go on to the page; the input field's look by the bound
// field's type, its key rules, when it writes the bound field, and its
// calendar button.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <map>

#include "book/program_title.h"
#include "book/search_windows.h"
#include "book/tree_database.h"
#include "objects/fast_search_object.h"
#include "objects/register_objects.h"
#include "objects/text_input_object.h"
#include "platform/fxkit/fxkit.h"
#include "platform/message_box.h"
#include "platform/window/user.h"
#include "tests/book/book_fixture.h"
#include "tests/book/presentation_fixture.h"
#include "tests/support/record_io.h"

namespace {

using testsupport::Bytes;
using testsupport::Le32;
using testsupport::Str;
using testsupport::Written;

// Runs the quick search and the input fields on a one-page book whose databases are replaced by
// two separate doubles. Searches read the fake tree and move its current entry, while the input
// fields take their types from the refusing database and write their commits there, under entry 3.
// A recorder placed among the page's objects shows which keys a field passes on, and message boxes
// are recorded so that their texts can be compared. Tests send window messages directly or Qt key
// events, depending on whether the path from the keyboard matters.
constexpr std::int32_t kSearch = 1, kNumber = 2, kDate = 3, kStamp = 4, kText = 5, kUnbound = 6;

// --- the database as the quick search and the record change see it ------------------

class TFakeTree : public TTreeDatabase, public TSearchFieldServices {
 public:
  // Puts itself in the global pointer for its lifetime and restores the former one at the end, so
  // nested instances must end in reverse order.
  TFakeTree() : previous_(SearchFieldServices) { SearchFieldServices = this; }
  ~TFakeTree() override { SearchFieldServices = previous_; }

  // Each entry holds a single value, at index 0. Ids must be new: a repeated one would replace the
  // value but be listed twice.
  void Add(std::int32_t entry, const std::string& name) {
    Entries.push_back(entry);
    Values[entry] = {name};
  }
  std::int32_t FirstTopLevelId() override { return Entries.empty() ? -1 : Entries.front(); }
  std::int32_t FirstRecordFrom(std::int32_t entry) override { return entry; }
  // Hands out a pointer to the stored values, not a copy; it holds as long as the entry stays in
  // the map. For an unknown entry both outputs are left untouched.
  bool FindRecord(std::int32_t entry, const std::vector<std::string>*& values,
                  TSActionStructArrayManager*& actions) override {
    auto it = Values.find(entry);
    if (it == Values.end()) return false;
    values = &it->second;
    actions = nullptr;
    return true;
  }
  int FieldCount() const override { return static_cast<int>(Fields.size()); }
  // Does no range check; the index must be from 0 to FieldCount() - 1.
  const TDatabaseField* FieldAt(int index) const override { return &Fields[static_cast<std::size_t>(index)]; }
  std::int32_t StepEntry(std::int32_t, std::int32_t, bool, bool) override { return -1; }

  // Gives one index per name, in the order of the names and without regard to case, so "name"
  // finds "Name". If two fields share a name, the last one counts.
  std::vector<int> MapSearchFields(const std::vector<std::string>& names) override {
    std::vector<int> indexes;
    for (const auto& name : names) {
      int index = -1;
      for (const auto& f : Fields)
        if (platform::EqualNoCase(f.Name, name)) index = f.ValueIndex;
      // Unknown names are kept as -1, so that the result stays parallel to the names.
      indexes.push_back(index);
    }
    return indexes;
  }
  // Appends to two parallel lists: ids[i] is the entry that values[i] came from. An entry appears
  // once for each requested field that has a value.
  void CollectFieldValues(const std::vector<int>& indexes, std::vector<std::int32_t>& ids,
                          std::vector<std::string>& values) override {
    // Counts the calls, even those that find nothing, so a test can tell a kept list from one that
    // was built again.
    ++Walks;
    for (std::int32_t entry : Entries)
      for (int index : indexes) {
        const auto& v = Values[entry];
        // Also drops the -1 that MapSearchFields gives for an unknown name, before the index is
        // cast to unsigned.
        if (index < 0 || index >= static_cast<int>(v.size())) continue;
        std::string value = v[static_cast<std::size_t>(index)];
        // "  Schulz " first becomes "Schulz " and then "Schulz". For a value of spaces only, the
        // first erase removes everything and the second has nothing left to do, so it is skipped
        // below as empty.
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        if (value.empty()) continue;
        ids.push_back(entry);
        values.push_back(value);
      }
  }

  std::vector<TDatabaseField> Fields{{"Name", 0, TDatabaseField::kText}};
  std::vector<std::int32_t> Entries;
  std::map<std::int32_t, std::vector<std::string>> Values;
  int Walks = 0;

 private:
  TSearchFieldServices* previous_;
};

// Takes the page's keys: it is the key-focus object or one of the page's.
class TKeyRecorder : public TObjectElement {
 public:
  // The id 99 keeps clear of the ids 1 to 6 of the page's own objects, which the tests look up by
  // number.
  TKeyRecorder() : TObjectElement(nullptr, TObjectInfo(), nullptr) { Info.Id = 99; }
  void KeyDown(UINT key, UINT, UINT) override { Keys.push_back(key); }
  bool SysKeyDown(UINT key, UINT, UINT) override {
    SysKeys.push_back(key);
    return false;
  }
  std::vector<UINT> Keys, SysKeys;
};

// A database that refuses every write while asked to.
class TRefusingDatabase : public booktest::TTestDatabase {
 public:
  bool SetValue(std::int32_t entry, int index, const std::string& value) override {
    // Counts attempts, including refused ones; a refused write never reaches the stored values.
    ++Writes;
    return !Refuse && booktest::TTestDatabase::SetValue(entry, index, value);
  }
  bool Refuse = false;
  int Writes = 0;
};

// With a null field name the object stays unbound, as kUnbound does.
TObjectInfo Bound(std::int16_t type, std::int32_t id, const TRect& rect, const char* field) {
  TObjectInfo info = testsupport::ObjectHeader(type, id, rect);
  if (field) {
    info.Property.Flags2 |= TProperty::kBoundToField;
    info.Property.Name = field;
  }
  return info;
}

class InputObjects : public presenttest::PresentedBook {
 protected:
  // The input fields all get the same default record, so differences between them come from the
  // field they are bound to. The quick search names its field in lower case although the database
  // says "Name".
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    plan.fillPage = [](int, TBookWriter& w) {
      auto search = std::make_unique<TFastSearchData>();
      search->FieldName = "name";
      search->BackColor = RGB(200, 230, 250);
      w.AddObject(testsupport::ObjectHeader(TFastSearchData::kType, kSearch, TRect(10, 10, 210, 35)),
                  std::move(search));
      const std::int16_t input = TTextDocData::kInputFieldType;
      w.AddObject(Bound(input, kNumber, TRect(10, 50, 210, 110), "Zahl"), std::make_unique<TTextDocData>());
      w.AddObject(Bound(input, kDate, TRect(10, 120, 210, 145), "Datum"), std::make_unique<TTextDocData>());
      w.AddObject(Bound(input, kStamp, TRect(10, 150, 210, 175), "Zeitpunkt"), std::make_unique<TTextDocData>());
      w.AddObject(Bound(input, kText, TRect(10, 180, 210, 240), "Name"), std::make_unique<TTextDocData>());
      w.AddObject(Bound(input, kUnbound, TRect(10, 250, 210, 275), nullptr), std::make_unique<TTextDocData>());
    };
    return plan;
  }
  void SetUp() override {
    RegisterStandardObjects();
    // The second number is the index under which a commit is stored: "Zahl" of entry 3 is found at
    // Values[{3, 1}].
    database_.Fields = {{"Name", 0, TDatabaseField::kText},
                        {"Zahl", 1, TDatabaseField::kNumber},
                        {"Datum", 2, TDatabaseField::kDate},
                        {"Zeitpunkt", 3, TDatabaseField::kDateTime}};
    database_.CurrentEntry = 3;
    PresentedBook::SetUp();
    // The base SetUp has to come first, as book_ is used from here on. Both databases are attached
    // before the page is opened, so that its fields can find the type they are bound to.
    book_->DatabaseAccess = &database_;
    book_->TreeDatabase = &tree_;
    book_->GotoPage(0, true, -1, false, nullptr);
    Pass();
    Pass();
    TObjectManager& m = *book_->ObjectManager();
    m.PageDatabase.Name = "kunden.dbd";
    // Without this flag the quick search reports a missing database. The name matters too: the
    // search keeps its list of values for as long as the name is the same.
    m.PageDatabase.Flags |= TdBaseInfo::kActive;
    // A fatal failure here keeps the test body from running; Search() and Input() dereference what
    // they find without a check.
    ASSERT_NE(m.FindObject(kSearch), nullptr);
  }
  void TearDown() override {
    // Cleared before the page goes, because KeyFocusObject may point to a recorder that the object
    // manager owns and deletes.
    KeyFocusObject = PressedObject = nullptr;
    PresentedBook::TearDown();
  }
  TFastSearchObject& Search() {
    return *dynamic_cast<TFastSearchObject*>(book_->ObjectManager()->FindObject(kSearch));
  }
  TTextInputObject& Input(std::int32_t id) {
    return *dynamic_cast<TTextInputObject*>(book_->ObjectManager()->FindObject(id));
  }
  // Types the text into the field and presses Return there.
  void Find(const std::string& text) {
    Search().SetWindowText(text.c_str());
    // Sent straight to the window, so neither Qt's focus nor its key translation takes part.
    Search().SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  }
  // Keys through Qt, as a person types them.
  static void Type(TWindow& window, const QString& text) {
    QWidget* widget = window.Widget();
    widget->setFocus();
    for (QChar c : text) {
      // The key code of a letter is that of its capital, while the event's text keeps the case:
      // 'p' arrives as key 'P' with the text "p". Other characters use their own code.
      const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &press);
      QCoreApplication::sendEvent(widget, &release);
    }
    // The messages are handled only after the whole text has been sent.
    platform::ProcessPendingMessages();
  }
  static void PressReturn(TWindow& window) {
    QWidget* widget = window.Widget();
    widget->setFocus();
    // The event carries "\r" as its text, so that a character can follow the key, as with a real
    // Return.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(widget, &press);
    platform::ProcessPendingMessages();
  }
  std::int32_t Current() const { return tree_.CurrentEntry; }

  TRefusingDatabase database_;
  TFakeTree tree_;
  platform::MessageBoxRecorder boxes_;
};

}  // namespace

// --- the quick search's record --------------------------------------------------------

TEST(FastSearchRecord, StoresItsFieldsInOrderAndReadsWhatItWrote) {
  TFastSearchData fresh;
  EXPECT_EQ(fresh.Flags, 0u);
  EXPECT_EQ(fresh.BackColor, RGB(192, 192, 192));
  ASSERT_NE(fresh.FontObject, nullptr);

  TFastSearchData record;
  record.BackColor = 0x123456;
  record.Text = "Suche";
  record.FieldName = "Name";
  record.Reserved[0] = 7;
  record.Reserved[31] = 9;
  // The font is written on its own to obtain its expected bytes. This fixes its length at 82 and
  // its place in the record, not its contents.
  const std::string font = Written([&](TFieldWriter& w) { return w.FontData(record.Font); });
  ASSERT_EQ(font.size(), 82u);
  // In order: the colour (4 bytes), the font (82), the two strings and the 32 reserved bytes, made
  // up as 1 + 30 + 1.
  const std::string body = Le32(0x123456) + font + Str("Suche") + Str("Name") + std::string("\x07", 1) +
                           std::string(30, '\0') + std::string("\x09", 1);
  const std::string bytes = Written(record);
  ASSERT_EQ(bytes.size(), 16 + body.size());
  // The first number of the 16-byte header is the length of the whole record, header included.
  EXPECT_EQ(bytes.substr(0, 4), Le32(static_cast<std::uint32_t>(bytes.size())));
  EXPECT_EQ(bytes.substr(16), body);

  // Bytes it does not know after its fields are skipped.
  std::string longer = bytes + "XYZ";
  // The stored length must cover the three added bytes, since it is what tells the reader where
  // the record ends.
  longer.replace(0, 4, Le32(static_cast<std::uint32_t>(longer.size())));
  Bytes in(longer + "next");
  TFastSearchData back;
  ASSERT_TRUE(back.Read(in.Reader()));
  // The reader stands right behind "XYZ", with "next" still unread.
  EXPECT_EQ(in.Stream().Position(), longer.size());
  EXPECT_EQ(back.Text, "Suche");
  EXPECT_EQ(back.FieldName, "Name");
  EXPECT_EQ(back.Reserved, record.Reserved);
  EXPECT_EQ(Written(back).substr(16), body);

  // Another kind's record leaves the defaults.
  TTextDocData other;
  // The target holds values from the read above, so this shows that they are reset and not merely
  // left alone.
  back.Assign(&other);
  EXPECT_TRUE(back.Text.empty());
  EXPECT_EQ(back.Flags, 0u);
  back.Assign(&record);
  EXPECT_EQ(Written(back), bytes);
}

// --- the quick search -------------------------------------------------------------------

TEST_F(InputObjects, QuickSearchFindsTheExactValueWhateverItsCaseAndSpaces) {
  // \xFC is the ü of the Windows code page; the escape ends there because 'l' is no hex digit.
  tree_.Add(10, "m\xFCller");
  tree_.Add(11, "Meier");
  tree_.Add(12, "  Schulz ");
  tree_.Add(13, "Meier");
  Find(" M\xFCller ");
  // Both sides are normalised: here the typed text has the spaces and the capital, in the next
  // search the stored value has the spaces.
  EXPECT_EQ(Current(), 10);
  Find("SCHULZ");
  EXPECT_EQ(Current(), 12);
  EXPECT_TRUE(boxes_.Shown().empty());
  // The same one of two equal values each time.
  Find("meier");
  const std::int32_t first = Current();
  // Which of the two equal entries is found is left open; only that it stays the same is required.
  EXPECT_TRUE(first == 11 || first == 13);
  Find("Meier");
  EXPECT_EQ(Current(), first);
  // A beginning alone is no match.
  Find("M\xFCl");
  // A failed search leaves the current entry where it was.
  EXPECT_EQ(Current(), first);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, "Der Eintrag wurde nicht gefunden.");
  EXPECT_EQ(boxes_.Shown()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
  // The list is built once per database name.
  tree_.Add(14, "Neu");
  Find("Neu");
  // Entry 14 came after the list was built, so it is not found yet. The new database name below
  // makes the search collect the values again, which is the second walk.
  EXPECT_EQ(Current(), first);
  EXPECT_EQ(tree_.Walks, 1);
  book_->ObjectManager()->PageDatabase.Name = "andere.dbd";
  Find("Neu");
  EXPECT_EQ(Current(), 14);
  EXPECT_EQ(tree_.Walks, 2);
}

TEST_F(InputObjects, QuickSearchTellsOfAMissingDatabaseAndFieldOnEveryReturn) {
  tree_.Add(10, "Meier");
  TdBaseInfo& reference = book_->ObjectManager()->PageDatabase;
  // The three searches fail one after another: the first for want of an active database, the other
  // two because no field is called "Name" any more.
  reference.Flags &= ~TdBaseInfo::kActive;
  Find("Meier");
  reference.Flags |= TdBaseInfo::kActive;
  tree_.Fields = {{"Vorname", 0, TDatabaseField::kText}};
  Find("Meier");
  Find("Meier");
  EXPECT_EQ(boxes_.TextsUtf8(), (std::vector<std::string>{"Kann Datenbank nicht finden.",
                                                          "Es wurde noch kein Datenfeld ausgewählt.",
                                                          "Es wurde noch kein Datenfeld ausgewählt."}));
  for (const auto& box : boxes_.Shown()) EXPECT_EQ(box.caption, ProgramTitle);
  EXPECT_EQ(Current(), -1);
  // Once the field exists the next Return searches.
  tree_.Fields = {{"NAME", 0, TDatabaseField::kText}};
  Find("meier");
  // The database name is the same as during the failed attempts, so those must not have left an
  // empty list behind as the finished one.
  EXPECT_EQ(Current(), 10);
  // Still the three boxes from before; a search that succeeds shows none.
  EXPECT_EQ(boxes_.Shown().size(), 3u);
}

TEST_F(InputObjects, AltReturnSearchesAndGoesOnToThePageButReturnStaysInTheField) {
  tree_.Add(10, "Meier");
  tree_.Add(11, "Schulz");
  auto owned = std::make_unique<TKeyRecorder>();
  TKeyRecorder& page = *owned;
  // Only the pointer moves into the list, so the reference taken above stays good while the object
  // manager owns the recorder.
  book_->ObjectManager()->Objects.push_back(std::move(owned));
  KeyFocusObject = &page;
  Find("Meier");
  EXPECT_EQ(Current(), 10);
  // The field used up the Return itself; other keys, like the 'A' below, are passed on.
  EXPECT_TRUE(page.Keys.empty());
  Search().SendMessage(WM_KEYDOWN, 'A', 1);
  EXPECT_EQ(page.Keys, std::vector<UINT>{'A'});
  Search().SetWindowText("Schulz");
  // Alt with a key arrives as a system key message, and the page receives it through SysKeyDown,
  // not KeyDown.
  Search().SendMessage(WM_SYSKEYDOWN, VK_RETURN, 1 | KF_ALTDOWN_BIT);
  EXPECT_EQ(Current(), 11);
  EXPECT_EQ(page.SysKeys, std::vector<UINT>{VK_RETURN});
  KeyFocusObject = nullptr;
}

// --- the input field ---------------------------------------------------------------------

TEST_F(InputObjects, TheBoundFieldsTypeSetsAlignmentAndLines) {
  struct Case {
    std::int32_t id;
    Qt::Alignment align;  // of a one-line field; 0: multi-line
  };
  // The empty alignment of the last case is zero and selects the multi-line branch below.
  for (const Case& c : {Case{kNumber, Qt::AlignRight}, Case{kDate, Qt::AlignHCenter},
                        Case{kStamp, Qt::AlignHCenter}, Case{kText, {}}}) {
    TTextInputObject& field = Input(c.id);
    const std::uint32_t flags = field.GetTextDocData()->Flags;
    auto* line = qobject_cast<QLineEdit*>(field.Widget());
    if (c.align) {
      // Even though the record asked for several lines and a vertical bar.
      ASSERT_NE(line, nullptr) << c.id;
      // The mask removes the vertical part, which alignment() returns as well.
      EXPECT_EQ(line->alignment() & Qt::AlignHorizontal_Mask, c.align) << c.id;
      EXPECT_TRUE(flags & TTextDocData::DocFlagSingleLine) << c.id;
      EXPECT_FALSE(flags & TTextDocData::DocFlagVScroll) << c.id;
      // The window style has to agree with the flags in the record.
      EXPECT_FALSE(field.GetStyle() & ES_MULTILINE) << c.id;
    } else {
      EXPECT_NE(qobject_cast<QPlainTextEdit*>(field.Widget()), nullptr);
      EXPECT_TRUE(field.GetStyle() & ES_MULTILINE);
      EXPECT_FALSE(flags & TTextDocData::DocFlagSingleLine);
    }
    EXPECT_TRUE(field.IsWindowEnabled()) << c.id;
    EXPECT_TRUE(field.IsWindowVisible()) << c.id;
  }
  // Without a bound field there is nowhere to store the input, and the field is disabled.
  EXPECT_FALSE(Input(kUnbound).IsWindowEnabled());
}

TEST_F(InputObjects, ADateFieldDropsLettersWhereATextFieldKeepsThem) {
  Type(Input(kDate), "1a.B2x.2024");
  // The letters a, B and x are dropped one by one, while digits and dots go through.
  EXPECT_EQ(Input(kDate).GetWindowText(), "1.2.2024");
  Type(Input(kText), "1a.B2");
  EXPECT_EQ(Input(kText).GetWindowText(), "1a.B2");
}

TEST_F(InputObjects, ReturnInAOneLineFieldActsAsTabAndInsertsNothing) {
  auto owned = std::make_unique<TKeyRecorder>();
  TKeyRecorder& page = *owned;
  book_->ObjectManager()->Objects.push_back(std::move(owned));
  KeyFocusObject = &page;
  Input(kNumber).SetContent("42");
  PressReturn(Input(kNumber));
  EXPECT_EQ(Input(kNumber).GetWindowText(), "42");
  // The page receives one Tab in place of the Return, and no '\r' after it.
  EXPECT_EQ(page.Keys, std::vector<UINT>{VK_TAB});
  // In a multi-line field Return is a line break.
  page.Keys.clear();
  Input(kText).SetContent("ab");
  // Puts the caret behind "ab", so that the line break is added at the end.
  Input(kText).SetSelection(2, 2);
  PressReturn(Input(kText));
  EXPECT_EQ(Input(kText).GetWindowText(), "ab\r\n");
  // The page hears of the key and of its character.
  EXPECT_EQ(page.Keys, (std::vector<UINT>{VK_RETURN, '\r'}));
  KeyFocusObject = nullptr;
}

TEST_F(InputObjects, TypedCharactersReachThePageAsTheirKeysOnly) {
  auto owned = std::make_unique<TKeyRecorder>();
  TKeyRecorder& page = *owned;
  book_->ObjectManager()->Objects.push_back(std::move(owned));
  KeyFocusObject = &page;
  // 'p' and '{' share their codes with F1 and F12, '!' with Page Up.
  Type(Input(kText), "p{!");
  EXPECT_EQ(Input(kText).GetWindowText(), "p{!");
  for (UINT key : {UINT(VK_F1), UINT(0x7B) /* F12 */, UINT(VK_PRIOR)}) EXPECT_EQ(std::count(page.Keys.begin(), page.Keys.end(), key), 0) << key;
  // The key itself still arrives, under the code of the capital letter: 'P' is 0x50, while the
  // character 'p' is 0x70.
  EXPECT_NE(std::count(page.Keys.begin(), page.Keys.end(), UINT('P')), 0);
  KeyFocusObject = nullptr;
}

TEST_F(InputObjects, ACommitWritesOnlyAChangeAndTriesARefusedOneAgain) {
  TTextInputObject& field = Input(kNumber);
  field.SetContent("5");
  // SetContent also sets the text that later input is compared with, so there is no change to
  // write. SetWindowText below replaces the text alone.
  EXPECT_FALSE(field.CommitInput());
  EXPECT_EQ(database_.Writes, 0);

  field.SetWindowText("7");
  database_.Refuse = true;
  EXPECT_FALSE(field.CommitInput());
  // The attempt was made and refused; CommitInput returns false for this just as it does when
  // nothing has changed.
  EXPECT_EQ(database_.Writes, 1);
  EXPECT_EQ(field.KindByte, 1);
  // Typing nothing more: the next commit writes what is still pending.
  database_.Refuse = false;
  EXPECT_TRUE(field.CommitInput());
  EXPECT_EQ(database_.Writes, 2);
  EXPECT_EQ((database_.Values[{3, 1}]), "7");
  EXPECT_EQ(field.CommittedText, "7");
  // After a successful write the new text is the one to compare with, so a second commit does
  // nothing.
  EXPECT_FALSE(field.CommitInput());
  EXPECT_EQ(database_.Writes, 2);

  // Leaving the field commits.
  field.SetWindowText("8");
  field.SendMessage(WM_KILLFOCUS);
  EXPECT_EQ((database_.Values[{3, 1}]), "8");
  // An unbound field never writes.
  Input(kUnbound).SetWindowText("x");
  EXPECT_FALSE(Input(kUnbound).CommitInput());
  // The three attempts are the refused one, its repetition and the one on losing the focus.
  EXPECT_EQ(database_.Writes, 3);
}

TEST_F(InputObjects, TheCalendarButtonPicksADayAndKeepsTheTimeOfDay) {
  TTextInputObject& stamp = Input(kStamp);
  // The stored form is day, month, year, hour, minute, second and millisecond, separated by dots.
  stamp.SetContent("3.4.2020.14.25.36.500");
  platform::FxKitAnswers answers;
  SYSTEMTIME picked;
  picked.wYear = 2021;
  picked.wMonth = 12;
  picked.wDay = 24;  // midnight
  // The answers are used in order: the first press picks the day, the second is cancelled.
  answers.AnswerCalendar(picked);
  answers.CancelCalendar();
  const int width = stamp.GetClientRect().Width();
  stamp.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(width - 4, 5));
  ASSERT_EQ(answers.CalendarStarts.size(), 1u);
  // The calendar opens on the day already in the field, 3.4.2020.
  EXPECT_EQ(answers.CalendarStarts[0].wYear, 2020);
  EXPECT_EQ(answers.CalendarStarts[0].wDay, 3);
  EXPECT_EQ(stamp.GetWindowText(), "24.12.2021.14.25.36.500");
  // The choice is written at once, without waiting for the field to lose the focus.
  EXPECT_EQ((database_.Values[{3, 3}]), "24.12.2021.14.25.36.500");
  // Closed without a choice: the text stays.
  stamp.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(width - 4, 5));
  EXPECT_EQ(stamp.GetWindowText(), "24.12.2021.14.25.36.500");
  // Left of the button a press is the text's.
  stamp.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKEPOINTLPARAM(width - 20, 5));
  // Still the two from the presses on the button; 20 pixels from the edge no calendar opens.
  EXPECT_EQ(answers.CalendarStarts.size(), 2u);

  // The button is drawn at the right edge: the month picture's black field
  // and white days; no button on fields of other types.
  const QImage shot = stamp.Widget()->grab().toImage();
  const int x = shot.width() - TTextInputObject::kCalendarWidth;
  int black = 0, white = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int dx = 0; dx < TTextInputObject::kCalendarWidth; ++dx) {
      // Cuts off the alpha byte, so that black is 0 and white 0xFFFFFF.
      const QRgb p = shot.pixel(x + dx, y) & 0xFFFFFF;
      black += p == 0;
      white += p == 0xFFFFFF;
    }
  EXPECT_GT(black, 100);
  EXPECT_GT(white, 40);
  // A plain date field has the button too, not only one with a time.
  EXPECT_EQ(Input(kDate).CalendarHitTest(TPoint(Input(kDate).GetClientRect().Width() - 4, 5)),
            TTextInputObject::kCalendarHit);
  EXPECT_EQ(Input(kText).CalendarHitTest(TPoint(Input(kText).GetClientRect().Width() - 4, 5)), 0);
}

TEST(StoredDates, ReadAndWrittenInTheirStoredForm) {
  const SYSTEMTIME t = StoredDateToSystemTime("24.12.2021.14.25.36.500");
  EXPECT_EQ(SystemTimeToStoredDate(t), "24.12.2021.14.25.36.500");
  // Missing time parts are read as 0, and writing gives all seven parts.
  EXPECT_EQ(SystemTimeToStoredDate(StoredDateToSystemTime("1.2.1999")), "1.2.1999.0.0.0.0");
  SYSTEMTIME now;
  GetLocalTime(&now);
  for (const char* other : {"", "morgen", "32.1.2020", "1.2", "1.2.2020.25"})
    EXPECT_EQ(StoredDateToSystemTime(other).wYear, now.wYear) << other;
}
