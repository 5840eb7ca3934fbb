#include "actions/database_actions.h"

#include <stdlib.h>
#include <string.h>  // explicit_bzero
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "actions/mysql_loader.h"
#include "base/files.h"
#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/program_title.h"
#include "book/tree_database.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/window/user.h"
#include "platform/window/window_text.h"

namespace {

constexpr int kServerStartedString = 2410;
constexpr int kServerStoppedString = 2411;
constexpr int kNoMySQLString = 2412;
constexpr int kOpenFailedString = 2413;
constexpr int kInputRequiredString = 2416;
constexpr int kCommandFailedString = 2417;

constexpr int kServerTimeOutMs = 10000;
constexpr int kStartFlag = 1;

TDatabaseActionServices* Services = nullptr;

void ShowInfo(HWND owner, int stringId) {
  MessageBox(owner, platform::LoadResString(stringId), ProgramTitle, MB_OK | MB_ICONINFORMATION);
}

HWND PageWindowOf(TBookStruct& book) { return book.PageWindow ? book.PageWindow->GetHandle() : nullptr; }

TObjectElement* FindPageObject(TBookStruct& book, std::int32_t id) {
  TObjectManager* manager = book.ObjectManager();
  return manager ? manager->FindObject(id) : nullptr;
}

TObjectElement* FindTableView(TBookStruct& book, std::int32_t id) {
  TObjectElement* object = FindPageObject(book, id);
  return object && Services && Services->IsTableView(*object) ? object : nullptr;
}

void SelectFirstTopLevelEntry(TBookStruct& book) {
  if (book.TreeDatabase) book.SelectRecord(book.TreeDatabase->FirstTopLevelId(), true);
}

// The first file through the book's resolver with mode 3, nothing
// extracted.
std::string ResolveFirstFile(TActionCall& call) {
  std::string path = call.Action.File1;
  call.Book.ResolvePath(path, 3, false);
  return path;
}

bool ContainsDbd(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(".dbd") != std::string::npos;
}

// A new empty file for the exchange, in the temporary folder.
std::string NewExchangeFile() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "zavXXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

std::string WindowText(HWND window) {
  char buffer[8192] = {};
  ::GetWindowText(window, buffer, sizeof buffer);
  return buffer;
}

void WipeText(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

// The edits of IDD_MYSQL_OPEN in the order of the open values.
constexpr int kOpenEdits[TMySQLOpenValues::kCount] = {102, 100, 101, 103, 104, 105};
constexpr int kCommandEdit = 100;

constexpr TDialogItem kMySQLOpenItems[] = {
    {-1, "STATIC", "Computer:", 7, 9, 60, 8, SS_LEFT},
    {102, "EDIT", "", 70, 7, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {-1, "STATIC", "Server:", 7, 25, 60, 8, SS_LEFT},
    {100, "EDIT", "", 70, 23, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {-1, "STATIC", "Datenbank:", 7, 41, 60, 8, SS_LEFT},
    {101, "EDIT", "", 70, 39, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {-1, "STATIC", "Benutzer:", 7, 57, 60, 8, SS_LEFT},
    {103, "EDIT", "", 70, 55, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {-1, "STATIC", "Pa\xDF" "wort:", 7, 73, 60, 8, SS_LEFT},
    {104, "EDIT", "", 70, 71, 150, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {-1, "STATIC", "SQL-Abfrage:", 7, 89, 60, 8, SS_LEFT},
    {105, "EDIT", "", 70, 87, 150, 40,
     ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {IDOK, "BUTTON", "OK", 70, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbrechen", 126, 134, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr TDialogTemplate kMySQLOpenTemplate{
    "IDD_MYSQL_OPEN", "mySQL-Datenbank \xF6" "ffnen", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 228, 156,
    "MS Sans Serif", 8, kMySQLOpenItems};

constexpr TDialogItem kSqlCommandItems[] = {
    {kCommandEdit, "EDIT", "", 7, 7, 214, 80,
     ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {IDOK, "BUTTON", "OK", 114, 94, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbrechen", 170, 94, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr TDialogTemplate kSqlCommandTemplate{
    "IDD_SQLCMD", "SQL-Kommando", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 228, 115,
    "MS Sans Serif", 8, kSqlCommandItems};

}  // namespace

TDatabaseActionServices* DatabaseActionServices() { return Services; }

TDatabaseActionServices* SetDatabaseActionServices(TDatabaseActionServices* services) {
  TDatabaseActionServices* before = Services;
  Services = services;
  return before;
}

TMySQLOpenValues& MySQLOpenValues() {
  static TMySQLOpenValues values;
  return values;
}

std::string& MySQLCommandText() {
  static std::string command = "SELECT * FROM ";
  return command;
}

std::optional<std::vector<std::string>>& MySQLRememberedOpenEntries() {
  static std::optional<std::vector<std::string>> entries;
  return entries;
}

void ForgetMySQLTexts() {
  for (std::string& value : MySQLOpenValues().Values) WipeText(value);
  auto& remembered = MySQLRememberedOpenEntries();
  if (remembered)
    for (std::string& value : *remembered) WipeText(value);
  remembered.reset();
  MySQLCommandText() = "SELECT * FROM ";
}

bool ImportMySQLDatabase(TBookStruct& book, const std::string* command) {
  HWND owner = PageWindowOf(book);
  TMySQLLoader& sql = MySQLLoader();
  if (!sql.IsAvailable()) {
    ShowInfo(owner, kNoMySQLString);
    return false;
  }
  const std::string exchange = NewExchangeFile();
  bool ok = false;
  if (command) {
    ok = sql.MySQLExecCommand && sql.MySQLExecCommand(command->c_str(), exchange.c_str(), 0);
    if (!ok) ShowInfo(owner, kCommandFailedString);
  } else {
    const auto& v = MySQLOpenValues().Values;
    ok = sql.MySQLOpenDB &&
         sql.MySQLOpenDB(v[TMySQLOpenValues::kServer].c_str(), v[TMySQLOpenValues::kDatabase].c_str(),
                         v[TMySQLOpenValues::kQuery].c_str(), exchange.c_str(), v[TMySQLOpenValues::kComputer].c_str(),
                         v[TMySQLOpenValues::kUser].c_str(), v[TMySQLOpenValues::kPassword].c_str(), 0);
    if (!ok) ShowInfo(owner, kOpenFailedString);
  }
  // The command has run; the rows become the book's database where the
  // database services are there to take them.
  if (ok && Services) ok = Services->ReadMySQLExchangeFile(book, exchange);
  std::error_code ec;
  if (!exchange.empty()) std::filesystem::remove(exchange, ec);
  return ok;
}

TMySQLOpenOptionDlg::TMySQLOpenOptionDlg(TWindow* parent) : TDialog(parent, kMySQLOpenTemplate) {}

void TMySQLOpenOptionDlg::TransferData(TTransferDirection direction) {
  auto& values = MySQLOpenValues().Values;
  for (std::size_t i = 0; i < TMySQLOpenValues::kCount; ++i) {
    HWND edit = GetDlgItem(kOpenEdits[i]);
    if (direction == tdSetData)
      ::SetWindowText(edit, values[i].c_str());
    else if (direction == tdGetData) {
      WipeText(values[i]);
      values[i] = WindowText(edit);
    }
  }
}

void TMySQLOpenOptionDlg::CmOk() {
  // Server, database and query are needed.
  for (int id : {100, 101, 105}) {
    if (!WindowText(GetDlgItem(id)).empty()) continue;
    ShowInfo(GetHandle(), kInputRequiredString);
    ::SetFocus(GetDlgItem(id));
    return;
  }
  TDialog::CmOk();
}

TMySQLCommandOptionDlg::TMySQLCommandOptionDlg(TWindow* parent) : TDialog(parent, kSqlCommandTemplate) {}

void TMySQLCommandOptionDlg::TransferData(TTransferDirection direction) {
  HWND edit = GetDlgItem(kCommandEdit);
  if (direction == tdSetData)
    ::SetWindowText(edit, MySQLCommandText().c_str());
  else if (direction == tdGetData)
    MySQLCommandText() = WindowText(edit);
}

void TMySQLCommandOptionDlg::CmOk() {
  if (WindowText(GetDlgItem(kCommandEdit)).empty()) {
    ShowInfo(GetHandle(), kInputRequiredString);
    ::SetFocus(GetDlgItem(kCommandEdit));
    return;
  }
  TDialog::CmOk();
}

TActionEnd RunDatabaseImport(TActionCall& call) {
  TBookStruct& book = call.Book;
  const std::string path = ResolveFirstFile(call);
  if (TObjectElement* view = FindTableView(book, call.Action.TargetId)) {
    view->SetContent(path);
    return TActionEnd::Tail;
  }
  TObjectManager* manager = book.ObjectManager();
  if (!manager) return TActionEnd::Tail;
  manager->PageDatabase.Flags |= TdBaseInfo::kActive;
  const bool exists = !path.empty() && FileExists(path);
  if (exists && ContainsDbd(path)) {
    std::string name;
    GetFileNameWithExtension(path, name);
    manager->PageDatabase.Name = name;
    if (Services) Services->OpenDatabaseOf(book);
  } else if (Services) {
    Services->ImportDatabase(book, exists ? &path : nullptr);
  }
  SelectFirstTopLevelEntry(book);
  return TActionEnd::Tail;
}

TActionEnd RunDatabaseExport(TActionCall& call) {
  const std::string path = ResolveFirstFile(call);
  const bool exists = !path.empty() && FileExists(path);
  if (Services) Services->ExportDatabase(call.Book, exists ? &path : nullptr, call.Action.TargetId);
  return TActionEnd::Tail;
}

TActionEnd RunMySQLStartServer(TActionCall& call) {
  const std::string parameters = call.Action.File1;
  HWND owner = PageWindowOf(call.Book);
  TMySQLLoader& sql = MySQLLoader();
  if (!sql.IsAvailable()) {
    ShowInfo(owner, kNoMySQLString);
    return TActionEnd::Tail;
  }
  if (sql.MySQLStartServer && sql.MySQLStartServer(parameters.c_str(), kServerTimeOutMs, kStartFlag))
    ShowInfo(owner, kServerStartedString);
  return TActionEnd::Tail;
}

TActionEnd RunMySQLStopServer(TActionCall& call) {
  HWND owner = PageWindowOf(call.Book);
  TMySQLLoader& sql = MySQLLoader();
  if (!sql.IsAvailable()) {
    ShowInfo(owner, kNoMySQLString);
    return TActionEnd::Tail;
  }
  if (sql.MySQLShutDownServer && sql.MySQLShutDownServer(kServerTimeOutMs)) ShowInfo(owner, kServerStoppedString);
  return TActionEnd::Tail;
}

TActionEnd RunMySQLCommand(TActionCall& call) {
  TUSStrings& list = call.Action.Strings1;
  bool ask = false;
  if (list.Count() != 1) {
    list.Flush();
    list.Add(MySQLCommandText());
    ask = true;
  }
  MySQLCommandText() = list.GetAt(0);
  if (ask) {
    TMySQLCommandOptionDlg dialog(call.Book.PageWindow);
    if (dialog.Execute() != IDOK) return TActionEnd::Tail;
    list.Flush();
    list.Add(MySQLCommandText());
  }
  const std::string command = list.GetAt(0);
  if (ImportMySQLDatabase(call.Book, &command)) SelectFirstTopLevelEntry(call.Book);
  return TActionEnd::Tail;
}

TActionEnd RunMySQLOpen(TActionCall& call) {
  auto& remembered = MySQLRememberedOpenEntries();
  if (!remembered) remembered.emplace();
  TUSStrings& list = call.Action.Strings1;
  auto& values = MySQLOpenValues().Values;
  bool ask = false;
  if (list.Count() != static_cast<int>(TMySQLOpenValues::kCount)) {
    list.Flush();
    const bool full = remembered->size() == TMySQLOpenValues::kCount;
    for (std::size_t i = 0; i < TMySQLOpenValues::kCount; ++i) list.Add(full ? (*remembered)[i] : std::string());
    ask = true;
  }
  auto copyEntries = [&] {
    for (std::size_t i = 0; i < TMySQLOpenValues::kCount; ++i) {
      WipeText(values[i]);
      values[i] = list.GetAt(static_cast<int>(i));
    }
  };
  copyEntries();
  if (ask) {
    TMySQLOpenOptionDlg dialog(call.Book.PageWindow);
    if (dialog.Execute() != IDOK) return TActionEnd::Tail;
    list.Flush();
    for (const std::string& value : values) list.Add(value);
    remembered->assign(values.begin(), values.end());
  }
  copyEntries();
  if (ImportMySQLDatabase(call.Book, nullptr)) SelectFirstTopLevelEntry(call.Book);
  return TActionEnd::Tail;
}

TActionEnd RunTableViewCommand(TActionCall& call) {
  TObjectElement* view = FindTableView(call.Book, call.Action.TargetId);
  if (!view || call.Action.Strings1.Count() != 1) return TActionEnd::Tail;
  if (Services->OpenTableViewSource(*view, call.Action.Strings1.GetAt(0))) Services->ShowAllRecords(*view);
  return TActionEnd::Tail;
}
