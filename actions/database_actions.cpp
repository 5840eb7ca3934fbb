#include "actions/database_actions.h"

#include <stdlib.h>
#include <string.h>  // explicit_bzero
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "actions/mysql_loader.h"
#include "base/common_dialogs.h"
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

constexpr int kLoadButton = 106;
constexpr int kSaveButton = 107;
constexpr int kOpenFilterString = 2418;
constexpr int kCommandFilterString = 2419;

constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kLinesStyle = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

constexpr TDialogItem kMySQLOpenItems[] = {
    {-1, "STATIC", "Name des Rechners (optional, z.B. localhost):", 7, 6, 220, 8, SS_LEFT},
    {102, "EDIT", "", 7, 15, 220, 12, kEditStyle},
    {-1, "STATIC", "Name des Datenbankservers (notwendig):", 7, 31, 220, 8, SS_LEFT},
    {100, "EDIT", "", 7, 40, 220, 12, kEditStyle},
    {-1, "STATIC", "Name der Datenbank (notwendig):", 7, 56, 220, 8, SS_LEFT},
    {101, "EDIT", "", 7, 65, 220, 12, kEditStyle},
    {-1, "STATIC", "Benutzername (optional):", 7, 81, 220, 8, SS_LEFT},
    {103, "EDIT", "", 7, 90, 220, 12, kEditStyle},
    {-1, "STATIC", "Passwort (optional):", 7, 106, 220, 8, SS_LEFT},
    {104, "EDIT", "", 7, 115, 220, 12, ES_PASSWORD | kEditStyle},
    {-1, "STATIC", "SQL-Abfrage (notwendig, z.B: SELECT * FROM test.user):", 7, 131, 220, 8, SS_LEFT},
    {105, "EDIT", "", 7, 140, 220, 40, kLinesStyle},
    {kLoadButton, "BUTTON", "Laden...", 7, 187, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {kSaveButton, "BUTTON", "Speichern...", 61, 187, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {IDOK, "BUTTON", "OK", 123, 187, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbruch", 177, 187, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr TDialogTemplate kMySQLOpenTemplate{"IDD_MYSQL_OPEN", "mySQL-Datenbank \xF6" "ffnen",
                                             DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 234, 208,
                                             "MS Sans Serif", 8, kMySQLOpenItems};

constexpr TDialogItem kSqlCommandItems[] = {
    {kCommandEdit, "EDIT", "SELECT * FROM ", 7, 7, 220, 80, kLinesStyle},
    {kLoadButton, "BUTTON", "Laden...", 7, 94, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {kSaveButton, "BUTTON", "Speichern...", 61, 94, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {IDOK, "BUTTON", "OK", 123, 94, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbruch", 177, 94, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr TDialogTemplate kSqlCommandTemplate{
    "IDD_SQLCMD", "Bitte geben Sie ein SQL-Kommando ein:", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20,
    234, 115, "MS Sans Serif", 8, kSqlCommandItems};

// The dialogs' files: stored strings (16-bit length, the bytes) one after
// the other. A string the file does not hold whole reads as empty.
std::vector<std::string> ReadStoredTexts(const std::string& path, std::size_t count) {
  std::ifstream in(platform::ToLinuxPath(path), std::ios::binary);
  std::vector<std::string> texts(count);
  for (std::string& text : texts) {
    unsigned char length[2] = {};
    if (!in.read(reinterpret_cast<char*>(length), 2)) break;
    std::string bytes(static_cast<std::size_t>(length[0] | (length[1] << 8)), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) break;
    text = std::move(bytes);
  }
  return texts;
}

void WriteStoredTexts(const std::string& path, const std::vector<std::string>& texts) {
  std::ofstream out(platform::ToLinuxPath(path), std::ios::binary | std::ios::trunc);
  for (const std::string& text : texts) {
    const std::size_t n = std::min<std::size_t>(text.size(), 65535);
    const char length[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
    out.write(length, 2);
    out.write(text.data(), static_cast<std::streamsize>(n));
  }
}

// The file dialog of the two dialogs, starting in the book's folder.
bool AskFileName(TWindow* parent, bool open, int filterString, const char* extension, std::string& path) {
  std::string folder;
  if (CurrentBook) GetFileDirectory(CurrentBook->BookPath, folder);
  char name[MAX_PATH] = {};
  const std::string filter = platform::LoadResString(filterString);
  const DWORD flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT);
  if (!RunFileDialog(parent, name, open, filter.c_str(), extension, flags, nullptr,
                     folder.empty() ? nullptr : folder.c_str()))
    return false;
  path = name;
  return true;
}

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

DEFINE_RESPONSE_TABLE(TMySQLOpenOptionDlg, TDialog, EV_COMMAND(106, CmLoad), EV_COMMAND(107, CmSave));

TMySQLOpenOptionDlg::TMySQLOpenOptionDlg(TWindow* parent) : TDialog(parent, kMySQLOpenTemplate) {}

void TMySQLOpenOptionDlg::CmLoad() {
  std::string path;
  if (!AskFileName(this, true, kOpenFilterString, "mySQLOpen", path)) return;
  const std::vector<std::string> texts = ReadStoredTexts(path, TMySQLOpenValues::kCount);
  auto& values = MySQLOpenValues().Values;
  for (std::size_t i = 0; i < TMySQLOpenValues::kCount; ++i) {
    WipeText(values[i]);
    values[i] = texts[i];
  }
  TransferData(tdSetData);
}

void TMySQLOpenOptionDlg::CmSave() {
  std::string path;
  if (!AskFileName(this, false, kOpenFilterString, "mySQLOpen", path)) return;
  TransferData(tdGetData);
  std::vector<std::string> texts(MySQLOpenValues().Values.begin(), MySQLOpenValues().Values.end());
  // The password is never written.
  WipeText(texts[TMySQLOpenValues::kPassword]);
  WriteStoredTexts(path, texts);
}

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
  TransferData(tdGetData);
  // Server, database and query are needed.
  for (int id : {100, 101, 105}) {
    if (!WindowText(GetDlgItem(id)).empty()) continue;
    ShowInfo(GetHandle(), kInputRequiredString);
    ::SetFocus(GetDlgItem(id));
    return;
  }
  TDialog::CmOk();
}

DEFINE_RESPONSE_TABLE(TMySQLCommandOptionDlg, TDialog, EV_COMMAND(106, CmLoad), EV_COMMAND(107, CmSave));

TMySQLCommandOptionDlg::TMySQLCommandOptionDlg(TWindow* parent) : TDialog(parent, kSqlCommandTemplate) {}

void TMySQLCommandOptionDlg::CmLoad() {
  std::string path;
  if (!AskFileName(this, true, kCommandFilterString, "mySQLCmd", path)) return;
  MySQLCommandText() = ReadStoredTexts(path, 1)[0];
  TransferData(tdSetData);
}

void TMySQLCommandOptionDlg::CmSave() {
  std::string path;
  if (!AskFileName(this, false, kCommandFilterString, "mySQLCmd", path)) return;
  TransferData(tdGetData);
  WriteStoredTexts(path, {MySQLCommandText()});
}

void TMySQLCommandOptionDlg::TransferData(TTransferDirection direction) {
  HWND edit = GetDlgItem(kCommandEdit);
  if (direction == tdSetData)
    ::SetWindowText(edit, MySQLCommandText().c_str());
  else if (direction == tdGetData)
    MySQLCommandText() = WindowText(edit);
}

void TMySQLCommandOptionDlg::CmOk() {
  TransferData(tdGetData);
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
