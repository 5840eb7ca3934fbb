/*
 * Offers a C interface to a MySQL or MariaDB server: it starts and stops a server process, runs
 * statements and edits single fields. Results are copied into a TSession, which is either written
 * to an exchange file or handed to the caller as a handle for reading values and changing records.
 * A successful login is remembered in LastValues, and later commands and the shutdown reuse it.
 * Lock guards that login and the server process; the calls that work on a handle don't take it. A
 * handle from MySQLSelectInfo stays valid until MySQLDeleteCon.
 */
#include "actions/sqlaide/sqlaide.h"

#include <errmsg.h>
#include <mysql.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn, so the server inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Server holds a port number or, when it starts with a slash, a socket path; Connect tells them
// apart.
struct TConnectValues {
  std::string Host;
  std::string Server;
  std::string Database;
  std::string User;
  std::string Password;  // memory only

  void Wipe() {
    // A plain memset may be optimized away when the memory isn't read again, and clear() alone
    // leaves the characters in the buffer.
    if (!Password.empty()) explicit_bzero(Password.data(), Password.size());
    Password.clear();
  }
};

// Type is an ODBC code from OdbcType. Precision is the number of decimals, or 2 where none apply.
struct TColumn {
  std::string Name;
  std::int16_t Type = 0;
  std::uint16_t Precision = 0;
};

using TRow = std::vector<std::optional<std::string>>;

// A connection value and a result value at once.
struct TSession {
  // Null when the caller didn't ask to keep the connection. The rows can still be read then, but
  // edits answer "no connection".
  MYSQL* Connection = nullptr;
  std::vector<TColumn> Columns;
  // Each row has one cell per column, and an empty optional is SQL NULL, as distinct from an empty
  // text.
  std::vector<TRow> Rows;
  // The id of the row MySQLNewRec inserted last, or -1 before the first insert.
  std::int64_t LastNewId = -1;
};

// Describes the server this library started itself. Pid is -1 when there is none; DataDir outlives
// the process.
struct TServerProcess {
  pid_t Pid = -1;
  std::string DataDir;
};

// Not recursive. The exported functions take it, while Remember and ServerRunning expect it to be
// held already.
std::mutex Lock;
std::optional<TConnectValues> LastValues;
TServerProcess Server;

const char* OrEmpty(const char* text) { return text ? text : ""; }

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The host, port and socket of a connection.
MYSQL* Connect(const TConnectValues& values, std::string* error = nullptr) {
  MYSQL* mysql = mysql_init(nullptr);
  if (!mysql) return nullptr;
  unsigned int timeout = 5;
  mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  // Text travels in one byte per character, the form in which it reaches the exchange file and the
  // callbacks.
  mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "latin1");
  unsigned int port = 0;
  const char* socket = nullptr;
  // Up to five digits are taken as a port, which also keeps std::stoul in range. "3307" is a port
  // and "/run/mysqld/mysqld.sock" a socket; otherwise port 0 and a null socket leave the choice to
  // the client library.
  if (IsNumber(values.Server) && values.Server.size() < 6) port = static_cast<unsigned int>(std::stoul(values.Server));
  if (!values.Server.empty() && values.Server[0] == '/') socket = values.Server.c_str();
  std::string host = values.Host;
  // A port asks for TCP; "localhost" would take the socket instead.
  if (port && (host.empty() || host == "localhost")) host = "127.0.0.1";
  // Empty host, user and database go in as null, which makes the client library use its defaults.
  if (!mysql_real_connect(mysql, host.empty() ? nullptr : host.c_str(),
                          values.User.empty() ? nullptr : values.User.c_str(), values.Password.c_str(),
                          values.Database.empty() ? nullptr : values.Database.c_str(), port, socket, 0)) {
    // The message belongs to the handle, so it is copied before the handle is closed.
    if (error) *error = mysql_error(mysql);
    mysql_close(mysql);
    return nullptr;
  }
  return mysql;
}

// Wipes the old password before it is overwritten. Don't pass LastValues itself: its password
// would be gone before the copy.
void Remember(const TConnectValues& values) {
  if (LastValues) LastValues->Wipe();
  LastValues = values;
}

