#pragma once
// A private MariaDB server for the tests of one test program: a data
// folder of its own under the temporary folder, on a free port of
// 127.0.0.1 and a socket of its own, with a user "zav" (password in
// kPassword) owning the database "zavdb". Made at the first need, stopped
// when the program ends. Where the server programs are missing or do not
// start, Reason() says why.

#include <filesystem>
#include <string>

namespace mysqltest {

constexpr const char* kUser = "zav";
constexpr const char* kPassword = "geheim'1";
constexpr const char* kDatabase = "zavdb";

// A free TCP port on 127.0.0.1 at the time of asking.
int FreePort();

// Installs a fresh data folder; false (with the tool's output in `log`)
// when it cannot.
bool InstallDataFolder(const std::filesystem::path& folder, std::string& log);

// The server's arguments for a data folder and port, as one text.
std::string ServerArguments(const std::filesystem::path& folder, int port);

class TMariaDb {
 public:
  static TMariaDb& Shared();
  ~TMariaDb();

  bool Running() const { return pid_ > 0; }
  const std::string& Reason() const { return reason_; }
  int Port() const { return port_; }
  // Runs SQL as the server's root over its socket; the client's output.
  std::string Sql(const std::string& statement, bool* ok = nullptr) const;

 private:
  TMariaDb();
  std::filesystem::path folder_;
  int port_ = 0;
  int pid_ = -1;
  std::string reason_;
};

}  // namespace mysqltest
