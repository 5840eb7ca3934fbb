// The MySQL kinds against a private MariaDB server on 127.0.0.1, through
// the real helper library beside the program: a server started and
// stopped (85, 86), a database opened with preset or asked-for values
// (88), commands run (87), the rows reaching the database import as an
// exchange file; the messages when the library is missing or a step fails;
// and the helper's record functions keeping outside values out of the
// statements.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/database_actions.h"
#include "actions/mysql_loader.h"
#include "book/book_writer.h"
#include "book/object_manager.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/window/dialog_answers.h"
#include "tests/actions/actions_fixture.h"
#include "tests/actions/mysql_server.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using actionstest::Action;
using mysqltest::TMariaDb;

// The import layout as far as the tests look at it.
struct TExchange {
  std::uint32_t Records = 0;
  std::uint16_t MySQL = 0;
  std::string Database;
  std::vector<std::string> Columns;
  std::vector<std::int16_t> Types;
  std::vector<std::vector<std::string>> Rows;
};

// Reads the file front to back with one shared position. Fields the tests don't compare are still
// read, since skipping one would shift everything after it.
TExchange ReadExchange(const std::string& bytes) {
  TExchange e;
  std::size_t at = 0;
  auto u32 = [&] {
    std::uint32_t v = 0;
    // A read past the end gives 0 but still moves the position, so a file that is too short yields
    // zeros and empty texts and the comparisons fail without reading outside the buffer.
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    at += 4;
    return v;
  };
  auto u16 = [&] {
    std::uint16_t v = 0;
    if (at + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 2);
    at += 2;
    return v;
  };
  auto text = [&] {
    // A text is a 32-bit length followed by that many bytes: "Anna" takes 4 + 4 = 8 bytes.
    const std::uint32_t n = u32();
    std::string s = at + n <= bytes.size() ? bytes.substr(at, n) : std::string();
    at += n;
    return s;
  };
  e.Records = u32();
  u32();
  e.MySQL = u16();
  e.Database = text();
  text();
  text();
  const std::uint16_t columns = u16();
  u16();
  text();
  u16();
  // A column is its name, its type and one more 16-bit value that is read past.
  for (int i = 0; i < columns; ++i) {
    e.Columns.push_back(text());
    e.Types.push_back(static_cast<std::int16_t>(u16()));
    u16();
  }
  // A row has no header of its own, just one text per column, so the column count has to be right
  // for the rows to line up.
  for (std::uint32_t r = 0; r < e.Records; ++r) {
    e.Rows.emplace_back();
    for (int i = 0; i < columns; ++i) e.Rows.back().push_back(text());
  }
  return e;
}

// The database services as far as a MySQL import reaches them: the
// exchange files they were handed.
class TImportRecorder : public TDatabaseActionServices {
 public:
  // Registers itself for as long as it lives; the destructor puts back the services that were set
  // before.
  TImportRecorder() : previous_(SetDatabaseActionServices(this)) {}
  ~TImportRecorder() override { SetDatabaseActionServices(previous_); }
  bool IsTableView(TObjectElement&) override { return false; }
  bool OpenTableViewSource(TObjectElement&, const std::string&) override { return false; }
  void ShowAllRecords(TObjectElement&) override {}
  bool OpenDatabaseOf(TBookStruct&) override { return false; }
  bool ImportDatabase(TBookStruct&, const std::string*) override { return false; }
  void ExportDatabase(TBookStruct&, const std::string*, std::int32_t) override {}
  bool ReadMySQLExchangeFile(TBookStruct&, const std::string& path) override {
    // The content is parsed during the call, so the tests do not depend on the exchange file
    // staying on disk.
    Imports.push_back(ReadExchange(testsupport::ReadFileBytes(path)));
    return true;
  }
  std::vector<TExchange> Imports;

 private:
  TDatabaseActionServices* previous_;
};

std::vector<std::string> Texts(const std::vector<platform::MessageBoxRequest>& boxes) {
  std::vector<std::string> texts;
  for (const auto& box : boxes) texts.push_back(box.text);
  return texts;
}

std::string Text(int id) { return platform::LoadResString(id); }