// The braces fill the fields in declared order, Host before Server, although the server comes
// first among the parameters. Null texts become empty.
TConnectValues MakeValues(const char* server, const char* host, const char* database, const char* user,
                          const char* password) {
  return {OrEmpty(host), OrEmpty(server), OrEmpty(database), OrEmpty(user), OrEmpty(password)};
}

// MySQL reports character set 63 for binary data; that is what separates BLOB from TEXT, which
// share their field types.
bool IsBinary(const MYSQL_FIELD& field) { return field.charsetnr == 63; }

// The ODBC SQL type code of a result column.
std::int16_t OdbcType(const MYSQL_FIELD& field) {
  // ExchangeValue and Precision test these codes, for instance 9 to 11 for dates and times and -2
  // to -4 for binary data, so a code changed here must be changed there as well.
  switch (field.type) {
    case MYSQL_TYPE_BIT:
      return -7;
    case MYSQL_TYPE_TINY:
      return -6;
    case MYSQL_TYPE_LONGLONG:
      return -5;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
      return 5;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
      return 4;
    case MYSQL_TYPE_FLOAT:
      return 7;
    case MYSQL_TYPE_DOUBLE:
      return 8;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return 3;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return 9;
    case MYSQL_TYPE_TIME:
      return 10;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return 11;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      return IsBinary(field) ? -4 : -1;
    case MYSQL_TYPE_STRING:
      return IsBinary(field) ? -2 : 1;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
      return IsBinary(field) ? -3 : 12;
    default:
      return 12;
  }
}

// DECIMAL(10,4) gives 4. A FLOAT or DOUBLE without a fixed scale reports 31 or more decimals and
// gets 2, as do the types without decimals.
std::uint16_t Precision(const MYSQL_FIELD& field, std::int16_t type) {
  const bool withDecimals = type == 2 || type == 3 || type == 6 || type == 7 || type == 8;
  if (withDecimals && field.decimals < 31) return static_cast<std::uint16_t>(field.decimals);
  return 2;
}

// The server writes "YYYY-MM-DD", "HH:MM:SS" and "YYYY-MM-DD HH:MM:SS"; the
// database keeps day, month, year, hour, minute, second, fraction.
std::string DateTimeText(const std::string& value, std::int16_t type) {
  // Keeps empty parts, and the loop runs one past the end so that the last part is stored too. The
  // callers check for exactly three parts.
  auto cut = [](const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == separator) {
        parts.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    return parts;
  };
  const std::size_t blank = value.find(' ');
  // A time (10) has no date part and a date (9) no time part; the missing half keeps its zero text
  // below.
  const std::string datePart = type == 10 ? std::string() : value.substr(0, blank);
  std::string timePart = type == 10 ? value : (blank == std::string::npos ? std::string() : value.substr(blank + 1));
  const std::size_t dot = timePart.find('.');
  // Drops the fraction of a second, as the result ends in a fixed ".0000".
  if (dot != std::string::npos) timePart.resize(dot);
  std::string date = "00.00.0000";
  if (type != 10) {
    const auto d = cut(datePart, '-');
    // A text that doesn't split into three parts, an empty one included, is returned unchanged.
    if (d.size() != 3) return value;
    date = d[2] + "." + d[1] + "." + d[0];
  }
  std::string time = "00.00.00";
  if (type != 9) {
    const auto t = cut(timePart, ':');
    if (t.size() != 3) return value;
    time = t[0] + "." + t[1] + "." + t[2];
  }
  // "2024-03-05 14:07:09.25" becomes "05.03.2024.14.07.09.0000", and the plain date "2024-03-05"
  // becomes "05.03.2024.00.00.00.0000".
  return date + "." + time + ".0000";
}

