// The outside-database kinds as far as they hand work to the built-in
// database: a table view takes the import's file or the command itself;
// otherwise a ".dbd" file becomes the book's database by its name, another
// file (or none, for the wizard) is imported, and the export names its
// definition and target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/database_actions.h"
#include "book/object_factory.h"
#include "book/object_manager.h"
#include "tests/actions/actions_fixture.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/user.h"
#include "platform/window/window_text.h"
#include "tests/support/temp_dir.h"

namespace {

using actionstest::Action;

constexpr std::int32_t kView = 22;
constexpr std::int32_t kPlain = 23;

std::vector<std::string> Calls;

class TFakeView : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  void SetContent(const std::string& text) override { Calls.push_back("content:" + text); }
};

class TRecordingDatabase : public TDatabaseActionServices {
 public:
  TRecordingDatabase() : previous_(SetDatabaseActionServices(this)) {}
  ~TRecordingDatabase() override { SetDatabaseActionServices(previous_); }
  bool IsTableView(TObjectElement& object) override { return object.Info.Type == TObjectElement::kTableViewType; }
  bool OpenTableViewSource(TObjectElement&, const std::string& command) override {
    Calls.push_back("command:" + command);
    return command.rfind("SELECT", 0) == 0;
  }
  void ShowAllRecords(TObjectElement&) override { Calls.push_back("show"); }
  bool OpenDatabaseOf(TBookStruct& book) override {
    const TdBaseInfo& db = book.ObjectManager()->PageDatabase;
    Calls.push_back("open:" + db.Name + (db.IsActive() ? ":active" : ""));
    return true;
  }
  bool ImportDatabase(TBookStruct& book, const std::string* definition) override {
    Calls.push_back("import:" + (definition ? *definition : std::string("none")) +
                    (book.ObjectManager()->PageDatabase.IsActive() ? ":active" : ""));
    return true;
  }
  void ExportDatabase(TBookStruct&, const std::string* definition, std::int32_t id) override {
    Calls.push_back("export:" + (definition ? *definition : std::string("none")) + ":" + std::to_string(id));
  }
  bool ReadMySQLExchangeFile(TBookStruct&, const std::string&) override { return true; }

 private:
  TDatabaseActionServices* previous_;
};

class TViewKind {
 public:
  TViewKind()
      : element_(ObjectElementFactory[TObjectElement::kTableViewType]),
        data_(ObjectDataFactory[TObjectElement::kTableViewType]) {
    RegisterObjectKind(
        TObjectElement::kTableViewType,
        [](TWindow* parent, const TObjectInfo& info, TData* data) -> TObjectElement* {
          return new TFakeView(parent, info, data);
        },
        nullptr);
  }
  ~TViewKind() {
    ObjectElementFactory[TObjectElement::kTableViewType] = element_;
    ObjectDataFactory[TObjectElement::kTableViewType] = data_;
  }

 private:
  TObjectElementCreator element_;
  TObjectDataCreator data_;
};

class DatabaseActions : public actionstest::ActionsBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.fillPage = [](int index, TBookWriter& w) {
      if (index != 0) return;
      w.AddObject(testsupport::ObjectHeader(TObjectElement::kTableViewType, kView, TRect(0, 0, 40, 40)), nullptr);
      w.AddObject(testsupport::ObjectHeader(actionstest::kClickableType, kPlain, TRect(50, 0, 90, 40)), nullptr);
    };
    return plan;
  }
  void SetUp() override {
    Calls.clear();
    ActionsBook::SetUp();
    ASSERT_NE(book_->ObjectManager()->FindObject(kView), nullptr);
  }
  void RunNow(TActionStruct action) { services_.RunAction(*book_, action, -1); }

  TViewKind viewKind_;
  TRecordingDatabase database_;
  TBookActionServices services_;
  testsupport::TempDir dir_;
};