// The tests share one server but get a freshly built table, a fresh recorder and forgotten dialog
// texts, so their order does not matter.
class MySQLActions : public actionstest::ActionsBook {
 protected:
  void SetUp() override {
    TMariaDb& server = TMariaDb::Shared();
    // Skipping here leaves savedProgram_ empty, because it is set on the next line. TearDown runs
    // after a skip as well and uses that to tell that the book was not set up.
    if (!server.Running() || !server.Reason().empty()) GTEST_SKIP() << "no MariaDB server: " << server.Reason();
    savedProgram_ = platform::ProgramFile();
    // The helper library lies beside the program.
    platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32");
    ActionsBook::SetUp();
    // Creating the table anew restarts the numbering, so Anna is 1, Bernd is 2 and the next insert
    // gets 3, which the tests rely on. The blanks around Anna are there for the trimming, the
    // nulls for the empty values.
    server.Sql(
        "DROP TABLE IF EXISTS zavdb.people; CREATE TABLE zavdb.people (id INT AUTO_INCREMENT PRIMARY KEY, "
        "name VARCHAR(40), born DATE, seen DATETIME, at TIME); INSERT INTO zavdb.people (name, born, seen, at) "
        "VALUES (' Anna ', '1970-03-04', '2026-12-19 06:07:08', '09:10:11'), ('Bernd', NULL, NULL, NULL);");
    // The texts confirmed in a dialog are remembered for the whole run; without this an earlier
    // test's values would show up in the first dialog of the next.
    ForgetMySQLTexts();
  }
  void TearDown() override {
    // The path is empty when SetUp skipped, and then there is nothing to take down.
    if (savedProgram_.empty()) return;
    ActionsBook::TearDown();
    platform::SetProgramFileForTests(savedProgram_);
  }

  // RunAction takes a non-const reference, while the tests pass constants and temporaries. Some of
  // these are really const objects, so the services must not write to them.
  void RunNow(const TActionStruct& action) { services_.RunAction(*book_, const_cast<TActionStruct&>(action), -1); }

  static TActionStruct Open(std::vector<std::string> entries) {
    TActionStruct a = Action(88);
    for (const std::string& e : entries) a.Strings1.Add(e);
    return a;
  }
  // The order is fixed: address, port, database, user, password, query. These six entries are what
  // lets the open kind run without its dialog.
  static std::vector<std::string> Values(const std::string& query, const std::string& password = mysqltest::kPassword) {
    return {"127.0.0.1", std::to_string(TMariaDb::Shared().Port()), mysqltest::kDatabase, mysqltest::kUser, password,
            query};
  }
  // One entry is what lets the command kind run without asking.
  static TActionStruct Command(const std::string& command) {
    TActionStruct a = Action(87);
    a.Strings1.Add(command);
    return a;
  }

  TBookActionServices services_;
  // Built with the fixture, so it is registered before SetUp and stays so until after TearDown.
  TImportRecorder imports_;
  fs::path savedProgram_;
};

TEST_F(MySQLActions, APresetOpenImportsTheQueryRowsWithoutADialog) {
  platform::DialogAnswers answers;
  const TActionStruct open = Open(Values("SELECT id, name, born, seen, at FROM people ORDER BY id"));
  RunNow(open);
  EXPECT_TRUE(answers.Shown().empty());
  EXPECT_TRUE(answers.Boxes.Shown().empty()) << Texts(answers.Boxes.Shown())[0];
  ASSERT_EQ(imports_.Imports.size(), 1u);
  const TExchange& e = imports_.Imports[0];
  EXPECT_EQ(e.MySQL, 1);
  EXPECT_EQ(e.Database, "zavdb");
  EXPECT_EQ(e.Columns, (std::vector<std::string>{"id", "name", "born", "seen", "at"}));
  // The codes follow the columns: 4 for the INT, 12 for the VARCHAR, 9 for the DATE, 11 for the
  // DATETIME and 10 for the TIME.
  EXPECT_EQ(e.Types, (std::vector<std::int16_t>{4, 12, 9, 11, 10}));
  ASSERT_EQ(e.Records, 2u);
  // Trimmed texts; dates in the database's day-first form; nulls empty.
  EXPECT_EQ(e.Rows[0], (std::vector<std::string>{"1", "Anna", "04.03.1970.00.00.00.0000", "19.12.2026.06.07.08.0000",
                                                 "00.00.0000.09.10.11.0000"}));
  EXPECT_EQ(e.Rows[1], (std::vector<std::string>{"2", "Bernd", "", "", ""}));
  // The book's own action is left as it was.
  EXPECT_EQ(open.Strings1.Count(), 6);
}