// Cuts at the first NUL byte before stripping white space at both ends, so padding behind a NUL is
// dropped as well.
std::string Trimmed(const char* value, unsigned long length) {
  std::string text(value, length);
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  const char* blanks = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Runs a statement and takes its rows, if it has any.
bool RunStatement(MYSQL* mysql, const std::string& statement, TSession& session) {
  // Columns and rows are appended, so the session must be a fresh one; otherwise two results would
  // mix.
  if (mysql_real_query(mysql, statement.data(), statement.size()) != 0) return false;
  MYSQL_RES* result = mysql_store_result(mysql);
  // No result is normal for a statement such as UPDATE, whose field count is 0. A count above 0
  // means the rows could not be fetched.
  if (!result) return mysql_field_count(mysql) == 0;
  const unsigned int count = mysql_num_fields(result);
  MYSQL_FIELD* fields = mysql_fetch_fields(result);
  for (unsigned int i = 0; i < count; ++i) {
    TColumn column;
    column.Name = fields[i].name ? fields[i].name : "";
    column.Type = OdbcType(fields[i]);
    column.Precision = Precision(fields[i], column.Type);
    session.Columns.push_back(std::move(column));
  }
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    unsigned long* lengths = mysql_fetch_lengths(result);
    // Cells stay empty optionals for NULL. The lengths are needed because a value may contain NUL
    // bytes. The width equals the column count, and WriteExchangeFile and MySQLGetFieldValue index
    // by it.
    TRow values(count);
    for (unsigned int i = 0; i < count; ++i)
      if (row[i]) values[i] = std::string(row[i], lengths[i]);
    session.Rows.push_back(std::move(values));
  }
  mysql_free_result(result);
  // Further result sets of a multi-statement text are dropped.
  while (mysql_next_result(mysql) == 0)
    if (MYSQL_RES* more = mysql_store_result(mysql)) mysql_free_result(more);
  return true;
}

// Writes the low byte first on any machine: 0x1234 goes out as 34 12.
void PutU16(std::ofstream& out, std::uint16_t value) {
  const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  out.write(bytes, 2);
}

