/*
 * Runs a private MariaDB server as a child process, with the client tools started through the
 * shell and the server itself spawned directly. The first call of Shared() runs the constructor,
 * which makes a temporary folder, installs the data folder, picks a port, spawns the server, polls
 * it until it answers and then creates the test account through Sql(). A step that fails leaves
 * its text in reason_ and ends the constructor, so callers look at Reason() before they use the
 * port. At program end the destructor stops the child first and removes its folder afterwards.
 */
#include "tests/actions/mysql_server.h"

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace mysqltest {

namespace fs = std::filesystem;

namespace {

// Quotes text as one shell word. A single quote inside closes the string, adds an escaped quote
// and opens it again, so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Output(const std::string& command, int* status = nullptr) {
  std::string out;
  // stderr is joined to stdout, so a tool's error message is part of the returned text and can go
  // into a reason.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
  // This is the wait status, not the bare exit code; it is zero only when the command ended
  // normally with 0.
  const int rc = ::pclose(pipe);
  if (status) *status = rc;
  return out;
}

bool HasProgram(const char* path) { return ::access(path, X_OK) == 0; }

}  // namespace

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // Binding with port 0 lets the kernel choose a free port, and getsockname reads back which one.
  // The result stays 0 when either call fails.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

bool InstallDataFolder(const fs::path& folder, std::string& log) {
  if (!HasProgram("/usr/bin/mariadb-install-db") && !HasProgram("/usr/bin/mysql_install_db")) {
    log = "mariadb-install-db is not installed (package mariadb-server)";
    return false;
  }
  fs::create_directories(folder);
  int status = 0;
  log = Output("mariadb-install-db --no-defaults --datadir=" + Quoted((folder / "data").string()) +
                   " --user=root --auth-root-authentication-method=normal --skip-test-db",
               &status);
  return status == 0;
}

std::string ServerArguments(const fs::path& folder, int port) {
  // The constructor splits this text at blanks and no shell sees it, so paths stand unquoted and
  // must hold no blank.
  return "--no-defaults --datadir=" + (folder / "data").string() + " --user=root --bind-address=127.0.0.1 --port=" +
         std::to_string(port) + " --socket=" + (folder / "sock").string() + " --pid-file=" +
         (folder / "pid").string() + " --log-error=" + (folder / "err.log").string() +
         " --skip-name-resolve --innodb-buffer-pool-size=16M --innodb-log-file-size=16M";
}

TMariaDb& TMariaDb::Shared() {
  static TMariaDb server;
  return server;
}

TMariaDb::TMariaDb() {
  char pattern[] = "/tmp/zavdb-XXXXXX";
  if (!::mkdtemp(pattern)) {
    reason_ = "no temporary folder";
    return;
  }
  folder_ = pattern;
  std::string log;
  if (!HasProgram("/usr/sbin/mariadbd")) {
    reason_ = "mariadbd is not installed (package mariadb-server)";
    return;
  }
  if (!InstallDataFolder(folder_, log)) {
    reason_ = "the data folder cannot be made: " + log;
    return;
  }
  port_ = FreePort();
  std::vector<std::string> words{"/usr/sbin/mariadbd"};
  const std::string arguments = ServerArguments(folder_, port_);
  for (std::size_t at = 0; at < arguments.size();) {
    const std::size_t blank = arguments.find(' ', at);
    words.push_back(arguments.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
    at = blank == std::string::npos ? arguments.size() : blank + 1;
  }
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not grow or change from here until the
  // spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    reason_ = "mariadbd does not start";
    return;
  }
  pid_ = pid;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool up = false;
  while (!up && std::chrono::steady_clock::now() < end) {
    int status = 0;
    // A server that has already exited is reaped here. Setting pid_ to -1 ends the wait early and
    // keeps the code below from signalling a process that is gone.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    Output("mariadb-admin --no-defaults --socket=" + Quoted((folder_ / "sock").string()) + " -uroot ping", &status);
    up = status == 0;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!up) {
    std::ifstream err(folder_ / "err.log");
    reason_ = "mariadbd did not answer: " + std::string(std::istreambuf_iterator<char>(err), {});
    if (pid_ > 0) ::kill(pid_, SIGKILL), ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return;
  }
  bool ok = false;
  // The C++ text \\' reaches SQL as \', so the stored password is geheim'1, the same as kPassword.
  const std::string out = Sql(std::string("CREATE USER 'zav'@'127.0.0.1' IDENTIFIED BY 'geheim\\'1';") +
                                  "CREATE DATABASE zavdb; GRANT ALL ON zavdb.* TO 'zav'@'127.0.0.1';",
                              &ok);
  if (!ok) reason_ = "the test user cannot be made: " + out;
}

TMariaDb::~TMariaDb() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

std::string TMariaDb::Sql(const std::string& statement, bool* ok) const {
  int status = 0;
  const std::string out = Output("mariadb --no-defaults --batch --skip-column-names --socket=" +
                                     Quoted((folder_ / "sock").string()) + " -uroot -e " + Quoted(statement),
                                 &status);
  if (ok) *ok = status == 0;
  return out;
}

}  // namespace mysqltest