TEST_F(MySQLActions, WithoutSixEntriesTheDialogAsksAndRemembersWhatWasConfirmed) {
  platform::DialogAnswers answers;
  const std::vector<std::string> values = Values("SELECT name FROM people");
  auto& first = answers.Answer("IDD_MYSQL_OPEN");
  // The edit ids in the order of Values(): the address goes into 102, the port into 100 and the
  // database into 101, so the ids do not simply count up.
  const int edits[] = {102, 100, 101, 103, 104, 105};
  for (int i = 0; i < 6; ++i) first.SetText(edits[i], values[static_cast<std::size_t>(i)]);
  first.Press(IDOK);
  // The second time: cancelled.
  answers.Answer("IDD_MYSQL_OPEN").Press(IDCANCEL);
  // Five entries are one too few, so they are not used and the dialog opens.
  const TActionStruct fewer = Open({"a", "b", "c", "d", "e"});
  RunNow(fewer);
  RunNow(fewer);

  ASSERT_EQ(answers.Shown().size(), 2u);
  EXPECT_TRUE(answers.Shown()[0].texts.at(100).empty());  // empty the first time in a run
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(answers.Shown()[1].texts.at(edits[i]), values[static_cast<std::size_t>(i)]) << edits[i];
  // Two runs but one import: the cancelled dialog opened no database.
  ASSERT_EQ(imports_.Imports.size(), 1u);
  EXPECT_EQ(imports_.Imports[0].Rows, (std::vector<std::vector<std::string>>{{"Anna"}, {"Bernd"}}));
  EXPECT_EQ(fewer.Strings1.Count(), 5);
}

TEST_F(MySQLActions, TheOpenDialogRefusesOkWhileARequiredFieldIsEmpty) {
  platform::DialogAnswers answers;
  // The address and other fields stay empty, so OK brings up the message and leaves the dialog
  // open. The second press is needed to close it.
  answers.Answer("IDD_MYSQL_OPEN").SetText(100, "3306").SetText(101, "zavdb").Press(IDOK).Press(IDCANCEL);
  RunNow(Open({}));
  EXPECT_EQ(Texts(answers.Boxes.Shown()), std::vector<std::string>{Text(2416)});
  EXPECT_TRUE(imports_.Imports.empty());
}

TEST_F(MySQLActions, CommandsRunOnTheOpenedServerAndFailuresAreReported) {
  platform::DialogAnswers answers;
  // A command has no connection data of its own and uses what the last open set up, so this has to
  // come first.
  RunNow(Open(Values("SELECT 1")));
  // A value with quotes in a command is the author's SQL, run as written.
  RunNow(Command("INSERT INTO people (name) VALUES ('Carl')"));
  EXPECT_EQ(TMariaDb::Shared().Sql("SELECT name FROM zavdb.people WHERE id = 3"), "Carl\n");
  // A SELECT command hands its rows on.
  RunNow(Command("SELECT COUNT(*) AS n FROM people"));
  // The open, the INSERT and the SELECT each handed over one exchange file, so the SELECT's rows
  // are at index 2.
  ASSERT_EQ(imports_.Imports.size(), 3u);
  EXPECT_EQ(imports_.Imports[2].Rows, (std::vector<std::vector<std::string>>{{"3"}}));
  EXPECT_TRUE(answers.Boxes.Shown().empty());

  RunNow(Command("INSERT INTO nowhere VALUES (1)"));
  RunNow(Open(Values("SELECT 1", "falsch")));
  // The unknown table gives the command's message, the wrong password the open's. Neither adds an
  // import.
  EXPECT_EQ(Texts(answers.Boxes.Shown()), (std::vector<std::string>{Text(2417), Text(2413)}));
  EXPECT_EQ(imports_.Imports.size(), 3u);
}