void PutU32(std::ofstream& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 32-bit length and then the bytes without a terminator, so "ab" takes six bytes.
void PutLongString(std::ofstream& out, const std::string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// NULL and binary values both become an empty text. Trimming comes before the date conversion,
// because DateTimeText splits at the first blank.
std::string ExchangeValue(const std::optional<std::string>& value, const TColumn& column) {
  if (!value || column.Type == -2 || column.Type == -3 || column.Type == -4) return {};
  std::string text = Trimmed(value->data(), value->size());
  if (column.Type == 9 || column.Type == 10 || column.Type == 11) text = DateTimeText(text, column.Type);
  return text;
}

// Writes the counts and header, then the columns, then the values row by row. Nothing in the file
// marks where a field begins, so a reader depends on this order and these widths.
bool WriteExchangeFile(const char* path, const TSession& session, const std::string& database) {
  if (!path || !*path) return false;
  std::error_code ec;
  const fs::path file(path);
  // An error here is not looked at: if the folder is missing, opening the file fails just after.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // Without rows the columns keep their names, but type and precision are written as 0.
  const bool rows = !session.Rows.empty();
  PutU32(out, static_cast<std::uint32_t>(session.Rows.size()));
  PutU32(out, 0);  // no connection stays open
  PutU16(out, 1);
  PutLongString(out, database);
  PutLongString(out, "");
  PutLongString(out, "");
  PutU16(out, static_cast<std::uint16_t>(session.Columns.size()));
  PutU16(out, 0);
  PutLongString(out, "");
  PutU16(out, 0);
  for (const TColumn& column : session.Columns) {
    PutLongString(out, column.Name);
    PutU16(out, rows ? static_cast<std::uint16_t>(column.Type) : 0);
    PutU16(out, rows ? column.Precision : 0);
  }
  for (const TRow& row : session.Rows)
    for (std::size_t i = 0; i < session.Columns.size(); ++i)
      PutLongString(out, ExchangeValue(row[i], session.Columns[i]));
  // Closing flushes the buffer, so the test after it also catches a write that fails this late.
  out.close();
  return static_cast<bool>(out);
}

// Blanks separate words except inside double quotes, which are removed: --datadir="/my data"
// --port=3307 gives two words, the first being --datadir=/my data. The flag any lets a bare ""
// count as an empty word.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t' || c == '\r' || c == '\n') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// Looks in fixed folders, not in PATH. The folder comes first, then the name, so a mysqld in
// /usr/sbin wins over a mariadbd in /usr/bin. Empty when neither is found.
std::string ServerProgram() {
  for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/", "/usr/local/bin/"})
    for (const char* name : {"mariadbd", "mysqld"}) {
      const std::string path = std::string(folder) + name;
      if (access(path.c_str(), X_OK) == 0) return path;
    }
  return {};
}

// The last occurrence wins. The value must be joined with "=", so "--port 3307" as two words is
// not found.
std::string OptionValue(const std::vector<std::string>& arguments, const std::string& option) {
  const std::string prefix = "--" + option + "=";
  std::string value;
  for (const std::string& argument : arguments)
    if (argument.compare(0, prefix.size(), prefix) == 0) value = argument.substr(prefix.size());
  return value;
}

bool ServerRunning() {
  if (Server.Pid <= 0) return false;
  int status = 0;
  // Zero means the child still runs. Otherwise this call has collected an ended child, and its
  // number is forgotten because the system may give it to another process.
  if (waitpid(Server.Pid, &status, WNOHANG) == 0) return true;
  Server.Pid = -1;
  return false;
}

// The server answers, even when it refuses the login.
bool ServerAnswers(const TConnectValues& values) {
  MYSQL* mysql = mysql_init(nullptr);
  if (!mysql) return false;
  unsigned int timeout = 1;
  mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  TConnectValues probe = values;
  // The probe asks for no database, so a missing one can't be the reason it fails.
  probe.Database.clear();
  unsigned int port = IsNumber(probe.Server) && probe.Server.size() < 6 ? std::stoul(probe.Server) : 0;
  const char* socket = !probe.Server.empty() && probe.Server[0] == '/' ? probe.Server.c_str() : nullptr;
  const bool connected =
      mysql_real_connect(mysql, port ? "127.0.0.1" : nullptr, probe.User.empty() ? nullptr : probe.User.c_str(),
                         probe.Password.c_str(), nullptr, port, socket, 0) != nullptr;
  // Read before mysql_close, which frees the handle.
  const unsigned int error = mysql_errno(mysql);
  mysql_close(mysql);
  // The errors listed mean that nobody answered. Another one, such as a refused password, came
  // from a server that is up.
  return connected || (error != CR_CONNECTION_ERROR && error != CR_CONN_HOST_ERROR && error != 0 &&
                       error != CR_SERVER_LOST && error != CR_SERVER_GONE_ERROR);
}

void CopyMessage(char* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return;
  // Cuts the text to fit and terminates it: size 4 leaves "abc" of "abcdef". The "%s" keeps
  // percent signs in a server message from acting as formats.
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
}

// Names can't be bound as parameters, so they are quoted, with inner backticks doubled: a`b
// becomes `a``b`.
std::string QuoteName(const char* name) {
  std::string quoted = "`";
  for (const char* p = OrEmpty(name); *p; ++p) {
    if (*p == '`') quoted += '`';
    quoted += *p;
  }
  return quoted + "`";
}

// Without a database the bare table name refers to the one the connection has selected.
std::string TableName(const char* database, const char* table) {
  return database && *database ? QuoteName(database) + "." + QuoteName(table) : QuoteName(table);
}

// A value of the database's date-time text in the server's form.
std::string ServerValue(const char* type, const char* value) {
  const std::string kind = OrEmpty(type);
  if (kind != "date" && kind != "datetime" && kind != "time") return OrEmpty(value);
  // Parts not given stay 0, so "05.03.2024" as "datetime" becomes "2024-03-05 00:00:00".
  int part[7] = {};
  // Reads the form DateTimeText writes, day first. Fewer than three numbers means another form:
  // "2024-03-05" stops at the first dash and is passed on as it is.
  if (std::sscanf(OrEmpty(value), "%d.%d.%d.%d.%d.%d.%d", &part[0], &part[1], &part[2], &part[3], &part[4], &part[5],
                  &part[6]) < 3)
    return OrEmpty(value);
  char text[64];
  if (kind == "date")
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", part[2], part[1], part[0]);
  else if (kind == "time")
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", part[3], part[4], part[5]);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", part[2], part[1], part[0], part[3], part[4],
                  part[5]);
  return text;
}

// A statement with text parameters bound, never spliced in.
bool RunBound(MYSQL* mysql, const std::string& statement, const std::vector<std::string>& texts,
              const std::vector<std::int64_t>& numbers, std::string& error, my_ulonglong* affected = nullptr) {
  // Texts are bound before numbers, so the question marks in the statement must come in that
  // order.
  MYSQL_STMT* stmt = mysql_stmt_init(mysql);
  if (!stmt) {
    error = mysql_error(mysql);
    return false;
  }
  bool ok = mysql_stmt_prepare(stmt, statement.data(), statement.size()) == 0;
  // The binds hold pointers into texts, lengths and values. All three have their final size here
  // and must neither grow nor go away before the statement has run.
  std::vector<MYSQL_BIND> binds(texts.size() + numbers.size());
  std::vector<unsigned long> lengths(texts.size());
  std::vector<long long> values(numbers.begin(), numbers.end());
  if (ok) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < texts.size(); ++i, ++at) {
      MYSQL_BIND& bind = binds[at];
      memset(&bind, 0, sizeof bind);
      bind.buffer_type = MYSQL_TYPE_STRING;
      bind.buffer = const_cast<char*>(texts[i].data());
      lengths[i] = static_cast<unsigned long>(texts[i].size());
      bind.buffer_length = lengths[i];
      bind.length = &lengths[i];
    }
    for (std::size_t i = 0; i < values.size(); ++i, ++at) {
      MYSQL_BIND& bind = binds[at];
      memset(&bind, 0, sizeof bind);
      bind.buffer_type = MYSQL_TYPE_LONGLONG;
      bind.buffer = &values[i];
    }
    // A statement without parameters, such as the INSERT of an empty row, skips the binding.
    ok = (binds.empty() || mysql_stmt_bind_param(stmt, binds.data()) == 0) && mysql_stmt_execute(stmt) == 0;
  }
  // The message belongs to the statement, so it is fetched before mysql_stmt_close.
  if (!ok) error = mysql_stmt_error(stmt);
  if (ok && affected) *affected = mysql_stmt_affected_rows(stmt);
  mysql_stmt_close(stmt);
  return ok;
}