TEST_F(DatabaseActions, ImportAndExportHandTheirFileToTheViewOrTheDatabase) {
  dir_.Write("kunden.DBD", "");
  dir_.Write("quelle.imp", "");
  const std::string dbd = dir_.Win("kunden.DBD");
  const std::string imp = dir_.Win("quelle.imp");
  const std::string missing = dir_.Win("fehlt.imp");
  struct TCase {
    std::int16_t kind;
    std::string file;
    std::int32_t target;
    std::vector<std::string> calls;
  } cases[] = {
      {83, imp, kView, {"content:" + imp}},
      {83, dbd, kPlain, {"open:kunden.DBD:active"}},
      {83, imp, 0, {"import:" + imp + ":active"}},
      {83, missing, kPlain, {"import:none:active"}},
      {84, imp, kView, {"export:" + imp + ":22"}},
      {84, missing, -1, {"export:none:-1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    Calls.clear();
    book_->ObjectManager()->PageDatabase = TdBaseInfo();
    TActionStruct a = Action(c.kind);
    a.File1 = c.file;
    a.TargetId = c.target;
    RunNow(a);
    EXPECT_EQ(Calls, c.calls);
  }
}

TEST_F(DatabaseActions, ATableViewCommandNeedsAViewAndOneCommand) {
  struct TCase {
    std::int32_t target;
    std::vector<std::string> strings;
    std::vector<std::string> calls;
  } cases[] = {
      {kView, {"SELECT * FROM kunden"}, {"command:SELECT * FROM kunden", "show"}},
      {kView, {"DROP nothing"}, {"command:DROP nothing"}},  // the view stays as it was
      {kView, {"SELECT 1", "SELECT 2"}, {}},
      {kPlain, {"SELECT 1"}, {}},
  };
  for (const TCase& c : cases) {
    Calls.clear();
    TActionStruct a = Action(92);
    a.TargetId = c.target;
    for (const std::string& s : c.strings) a.Strings1.Add(s);
    RunNow(a);
    EXPECT_EQ(Calls, c.calls);
  }
}

std::string EditText(TDialog& dialog, int id) {
  char text[512] = {};
  ::GetWindowText(dialog.GetDlgItem(id), text, sizeof text);
  return text;
}

TEST_F(DatabaseActions, TheMySQLDialogsSaveAndLoadTheirFilesWithoutThePassword) {
  ForgetMySQLTexts();
  platform::DialogAnswers answers;
  const std::string open = dir_.Win("verbindung.mySQLOpen");
  const std::string command = dir_.Win("befehl.mySQLCmd");
  auto& save = answers.Answer("IDD_MYSQL_OPEN");
  const int edits[] = {102, 100, 101, 103, 104, 105};
  const char* values[] = {"rechner", "3306", "kunden", "anna", "geheim", "SELECT * FROM t"};
  for (int i = 0; i < 6; ++i) save.SetText(edits[i], values[i]);
  save.Press(107).Press(IDCANCEL);
  answers.AnswerFile(open);
  answers.Answer("IDD_SQLCMD").SetText(100, "DELETE FROM t").Press(107).Press(IDCANCEL);
  answers.AnswerFile(command);
  RunNow(Action(88));
  RunNow(Action(87));

  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "verbindung.mySQLOpen"),
            std::string("\x07\0rechner\x04\0" "3306\x06\0kunden\x04\0anna\0\0\x0F\0SELECT * FROM t", 48));
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.Path() / "befehl.mySQLCmd"), std::string("\x0D\0DELETE FROM t", 15));

  ForgetMySQLTexts();
  std::vector<std::string> loaded;
  answers.Answer("IDD_MYSQL_OPEN").Press(106).Do([&](TDialog& d) {
    for (int id : edits) loaded.push_back(EditText(d, id));
  }).Press(IDCANCEL);
  answers.AnswerFile(open);
  answers.Answer("IDD_SQLCMD").Press(106).Do([&](TDialog& d) { loaded.push_back(EditText(d, 100)); }).Press(IDCANCEL);
  answers.AnswerFile(command);
  RunNow(Action(88));
  RunNow(Action(87));
  EXPECT_EQ(loaded, (std::vector<std::string>{"rechner", "3306", "kunden", "anna", "", "SELECT * FROM t",
                                              "DELETE FROM t"}));
  EXPECT_TRUE(answers.Boxes.Shown().empty());
}

}  // namespace
