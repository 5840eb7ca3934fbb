#pragma once
// The outside-database and MySQL kinds: import (83) and export (84) of the
// book's database, start (85) and stop (86) of a MySQL server, an SQL
// command (87), a MySQL database as the book's database (88) and an SQL
// command to a table view (92); and the MySQL texts they keep for the run.
//
// What these kinds need of the built-in database goes through
// TDatabaseActionServices, which the database subsystem installs; without
// it the import, export and table-view steps do nothing. The MySQL side
// (the server, the command, the query into an exchange file) is here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actions/action_interpreter.h"
#include "platform/window/dialog.h"

class TObjectElement;

class TDatabaseActionServices {
 public:
  virtual ~TDatabaseActionServices() = default;
  // Whether the page object is a database table view.
  virtual bool IsTableView(TObjectElement& object) = 0;
  // Reopens a table view's source with the command; false when it cannot.
  virtual bool OpenTableViewSource(TObjectElement& view, const std::string& command) = 0;
  // Fills the view with all entries of its source.
  virtual void ShowAllRecords(TObjectElement& view) = 0;
  // Opens the database the object manager's database record names.
  virtual bool OpenDatabaseOf(TBookStruct& book) = 0;
  // An import through the ODBC bridge: the definition, or none for its
  // wizard.
  virtual bool ImportDatabase(TBookStruct& book, const std::string* definition) = 0;
  virtual void ExportDatabase(TBookStruct& book, const std::string* definition, std::int32_t objectId) = 0;
  // Makes the book's database from the exchange file of a MySQL import.
  virtual bool ReadMySQLExchangeFile(TBookStruct& book, const std::string& path) = 0;
};

TDatabaseActionServices* DatabaseActionServices();
// Returns the services in use before.
TDatabaseActionServices* SetDatabaseActionServices(TDatabaseActionServices* services);

// The six MySQL open values, in the order of the dialog's edits.
struct TMySQLOpenValues {
  static constexpr std::size_t kCount = 6;
  enum { kComputer, kServer, kDatabase, kUser, kPassword, kQuery };
  std::array<std::string, kCount> Values;
};

// Kept for the program's run, never stored.
TMySQLOpenValues& MySQLOpenValues();
std::string& MySQLCommandText();
// The six values kind 88 confirmed last; none before its first run.
std::optional<std::vector<std::string>>& MySQLRememberedOpenEntries();
// Empties the run's MySQL texts (the password's bytes overwritten).
void ForgetMySQLTexts();

// The MySQL half of the book's database import: the command when given,
// else the query of the open values, into an exchange file that the
// database services read. Reports 2412, 2413 and 2417.
bool ImportMySQLDatabase(TBookStruct& book, const std::string* command);

// Dialog IDD_MYSQL_OPEN: edits 102, 100, 101, 103, 104 (hidden) and 105 for
// the six open values; the strings keep what a refused OK took over.
class TMySQLOpenOptionDlg : public TDialog {
 public:
  explicit TMySQLOpenOptionDlg(TWindow* parent);
  void TransferData(TTransferDirection direction) override;
  void CmOk() override;
  // A ".mySQLOpen" file: the six values; the password is saved empty.
  void CmLoad();
  void CmSave();

  DECLARE_RESPONSE_TABLE(TMySQLOpenOptionDlg);
};

// Dialog IDD_SQLCMD: the multi-line edit 100 for the remembered command.
class TMySQLCommandOptionDlg : public TDialog {
 public:
  explicit TMySQLCommandOptionDlg(TWindow* parent);
  void TransferData(TTransferDirection direction) override;
  void CmOk() override;
  // A ".mySQLCmd" file: the command.
  void CmLoad();
  void CmSave();

  DECLARE_RESPONSE_TABLE(TMySQLCommandOptionDlg);
};

TActionEnd RunDatabaseImport(TActionCall& call);
TActionEnd RunDatabaseExport(TActionCall& call);
TActionEnd RunMySQLStartServer(TActionCall& call);
TActionEnd RunMySQLStopServer(TActionCall& call);
TActionEnd RunMySQLCommand(TActionCall& call);
TActionEnd RunMySQLOpen(TActionCall& call);
TActionEnd RunTableViewCommand(TActionCall& call);