TEST_F(MySQLActions, ACommandWithoutOneEntryIsAskedForWithTheRememberedText) {
  platform::DialogAnswers answers;
  RunNow(Open(Values("SELECT 1")));
  // The three answers serve the three runs below in turn: cancel, confirm a command, cancel again
  // to look at the proposal.
  answers.Answer("IDD_SQLCMD").Press(IDCANCEL);
  answers.Answer("IDD_SQLCMD").SetText(100, "DELETE FROM people WHERE id = 2").Press(IDOK);
  answers.Answer("IDD_SQLCMD").Press(IDCANCEL);
  RunNow(Action(87));
  RunNow(Action(87));
  RunNow(Action(87));
  ASSERT_EQ(answers.Shown().size(), 3u);
  EXPECT_EQ(answers.Shown()[0].texts.at(100), "SELECT * FROM ");
  EXPECT_EQ(answers.Shown()[2].texts.at(100), "DELETE FROM people WHERE id = 2");
  // Just the confirmed DELETE ran, which leaves one of the two rows.
  EXPECT_EQ(TMariaDb::Shared().Sql("SELECT COUNT(*) FROM zavdb.people"), "1\n");
}

TEST_F(MySQLActions, AServerIsStartedAndStoppedWithTheMessagesOfWhatTheLibraryReports) {
  testsupport::TempDir dir;
  std::string log;
  // This server gets a data folder of its own, so stopping it does not touch the shared one.
  ASSERT_TRUE(mysqltest::InstallDataFolder(dir.Path(), log)) << log;
  platform::DialogAnswers answers;
  TActionStruct start = Action(85);
  start.File1 = mysqltest::ServerArguments(dir.Path(), mysqltest::FreePort());
  TActionStruct broken = Action(85);
  // The data folder named here does not exist, so the server cannot start.
  broken.File1 = mysqltest::ServerArguments(dir.Path() / "fehlt", mysqltest::FreePort());
  RunNow(start);
  RunNow(start);  // it runs already
  RunNow(Action(86));
  RunNow(broken);
  RunNow(Action(86));  // nothing of its own runs any more
  // Five runs give three messages: the second start and the broken one report 2410, the last stop
  // 2411. The first start and the first stop succeed silently.
  EXPECT_EQ(Texts(answers.Boxes.Shown()), (std::vector<std::string>{Text(2410), Text(2410), Text(2411)}));
  EXPECT_FALSE(fs::exists(dir.Path() / "pid"));
}

TEST_F(MySQLActions, WithoutTheLibraryBesideTheProgramTheKindsSayMySQLIsMissing) {
  testsupport::TempDir elsewhere;
  platform::SetProgramFileForTests(elsewhere.Path() / "zavrun32");
  // A library that is already loaded would go on working after the program path has changed, so it
  // is released first and has to be looked for again.
  MySQLLoader().Free();
  platform::DialogAnswers answers;
  for (int kind : {85, 86}) RunNow(Action(static_cast<std::int16_t>(kind)));
  RunNow(Command("SELECT 1"));
  RunNow(Open(Values("SELECT 1")));
  EXPECT_EQ(Texts(answers.Boxes.Shown()), std::vector<std::string>(4, Text(2412)));
  EXPECT_FALSE(MySQLLoader().IsLoaded());
  // The path is set back and the library loaded again, which also shows that the failed attempts
  // do not keep a later one from working.
  platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32");
  EXPECT_TRUE(MySQLLoader().Load());
  EXPECT_NE(MySQLLoader().MySQLDelRec, nullptr);
}