TSession* SessionOf(void* handle) { return static_cast<TSession*>(handle); }

}  // namespace

extern "C" {

// Says whether a server program is installed, not whether one is running.
int CheckMySQLAvail(void) { return ServerProgram().empty() ? 0 : 1; }

int MySQLStartServer(const char* parameters, int timeoutMs, int /*flag*/) {
  std::lock_guard<std::mutex> guard(Lock);
  const std::vector<std::string> arguments = SplitArguments(OrEmpty(parameters));
  TConnectValues values;
  // The port goes before the socket, and a default socket path serves when the parameters name
  // neither. This must match where the started server listens, as the probes go there.
  values.Server = OptionValue(arguments, "port");
  if (values.Server.empty()) values.Server = OptionValue(arguments, "socket");
  if (values.Server.empty()) values.Server = "/run/mysqld/mysqld.sock";
  if (LastValues) {
    values.User = LastValues->User;
    values.Password = LastValues->Password;
  }
  // A server started earlier is probed once, without waiting and without applying the new
  // parameters.
  if (ServerRunning()) return ServerAnswers(values) ? 1 : 0;
  const std::string program = ServerProgram();
  if (program.empty()) return 0;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change until the spawn is done.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  Server.Pid = pid;
  Server.DataDir = OptionValue(arguments, "datadir");
  // A timeout of zero or less means five seconds. Lock stays held during the wait, so other calls
  // that need it wait too.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 5000);
  while (std::chrono::steady_clock::now() < end) {
    // A server that exits early, for example over a bad option, ends the wait at once.
    if (!ServerRunning()) return 0;
    if (ServerAnswers(values)) {
      // An earlier login is kept, since these values have no user of their own.
      if (!LastValues) Remember(values);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // On a timeout the process is left running and its Pid kept, so a later call can probe it again.
  return 0;
}

int MySQLShutDownServer(int timeoutMs) {
  std::lock_guard<std::mutex> guard(Lock);
  if (ServerRunning()) {
    // SIGTERM asks the server to shut down in order. ServerRunning then collects it; if it
    // outlasts the wait, the answer is 0 and a later call can signal it again.
    kill(Server.Pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 5000);
    while (std::chrono::steady_clock::now() < end) {
      if (!ServerRunning()) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  // A server this library did not start stops when the last login may.
  if (!LastValues) return 0;
  MYSQL* mysql = Connect(*LastValues);
  if (!mysql) return 0;
  const bool ok = mysql_query(mysql, "SHUTDOWN") == 0;
  mysql_close(mysql);
  return ok ? 1 : 0;
}

int MySQLStartInstall(void) { return 0; }

int MySQLGetDataDir(char* buffer) {
  if (!buffer) return 0;
  std::lock_guard<std::mutex> guard(Lock);
  std::string folder = Server.DataDir;
  if (folder.empty()) folder = "/var/lib/mysql";
  // The interface passes no size: the caller's buffer must hold 260 bytes, and a longer path is
  // cut.
  CopyMessage(buffer, 260, folder);
  return 1;
}

int MySQLOpenDB(const char* server, const char* database, const char* query, const char* exchangeFile, const char* host,
                const char* user, const char* password, int /*flag*/) {
  std::lock_guard<std::mutex> guard(Lock);
  const TConnectValues values = MakeValues(server, host, database, user, password);
  MYSQL* mysql = Connect(values);
  if (!mysql) return 0;
  // Remembered before the statement runs, so a failing query still leaves a login for
  // MySQLExecCommand.
  Remember(values);
  TSession session;
  // The file is written after the statement has succeeded, so a failed one leaves an existing
  // exchange file as it was.
  const bool ok =
      RunStatement(mysql, OrEmpty(query), session) && WriteExchangeFile(exchangeFile, session, values.Database);
  mysql_close(mysql);
  return ok ? 1 : 0;
}

// Needs an earlier login. Each call opens its own connection, so temporary tables, session
// variables and open transactions don't carry over to the next.
int MySQLExecCommand(const char* command, const char* exchangeFile, int /*flag*/) {
  std::lock_guard<std::mutex> guard(Lock);
  if (!LastValues || !command || !*command) return 0;
  MYSQL* mysql = Connect(*LastValues);
  if (!mysql) return 0;
  TSession session;
  const bool ok =
      RunStatement(mysql, command, session) && WriteExchangeFile(exchangeFile, session, LastValues->Database);
  mysql_close(mysql);
  return ok ? 1 : 0;
}

int MySQLListTable(const char* server, const char* host, const char* database, const char* user, const char* password,
                   TMySQLTableCallback callback) {
  std::lock_guard<std::mutex> guard(Lock);
  const TConnectValues values = MakeValues(server, host, database, user, password);
  MYSQL* mysql = Connect(values);
  if (!mysql) return 0;
  Remember(values);
  TSession session;
  const bool ok = RunStatement(mysql, "SHOW TABLES", session);
  mysql_close(mysql);
  // The rows are copies, so the connection can be closed already. The callback runs with Lock held
  // and must not call a function here that takes it; the name it gets belongs to the session and
  // ends with this call.
  if (ok && callback)
    for (const TRow& row : session.Rows)
      if (!row.empty() && row[0]) callback(row[0]->c_str());
  return ok ? 1 : 0;
}

int MySQLSelectInfo(const char* server, const char* database, const char* statement, const char* host, const char* user,
                    const char* password, uint32_t* rowCount, TMySQLColumnCallback callback, int keepConnection,
                    void** connection, void** result) {
  std::lock_guard<std::mutex> guard(Lock);
  const TConnectValues values = MakeValues(server, host, database, user, password);
  MYSQL* mysql = Connect(values);
  if (!mysql) return 0;
  Remember(values);
  // Owned by this function until the handles are given out, hence the delete on failure.
  auto* session = new TSession;
  if (!RunStatement(mysql, OrEmpty(statement), *session)) {
    mysql_close(mysql);
    delete session;
    return 0;
  }
  if (keepConnection)
    session->Connection = mysql;
  else
    mysql_close(mysql);
  if (rowCount) *rowCount = static_cast<uint32_t>(session->Rows.size());
  if (callback)
    for (const TColumn& column : session->Columns) callback(column.Name.c_str(), column.Type);
  // Both handles are the same session, so it must be released once, through MySQLDeleteCon, and
  // not once per handle.
  if (connection) *connection = session;
  if (result) *result = session;
  return 1;
}

int MySQLGetFieldValue(void* result, uint32_t row, uint32_t column, char** value) {
  TSession* session = SessionOf(result);
  // Row and column count from zero.
  if (!session || !value || row >= session->Rows.size() || column >= session->Columns.size()) return 0;
  const std::optional<std::string>& text = session->Rows[row][column];
  *value = nullptr;
  // For SQL NULL the call succeeds with a null value; a return of 0 means a bad handle or index,
  // or no memory.
  if (text) {
    *value = static_cast<char*>(std::malloc(text->size() + 1));
    if (!*value) return 0;
    std::memcpy(*value, text->c_str(), text->size() + 1);
  }
  return 1;
}

// Matches the malloc in MySQLGetFieldValue. Null is allowed, so the result for SQL NULL can be
// passed as well.
void MySQLDeleteFieldValue(char* value) { std::free(value); }

// Frees the rows too, so the result handle from the same MySQLSelectInfo call ends here.
void MySQLDeleteCon(void* connection) {
  TSession* session = SessionOf(connection);
  if (!session) return;
  if (session->Connection) mysql_close(session->Connection);
  delete session;
}

int MySQLUpdateRec(void* connection, const char* database, const char* table, const char* identField, int32_t outsideId,
                   const char* valueType, const char* value, const char* fieldName, int /*first*/, int /*last*/,
                   char* message, int messageSize) {
  TSession* session = SessionOf(connection);
  if (!session || !session->Connection) {
    CopyMessage(message, messageSize, "no connection");
    return 0;
  }
  // The value comes before the id, in the order RunBound binds them. A return of 1 means the
  // statement ran, not that a row had this id.
  const std::string statement = "UPDATE " + TableName(database, table) + " SET " + QuoteName(fieldName) +
                                " = ? WHERE " + QuoteName(identField) + " = ?";
  std::string error;
  if (!RunBound(session->Connection, statement, {ServerValue(valueType, value)}, {outsideId}, error)) {
    CopyMessage(message, messageSize, error);
    return 0;
  }
  return 1;
}

int MySQLNewRec(void* connection, const char* database, const char* table, const char* identField,
                const char* valueType, const char* value, const char* fieldName, int first, int /*last*/, char* message,
                int messageSize, int32_t* newId) {
  TSession* session = SessionOf(connection);
  if (!session || !session->Connection) {
    CopyMessage(message, messageSize, "no connection");
    return 0;
  }
  std::string error;
  const std::string name = TableName(database, table);
  const std::string text = ServerValue(valueType, value);
  // A record is built over several calls. The first inserts a row with one field and keeps its id,
  // say 42; later calls with first at 0 update that row, WHERE the ident field = 42.
  if (first || session->LastNewId < 0) {
    // Without a field name a row of default values is inserted.
    const bool withField = fieldName && *fieldName;
    const std::string statement = withField ? "INSERT INTO " + name + " (" + QuoteName(fieldName) + ") VALUES (?)"
                                            : "INSERT INTO " + name + " () VALUES ()";
    if (!RunBound(session->Connection, statement,
                  withField ? std::vector<std::string>{text} : std::vector<std::string>{}, {}, error)) {
      CopyMessage(message, messageSize, error);
      return 0;
    }
    // The id is the one the server generated for an AUTO_INCREMENT column. It is read at once,
    // because the next statement on the connection may replace it.
    session->LastNewId = static_cast<std::int64_t>(mysql_insert_id(session->Connection));
  } else {
    const std::string statement =
        "UPDATE " + name + " SET " + QuoteName(fieldName) + " = ? WHERE " + QuoteName(identField) + " = ?";
    if (!RunBound(session->Connection, statement, {text}, {session->LastNewId}, error)) {
      CopyMessage(message, messageSize, error);
      return 0;
    }
  }
  if (newId) *newId = static_cast<int32_t>(session->LastNewId);
  return 1;
}

int MySQLDelRec(void* connection, const char* database, const char* table, const char* identField, int32_t outsideId,
                char* message, int messageSize) {
  TSession* session = SessionOf(connection);
  if (!session || !session->Connection) {
    CopyMessage(message, messageSize, "no connection");
    return 0;
  }
  const std::string statement =
      "DELETE FROM " + TableName(database, table) + " WHERE " + QuoteName(identField) + " = ?";
  std::string error;
  // The id is the single parameter, so the list of texts is empty.
  if (!RunBound(session->Connection, statement, {}, {outsideId}, error)) {
    CopyMessage(message, messageSize, error);
    return 0;
  }
  return 1;
}

}  // extern "C"

namespace {

// The remembered password and the client library's own state go with
// the library.
struct TWipeAtUnload {
  // WipeAtUnload is defined after LastValues, and statics of one file are destroyed in reverse
  // order, so LastValues still exists when this runs. No client library call may follow
  // mysql_library_end.
  ~TWipeAtUnload() {
    if (LastValues) LastValues->Wipe();
    mysql_library_end();
  }
} WipeAtUnload;

}  // namespace
