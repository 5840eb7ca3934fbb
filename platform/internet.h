#pragma once
// Internet access in place of the system's internet library: reading a
// URL and an FTP connection for uploads, both over libcurl. Calls block;
// callers run them on worker threads where the window must go on.
// Passwords go to the server only: they are never part of a trace or an
// error text.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The whole resource at the address (http, https, ftp, file): false when it
// cannot be read within the time-out, or a web server answers with an
// error status.
bool ReadUrl(const std::string& address, std::string& data, long timeOutMs);

// One FTP server: the server text ("host" or "host:port"), the login and
// the transfer mode. Remote paths are absolute ("/folder/file"); a folder
// path ends with "/".
class TFtpConnection {
 public:
  TFtpConnection(std::string server, std::string user, std::string password, bool passive);
  ~TFtpConnection();
  TFtpConnection(const TFtpConnection&) = delete;
  TFtpConnection& operator=(const TFtpConnection&) = delete;

  // Logs on; false when the server cannot be reached or refuses the login.
  bool Connect();
  // The names a folder holds (empty for a missing or empty folder).
  std::vector<std::string> List(const std::string& folder);
  // A file's modification time (seconds since 1970, -1 unknown) and size;
  // false when there is no such file.
  bool FindFile(const std::string& path, std::int64_t& time, std::int64_t& size);
  bool CreateFolder(const std::string& folder);
  bool Put(const std::string& localFile, const std::string& remotePath);
  bool Get(const std::string& remotePath, const std::string& localFile);
  // The server's last answer, or the library's error when there was none.
  const std::string& LastResponse() const { return response_; }

 private:
  std::string Url(const std::string& path) const;
  bool Perform();

  void* curl_ = nullptr;
  std::string server_;
  std::string user_;
  std::string password_;
  bool passive_;
  std::string response_;
  char error_[256] = {};
};

}  // namespace platform