// The record functions the database uses on a kept connection: outside
// values travel as parameters and names are quoted, so neither changes
// the statement.
TEST_F(MySQLActions, RecordFunctionsBindValuesAndQuoteNames) {
  TMySQLLoader& sql = MySQLLoader();
  ASSERT_TRUE(sql.Load());
  const std::string port = std::to_string(TMariaDb::Shared().Port());
  std::uint32_t rows = 0;
  void* connection = nullptr;
  void* result = nullptr;
  ASSERT_TRUE(sql.MySQLSelectInfo(port.c_str(), "zavdb", "SELECT * FROM people", "127.0.0.1", mysqltest::kUser,
                                  mysqltest::kPassword, &rows, nullptr, 1, &connection, &result));
  EXPECT_EQ(rows, 2u);
  char* value = nullptr;
  // Row and column count from 0, so 1, 1 is the name in the second row. Row 2 is past the end and
  // gives false below.
  ASSERT_TRUE(sql.MySQLGetFieldValue(result, 1, 1, &value));
  EXPECT_STREQ(value, "Bernd");
  // The library allocated the text, so it goes back to the library to be released.
  sql.MySQLDeleteFieldValue(value);
  EXPECT_FALSE(sql.MySQLGetFieldValue(result, 2, 0, &value));

  char message[1024] = {};
  // Pasted into a statement, the quote would end the text and the rest would run as SQL. As a
  // bound value it is stored as it stands, which the final query checks.
  const char* hostile = "x'); DROP TABLE people; --";
  EXPECT_TRUE(sql.MySQLUpdateRec(connection, "zavdb", "people", "id", 1, "text", hostile, "name", 1, 1, message, 1024));
  EXPECT_TRUE(sql.MySQLUpdateRec(connection, "zavdb", "people", "id", 1, "date", "24.12.2025.00.00.00.0000", "born", 1,
                                 1, message, 1024));
  std::int32_t id = -1;
  EXPECT_TRUE(sql.MySQLNewRec(connection, "zavdb", "people", "id", "text", "Dora", "name", 1, 0, message, 1024, &id));
  EXPECT_EQ(id, 3);
  // The first call passed 1, 0 at this place and this one passes 0, 1, with id still holding 3.
  // Together they fill one row: the result has Dora and 13:14:15 under id 3. The parts of the time
  // need no leading zeros.
  EXPECT_TRUE(
      sql.MySQLNewRec(connection, "zavdb", "people", "id", "time", "0.0.0.13.14.15.0", "at", 0, 1, message, 1024, &id));
  EXPECT_TRUE(sql.MySQLDelRec(connection, "zavdb", "people", "id", 2, message, 1024));
  // Quoted as one name this is a column that does not exist, so the call fails and the message
  // repeats it whole. Unquoted backticks would end the name and turn the rest into a condition.
  EXPECT_FALSE(
      sql.MySQLUpdateRec(connection, "zavdb", "people", "id` = 1 OR `id", 1, "text", "y", "name", 1, 1, message, 1024));
  EXPECT_NE(std::string(message).find("id` = 1 OR `id"), std::string::npos) << message;
  sql.MySQLDeleteCon(connection);
  // Row 1 has the new name and date but its old time, row 2 is deleted and row 3 came from the two
  // calls for new records.
  EXPECT_EQ(TMariaDb::Shared().Sql("SELECT id, name, born, at FROM zavdb.people ORDER BY id"),
            std::string("1\t") + hostile + "\t2025-12-24\t09:10:11\n3\tDora\tNULL\t13:14:15\n");
}

// The program itself: the first page opens the database and runs a
// command, through the library beside it.
TEST(MySQLProgram, TheFirstPagesMySQLActionsRunInTheProgram) {
  // This test does not use the fixture, so it makes its own check for the server and builds its
  // own table.
  TMariaDb& server = TMariaDb::Shared();
  if (!server.Running() || !server.Reason().empty()) GTEST_SKIP() << "no MariaDB server: " << server.Reason();
  server.Sql("DROP TABLE IF EXISTS zavdb.visits; CREATE TABLE zavdb.visits (page INT);");
  testsupport::TempDir dir;
  testsupport::BookBuilder book;
  book.Page(1, [&](TBookWriter& w) {
    // The six preset entries matter here, as nobody could answer a dialog in the started program.
    TActionStruct open = Action(88);
    for (const std::string& v : std::vector<std::string>{"127.0.0.1", std::to_string(server.Port()), "zavdb",
                                                         mysqltest::kUser, mysqltest::kPassword, "SELECT 1"})
      open.Strings1.Add(v);
    TActionStruct command = Action(87, 100);
    command.Strings1.Add("INSERT INTO visits VALUES (1)");
    // The open takes the first slot because the command needs its connection.
    w.Objects().PageActions[0][0] = open;
    w.Objects().PageActions[0][1] = command;
  });
  ASSERT_TRUE(book.Write(dir.Win("buch.zrt")));
  // The paths stand in single quotes for the shell and so must not contain one. The timeout ends a
  // program that hangs, and its non-zero exit code then fails the check below, with the program's
  // error output as the message.
  const std::string command = "ZAV_SCREENSHOT='" + (dir.Path() / "bild.png").string() + "' timeout 60 '" +
                              ZAV_TEST_BIN_DIR + "/zavrun32' '" + (dir.Path() / "buch.zrt").string() +
                              "' >/dev/null 2>'" + (dir.Path() / "fehler.txt").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << dir.Read("fehler.txt");
  // Exactly one row shows that the command ran, and ran once.
  EXPECT_EQ(server.Sql("SELECT COUNT(*) FROM zavdb.visits"), "1\n");
}

}  // namespace
