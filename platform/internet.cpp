#include "platform/internet.h"

#include <curl/curl.h>
#include <string.h>  // explicit_bzero

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendText(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* file) {
  return std::fread(data, size, count, static_cast<FILE*>(file));
}

size_t DropData(char*, size_t size, size_t count, void*) { return size * count; }

// FTP answers come through the header callback; the last line is kept.
size_t KeepResponse(char* data, size_t size, size_t count, void* target) {
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (!line.empty()) *static_cast<std::string*>(target) = line;
  return size * count;
}

std::string EscapeSegment(CURL* curl, const std::string& segment) {
  char* escaped = curl_easy_escape(curl, segment.c_str(), static_cast<int>(segment.size()));
  std::string text = escaped ? escaped : "";
  curl_free(escaped);
  return text;
}

}  // namespace

bool ReadUrl(const std::string& address, std::string& data, long timeOutMs) {
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendText);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeOutMs > 0 ? timeOutMs : 0L);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) return false;
  data = std::move(body);
  return true;
}

TFtpConnection::TFtpConnection(std::string server, std::string user, std::string password, bool passive)
    : server_(std::move(server)), user_(std::move(user)), password_(std::move(password)), passive_(passive) {
  GlobalInit();
  curl_ = curl_easy_init();
}

TFtpConnection::~TFtpConnection() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
  if (!password_.empty()) explicit_bzero(password_.data(), password_.size());
}

std::string TFtpConnection::Url(const std::string& path) const {
  CURL* curl = static_cast<CURL*>(curl_);
  // "%2F" makes the path absolute on the server rather than below the
  // login folder.
  std::string url = "ftp://" + server_ + "/%2F";
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) url += "/" + EscapeSegment(curl, path.substr(at, slash - at));
    at = slash + 1;
  }
  if (!path.empty() && path.back() == '/') url += "/";
  return url;
}

bool TFtpConnection::Perform() {
  CURL* curl = static_cast<CURL*>(curl_);
  curl_easy_setopt(curl, CURLOPT_USERNAME, user_.empty() ? "anonymous" : user_.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
  curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, KeepResponse);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response_);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_);
  // Active transfers unless the entry asks for passive ones.
  if (passive_)
    curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);
  else
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  error_[0] = 0;
  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK && response_.empty()) response_ = error_[0] ? error_ : curl_easy_strerror(code);
  return code == CURLE_OK;
}

bool TFtpConnection::Connect() {
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) return false;
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, Url("/").c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  return Perform();
}

std::vector<std::string> TFtpConnection::List(const std::string& folder) {
  std::vector<std::string> names;
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) return names;
  curl_easy_reset(curl);
  std::string listing;
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  curl_easy_setopt(curl, CURLOPT_URL, Url(path).c_str());
  curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendText);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
  if (!Perform()) return names;
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find('\n', at);
    if (end == std::string::npos) end = listing.size();
    std::string name = listing.substr(at, end - at);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) names.push_back(name);
    at = end + 1;
  }
  return names;
}

bool TFtpConnection::FindFile(const std::string& path, std::int64_t& time, std::int64_t& size) {
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) return false;
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, Url(path).c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DropData);
  if (!Perform()) return false;
  curl_off_t fileTime = -1, length = -1;
  curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &fileTime);
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  time = fileTime;
  size = length;
  return length >= 0;
}

bool TFtpConnection::CreateFolder(const std::string& folder) {
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) return false;
  curl_easy_reset(curl);
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // An absolute name: a command runs in whatever folder the last transfer
  // left.
  const std::string command = "MKD " + path;
  curl_slist* commands = curl_slist_append(nullptr, command.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, Url("/").c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_QUOTE, commands);
  const bool ok = Perform();
  curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(commands);
  return ok;
}

bool TFtpConnection::Put(const std::string& localFile, const std::string& remotePath) {
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) return false;
  FILE* file = std::fopen(localFile.c_str(), "rb");
  if (!file) {
    response_ = "Die Datei kann nicht gelesen werden.";
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, Url(remotePath).c_str());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFromFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, file);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  const bool ok = Perform();
  std::fclose(file);
  return ok;
}

bool TFtpConnection::Get(const std::string& remotePath, const std::string& localFile) {
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) return false;
  FILE* file = std::fopen(localFile.c_str(), "wb");
  if (!file) return false;
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, Url(remotePath).c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  const bool ok = Perform();
  return std::fclose(file) == 0 && ok;
}

}  // namespace platform
