/*
 * Carries out the mail, dial-up and FTP actions. Mail goes to the desktop's mail program with its
 * attachments or becomes a mailto address. An FTP action becomes a transfer object that runs in
 * place or on its own thread; for each enabled server it recovers the credentials, collects the
 * files, sends them over one connection and reports. Since that work may run outside the GUI
 * thread, everything that touches the book, a dialog or a window goes through RunOnGuiThread.
 * StartedLock guards the list of transfers still running.
 */
#include "actions/online_actions.h"

#include <string.h>  // explicit_bzero
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/blowfish.h"
#include "base/dir_list.h"
#include "base/files.h"
#include "base/shell_files.h"
#include "book/book_struct.h"
#include "book/object_window.h"
#include "book/password_dialog.h"
#include "book/path_resolver.h"
#include "book/program_title.h"
#include "book/startup.h"
#include "crypto/file_digest.h"
#include "platform/file_system.h"
#include "platform/gui_thread.h"
#include "platform/internet.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/resource_strings.h"
#include "platform/shell.h"
#include "platform/text_codec.h"
#include "platform/window/application.h"
#include "platform/window/frame_window.h"
#include "platform/window/user.h"

namespace {

constexpr int kTransferredString = 2378;
constexpr int kTestTimeOutMs = 5000;
constexpr const char* kMailSent = "Die Email wurde versandt.";
constexpr const char* kMailNotSent = "Die Email konnte nicht versandt werden!";
constexpr const char* kDefaultFtpKey = "zavFtpKey1";
// Caps the server's reply inside the 5012-byte message buffers. In the transfer message the
// question to the user comes after the reply, so an uncapped long reply could push it out of the
// text.
constexpr std::size_t kResponseLimit = 2055;

// The entries of the dial settings.
enum { kDialEntry, kTestAddress, kTestFirst, kAttempts, kHangUpAtExit, kOpenAddress, kOpenAfterConnect, kDialCount };

// Accepts what strtol reads as 1, so "1", " 1" and "1x" count while "10", "x1" and an empty text
// do not. Comparing end with start catches texts without any digits.
bool ReadsAsOne(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const long value = std::strtol(start, &end, 10);
  return end != start && value == 1;
}

HWND PageWindowOf(TBookStruct& book) { return book.PageWindow ? book.PageWindow->GetHandle() : nullptr; }

// A message box from any thread; the answer, or IDCANCEL when the window
// system is gone.
int Ask(HWND owner, const std::string& text, UINT type) {
  // The lambda writes to this local by reference, so it relies on RunOnGuiThread coming back only
  // after the lambda has run.
  int answer = IDCANCEL;
  platform::RunOnGuiThread([&] { answer = MessageBox(owner, text, ProgramTitle, type); });
  return answer;
}

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// The window table belongs to the GUI thread.
bool WindowGone(HWND owner) {
  // Without an owner there is no window to lose, so such a transfer is never stopped for this
  // reason.
  if (!owner) return false;
  bool exists = false;
  // When the GUI thread can no longer be reached, the window counts as gone.
  if (!platform::RunOnGuiThread([&] { exists = IsWindow(owner); })) return true;
  return !exists;
}

// Where a program of that name lies on the search path; empty when none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t at = 0;
  // For "/a:/b" the parts start at 0 and 3; then at becomes 6, beyond the length 5, and the loop
  // ends.
  while (at <= folders.size()) {
    std::size_t colon = folders.find(':', at);
    if (colon == std::string::npos) colon = folders.size();
    const std::string folder = folders.substr(at, colon - at);
    // Shells take an empty part of PATH as the current folder; here it is passed over.
    if (!folder.empty()) {
      const std::string file = folder + "/" + name;
      if (::access(file.c_str(), X_OK) == 0) return file;
    }
    at = colon + 1;
  }
  return {};
}

// The mail system: the desktop's mail hand-off, where the Windows
// profile's mail switch allows it.
class TMailHandOff {
 public:
  TMailHandOff() {
    // The name stays empty when the switch is not 1 or the program is not found, and IsLoaded
    // reports just that.
    if (GetProfileInt("Mail", "MAPI", 0) == 1) program_ = FindProgram("xdg-email");
  }
  bool IsLoaded() const { return !program_.empty(); }
  // Hands the message over; true when the mail program took it.
  bool Send(const std::string& to, const std::string& subject, const std::string& text,
            const std::vector<std::string>& attachments) const {
    // Each value is an argument of its own, so blanks and quotes in a subject or text need no
    // escaping. Subject, text and recipient are converted to UTF-8; attachments must already be
    // Linux paths.
    std::vector<std::string> argv{program_, "--utf8"};
    if (!subject.empty()) argv.insert(argv.end(), {"--subject", platform::Cp1252ToUtf8(subject)});
    if (!text.empty()) argv.insert(argv.end(), {"--body", platform::Cp1252ToUtf8(text)});
    for (const std::string& file : attachments) argv.insert(argv.end(), {"--attach", file});
    argv.push_back(platform::Cp1252ToUtf8(to));
    platform::ChildProcess child;
    if (platform::Spawn(argv, {}, &child) != 0) return false;
    // Blocks until the mail program ends; an exit code other than 0 counts as not sent.
    return child.Wait() == 0;
  }

 private:
  std::string program_;
};

// The address goes to xdg-email as one argument, else to the shell's open.
void OpenMailAddress(const std::string& address) {
  const std::string program = FindProgram("xdg-email");
  if (!program.empty() && platform::Spawn({program, platform::Cp1252ToUtf8(address)}, {}, nullptr) == 0) return;
  platform::ShellExecute("open", address.c_str(), nullptr, nullptr, false, SW_SHOWNORMAL);
}

// Started transfers live until the program ends; finished ones go at the
// next start.
std::mutex StartedLock;
std::list<std::unique_ptr<TFTPTransferThread>>& StartedTransfers() {
  // Allocated once and never deleted, so that program exit does not destroy transfer objects whose
  // threads may still be running. Callers hold StartedLock while they use the list.
  static auto* transfers = new std::list<std::unique_ptr<TFTPTransferThread>>;
  return *transfers;
}

// Remote folder of a target: "/" or "/text/".
std::string RemoteFolder(std::string target) {
  // "web\img" and "/web/img/" both become "/web/img/"; the result starts and ends with a slash so
  // that a file name can be appended directly.
  std::replace(target.begin(), target.end(), '\\', '/');
  const std::size_t first = target.find_first_not_of('/');
  if (first == std::string::npos) return "/";
  const std::size_t last = target.find_last_not_of('/');
  return "/" + target.substr(first, last - first + 1) + "/";
}

// Like RemoteFolder but without the outer slashes: "\img\big\" gives "img/big", and a text of
// slashes only gives an empty one.
std::string StripSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  const std::size_t first = text.find_first_not_of('/');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of('/');
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
  // The unsigned parameter matters: tolower is undefined for the negative values that umlauts have
  // in a signed char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Makes sure every folder on the remote path exists; `known` holds the
// folders found during this connection.
void MakeRemoteFolders(platform::TFtpConnection& ftp, const std::string& remote, std::vector<std::string>& known) {
  const std::size_t lastSlash = remote.rfind('/');
  // The file name is cut off so that it is not created as a folder. "/a/b/x.txt" leaves "/a/b/",
  // and the loop then visits "/", "/a/" and "/a/b/", parents before children.
  const std::string folderPart = lastSlash == std::string::npos ? remote : remote.substr(0, lastSlash + 1);
  for (std::size_t at = folderPart.find('/'); at != std::string::npos; at = folderPart.find('/', at + 1)) {
    const std::string prefix = folderPart.substr(0, at + 1);
    // The list is kept sorted for this binary search; inserting at the place found preserves the
    // order.
    const auto place = std::lower_bound(known.begin(), known.end(), prefix);
    if (place != known.end() && *place == prefix) continue;
    // Only a folder whose listing shows entries is remembered. For an empty listing creation is
    // tried and its result ignored, and the next file on that path asks the server again.
    if (!ftp.List(prefix).empty())
      known.insert(place, prefix);
    else
      ftp.CreateFolder(prefix);
  }
}

// Whether the remote copy is newer, or as old and as long.
bool SkipByDate(platform::TFtpConnection& ftp, const std::string& local, const std::string& remote) {
  std::int64_t remoteTime = -1, remoteSize = -1;
  // Without a remote file or a known time there is nothing to compare, so the file is sent.
  if (!ftp.FindFile(remote, remoteTime, remoteSize) || remoteTime < 0) return false;
  std::error_code ec;
  const std::filesystem::path file(platform::ToLinuxPath(local));
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return false;
  const auto written = std::filesystem::last_write_time(file, ec);
  if (ec) return false;
  // The file clock may have its own epoch; converting to the system clock gives seconds since
  // 1970, which can be compared with the remote time.
  const auto since = std::chrono::file_clock::to_sys(written);
  const std::int64_t localTime = std::chrono::duration_cast<std::chrono::seconds>(since.time_since_epoch()).count();
  // A local time of 100 against a remote 200 is skipped. With both at 100 the sizes decide: 10 and
  // 10 is skipped, 10 and 12 is sent.
  if (localTime < remoteTime) return true;
  return localTime == remoteTime && static_cast<std::int64_t>(size) == remoteSize;
}

// False when the server holds other bytes than the local file.
bool VerifyUpload(platform::TFtpConnection& ftp, const std::string& local, const std::string& remote) {
  std::string temp;
  MakeTempFileName(temp, "zav");
  bool ok = true;
  if (ftp.Get(remote, platform::ToLinuxPath(temp))) {
    bool error = false;
    // Only a comparison that ran to its end and found a difference makes the result false. A
    // failed download or an error while comparing leaves it true.
    if (!CompareFileDigests(local, temp, 2, error) && !error) ok = false;
  }
  DeleteFile(temp.c_str());
  return ok;
}

// The user name and password of a server entry's credentials; false when
// the prompt for the key was cancelled.
bool RecoverCredentials(const TFTPTransferOptions& entry, std::string& user, std::string& password) {
  user.clear();
  password.clear();
  if (entry.Credentials.empty()) return true;
  const std::string builtIn = FtpKeyText();
  std::string key = builtIn;
  std::string plain;
  // Tries the configured key text first and then keys typed by the user, until one fits or the
  // prompt is cancelled.
  for (;;) {
    std::vector<std::uint8_t> bytes;
    if (!key.empty() &&
        BlowfishDecryptBuffer(entry.Credentials.data(), static_cast<std::uint32_t>(entry.Credentials.size()), bytes,
                              key.data(), static_cast<std::int32_t>(key.size())) == kBlowfishOk)
      plain.assign(bytes.begin(), bytes.end());
    // Key and plain text are overwritten before their memory is released; explicit_bzero is used
    // because the compiler may drop an ordinary memset on a dying buffer.
    if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
    // The stored text contains the key text as a marker, so finding it shows that the right key
    // was used, even when the user typed another one.
    if (plain.find(builtIn) != std::string::npos) break;
    if (!plain.empty()) explicit_bzero(plain.data(), plain.size());
    plain.clear();
    if (!key.empty()) explicit_bzero(key.data(), key.size());
    bool asked = false;
    platform::RunOnGuiThread([&] { asked = AskPassword(key); });
    if (!asked) return false;
  }
  // The marker is item 0, so "mark;user;pass" yields item 1 as user and item 2 as password.
  // Missing items leave their result empty.
  const TUSStrings items(plain, ';', -1, true, false);
  if (items.Count() >= 2) user = items.GetAt(1);
  if (items.Count() >= 3) password = items.GetAt(2);
  explicit_bzero(plain.data(), plain.size());
  if (!key.empty()) explicit_bzero(key.data(), key.size());
  return true;
}

// The sources of a server entry as local files and remote paths.
void CollectFiles(TBookStruct* book, const TFTPTransferOptions& entry, TUSStrings& locals, TUSStrings& remotes,
                  TUSStrings& extracted) {
  // Two lists filled in step: entry k of folders is the remote folder for entry k of files.
  TUSStrings folders{true};
  TUSStrings files{true};
  const bool withSubfolders = (entry.EntryFlags & TFTPTransferOptions::kWithSubfolders) != 0;
  for (int i = 0; i < entry.Files.Count(); ++i) {
    const std::string remoteFolder = RemoteFolder(entry.TargetFolders.GetAt(i));
    std::string source = entry.Files.GetAt(i);
    if (source.empty()) continue;
    // A trailing backslash is what marks a source as a folder.
    const bool isFolder = source.back() == '\\';
    TContainerActionInfo info;
    info.Extract = 1;
    info.ListMode = isFolder ? 1 : 0;
    info.ListKind = isFolder ? (withSubfolders ? 12 : 10) : 0;
    std::string resolved = source;
    if (book) book->ResolveFile(&info, resolved, nullptr, nullptr);
    // Only copies made by the extraction are noted, because the list is later used for deleting; a
    // path equal to the source must not get into it.
    if (info.Extracted && resolved != source) extracted.Add(resolved);
    if (!isFolder) {
      files.Add(resolved);
      folders.Add(remoteFolder);
      continue;
    }
    TUSStrings listed{true};
    ListFilesByPatterns(resolved, TUSStrings(std::vector<std::string>{"*.*"}), withSubfolders, listed);
    // The source folder's own name stays on the server.
    std::string base = resolved;
    while (!base.empty() && base.back() == '\\') base.pop_back();
    const std::size_t cut = base.rfind('\\');
    // For "C:\data\pics\" the cut is at 7 and keepFrom is 8, so a file in "C:\data\pics\sub" keeps
    // "pics/sub" and with the target "/web/" goes to "/web/pics/sub/". For a drive root such as
    // "C:\" no backslash remains and nothing is kept of the root.
    const std::size_t keepFrom = cut == std::string::npos ? resolved.size() : cut + 1;
    for (int k = 0; k < listed.Count(); ++k) {
      const std::string& f = listed.GetAt(k);
      if (IsDirectory(f)) continue;
      std::string d;
      GetFileDirectory(f, d);
      const std::string rest = d.size() > keepFrom ? StripSlashes(d.substr(keepFrom)) : std::string();
      files.Add(f);
      folders.Add(rest.empty() ? remoteFolder : remoteFolder + rest + "/");
    }
  }
  const TUSStrings ignored(entry.IgnoredTypes, ';', -1, true, false);
  for (int k = 0; k < files.Count(); ++k) {
    std::string name;
    GetFileNameWithExtension(files.GetAt(k), name);
    std::string remote = folders.GetAt(k) + name;
    // Lowers the whole remote path, the target folder included, not just the file name.
    if (entry.EntryFlags & TFTPTransferOptions::kLowerCaseNames) remote = Lower(remote);
    std::string extension;
    GetFileExtension(files.GetAt(k), extension, false);
    extension = Lower(extension);
    bool drop = false;
    for (int j = 0; j < ignored.Count() && !drop; ++j) drop = ignored.GetAt(j) == extension;
    if (drop) continue;
    // Both lists grow together, because TransferFilesByFtp pairs them by index.
    locals.Add(files.GetAt(k));
    remotes.Add(remote);
  }
}

void DeleteExtractedCopies(const TUSStrings& extracted) {
  for (int i = 0; i < extracted.Count(); ++i) {
    std::string path = extracted.GetAt(i);
    if (path.empty()) continue;
    // A trailing backslash again means a folder; it is removed before the path goes to the shell's
    // delete.
    if (path.back() == '\\') {
      path.pop_back();
      ShellDeleteFile(path, true);
    } else {
      DeleteFile(path.c_str());
    }
  }
}

constexpr TDialogItem kDialUpItems[] = {
    {-1, "STATIC", "Verf\xFC" "gbare Eintr\xE4" "ge:", 7, 7, 180, 8, SS_LEFT},
    {100, "LISTBOX", "", 7, 18, 180, 60, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {IDOK, "BUTTON", "OK", 81, 84, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbruch", 137, 84, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr TDialogTemplate kDialUpTemplate{"IDD_DIALUP",
                                          "W\xE4" "hlen Sie einen Telefonbucheintrag zur Einwahl aus",
                                          DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                          20,
                                          20,
                                          194,
                                          105,
                                          "MS Sans Serif",
                                          8,
                                          kDialUpItems};

}  // namespace

bool ReadUrlWithTimeout(const std::string& address, std::string& data, int timeOutMs) {
  struct TShared {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    bool Ok = false;
    std::string Data;
  };
  // Shared ownership keeps the lock and the result alive for whichever side finishes last; locals
  // of this function would be gone when a late reader writes to them.
  auto shared = std::make_shared<TShared>();
  // The reader may outlive the wait; it then ends by its own time-out.
  std::thread([shared, address, timeOutMs] {
    std::string data;
    const bool ok = platform::ReadUrl(address, data, timeOutMs);
    // Taken only after the read, so the waiting caller can wake at its time limit.
    std::lock_guard<std::mutex> guard(shared->Lock);
    shared->Ok = ok;
    shared->Data = std::move(data);
    shared->Finished = true;
    shared->Done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(shared->Lock);
  // The predicate covers a reader that finished before the wait began as well as spurious
  // wake-ups.
  shared->Done.wait_for(lock, std::chrono::milliseconds(timeOutMs), [&] { return shared->Finished; });
  // On a time-out or a failed read the caller's data is left untouched.
  if (!shared->Finished || !shared->Ok) return false;
  data = std::move(shared->Data);
  return true;
}

bool AttemptInternetConnect() { return true; }

std::string FtpKeyText() {
  // Holds at most 255 characters of key text; the default is used when the ini has no such entry.
  char buffer[256] = {};
  const std::string ini = std::string(ProgramInfo.ProgramDir) + RuntimeIniName;
  GetPrivateProfileString("FTP", "KEYTEXT", kDefaultFtpKey, buffer, sizeof buffer, ini.c_str());
  return buffer;
}

// Sends all files of one server over a single connection. The count in transferred is added to,
// not reset, so that Run can sum it over several servers.
bool TransferFilesByFtp(HWND owner, bool checkFileDates, bool verifyUploads, const std::string& server,
                        bool createFolders, bool passive, bool reportErrors, const TUSStrings& localFiles,
                        const TUSStrings& remoteFiles, const std::string& user, const std::string& password,
                        std::int32_t& transferred) {
  platform::TFtpConnection ftp(server, user, password, passive);
  if (!ftp.Connect()) {
    if (reportErrors) {
      char text[5012];
      std::snprintf(text, sizeof text,
                    "Beim Herstellen der Verbindung mit dem Server '%s' ist ein Fehler aufgetreten:\n%s",
                    server.c_str(), Cut(ftp.LastResponse(), kResponseLimit).c_str());
      Ask(owner, text, MB_OK | MB_ICONINFORMATION);
    }
    return false;
  }
  bool ok = true;
  // Valid for this connection only; another server starts with an empty list.
  std::vector<std::string> known;
  for (int i = 0; i < localFiles.Count(); ++i) {
    if (WindowGone(owner)) break;
    const std::string& local = localFiles.GetAt(i);
    const std::string& remote = remoteFiles.GetAt(i);
    if (createFolders) MakeRemoteFolders(ftp, remote, known);
    if (!(checkFileDates && SkipByDate(ftp, local, remote))) {
      ok = ftp.Put(platform::ToLinuxPath(local), remote);
      if (ok && verifyUploads) ok = VerifyUpload(ftp, local, remote);
    }
    // Tested again because the transfer may have taken long and the page may have closed
    // meanwhile; the question below needs a living owner.
    if (WindowGone(owner)) break;
    if (reportErrors && !ok) {
      char text[5012];
      std::snprintf(text, sizeof text,
                    "Bei der \xDC" "bertragung der Datei '%s' ist ein Fehler aufgetreten:\n%s\n Soll der Vorgang "
                    "abgebrochen werden?",
                    local.c_str(), Cut(ftp.LastResponse(), kResponseLimit).c_str());
      // Only No goes on with the next file. Yes stops, and so does the IDCANCEL that Ask returns
      // when the window system is gone; ok is then still false.
      if (Ask(owner, text, MB_YESNO | MB_ICONERROR) != IDNO) break;
      // A failure the user chose to pass over must not make the whole result false.
      ok = true;
      continue;
    }
    ++transferred;
  }
  return ok;
}

int TFTPTransferThread::Run() {
  std::int32_t transferred = 0;
  bool allGood = true;
  int exitCode = 0;
  const bool reportErrors = (Action.Flags & TActionStruct::kReportErrors) != 0;
  for (const TFTPTransferOptions& entry : Action.FtpServers.Entries) {
    if (entry.EntryFlags & TFTPTransferOptions::kDisabled) continue;
    std::string user, password;
    TUSStrings locals{true}, remotes{true}, extracted{false};
    // Stays false when the key prompt is cancelled or the GUI thread does not run the lambda;
    // either ends the whole run with exit code 1.
    bool prepared = false;
    // The book and the dialogs belong to the GUI thread.
    platform::RunOnGuiThread([&] {
      if (!RecoverCredentials(entry, user, password)) return;
      CollectFiles(CurrentBook, entry, locals, remotes, extracted);
      prepared = true;
    });
    if (!prepared) {
      exitCode = 1;
      allGood = false;
      break;
    }
    const bool ok = TransferFilesByFtp(OwnerWindow, (entry.EntryFlags & TFTPTransferOptions::kRespectFileDate) != 0,
                                       (entry.EntryFlags & TFTPTransferOptions::kCompareAfterTransfer) != 0,
                                       entry.Server, true, entry.Passive != 0, reportErrors, locals, remotes, user,
                                       password, transferred);
    if (!password.empty()) explicit_bzero(password.data(), password.size());
    if (!ok) {
      allGood = false;
      break;
    }
    DeleteExtractedCopies(extracted);
  }
  // Needs at least one counted file, no failed server and the action's own wish to see a result.
  if (transferred > 0 && allGood && Action.FtpServers.ShowResult)
    Ask(OwnerWindow, platform::LoadResString(kTransferredString), MB_OK | MB_ICONINFORMATION);
  // Set last, because RunFtpTransfer discards transfers that report themselves finished.
  finished_ = true;
  return exitCode;
}

TDialUpDialog::TDialUpDialog(TWindow* parent, const TActionStruct& action)
    : TDialog(parent, kDialUpTemplate), action_(action) {}

void TDialUpDialog::CmOk() {
  // Without a phonebook there is nothing chosen and nothing to dial.
  (void)action_;
  TDialog::CmOk();
}

TActionEnd RunSendMail(TActionCall& call) {
  const TUSStrings& fields = call.Action.Strings1;
  // Recipient, subject and text are all expected, even if empty; a shorter list does nothing.
  if (fields.Count() < 3) return TActionEnd::Tail;
  const std::string& to = fields.GetAt(0);
  const std::string& subject = fields.GetAt(1);
  const std::string& text = fields.GetAt(2);
  const TMailHandOff mail;
  if ((call.Action.Flags2 & TActionStruct::kMailThroughMapi) && mail.IsLoaded()) {
    std::vector<std::string> attachments;
    for (int i = 0; i < call.Action.Strings2.Count(); ++i) {
      std::string path = call.Action.Strings2.GetAt(i);
      TContainerActionInfo info;
      info.Extract = 1;
      call.Book.ResolveFile(&info, path, nullptr, nullptr);
      // Attachments that cannot be found are left out without a message, and the mail still goes.
      if (!path.empty() && FileExists(path)) attachments.push_back(platform::ToLinuxPath(path));
    }
    const bool sent = mail.Send(to, subject, text, attachments);
    MessageBox(PageWindowOf(call.Book), sent ? kMailSent : kMailNotSent, ProgramTitle, MB_OK | MB_ICONINFORMATION);
    return TActionEnd::Tail;
  }
  std::string address = "mailto:" + to;
  // Subject "S" and text "T" append "?subject=S&body=T", text alone "?body=T"; with neither, the
  // address stays without a question mark.
  if (!subject.empty() || !text.empty()) {
    address += "?";
    if (!subject.empty()) {
      address += "subject=" + subject;
      if (!text.empty()) address += "&body=" + text;
    } else {
      address += "body=" + text;
    }
  }
  OpenMailAddress(address);
  return TActionEnd::Tail;
}

TActionEnd RunDialUp(TActionCall& call) {
  TFrameWindow* frame = call.Book.GetFrameWindow();
  bool captured = frame && frame->GetHandle();
  // While the test below blocks for up to five seconds, mouse input goes to the frame instead of
  // to other windows.
  if (captured) frame->SetCapture();
  const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  const TUSStrings& settings = call.Action.Strings1;
  // The settings are read by fixed position, so a list of any other length is not read at all and
  // leads to the dialog.
  const bool seven = settings.Count() == kDialCount;
  bool online = false;
  if (seven && ReadsAsOne(settings.GetAt(kTestFirst)) && !settings.GetAt(kTestAddress).empty()) {
    std::string data;
    online = ReadUrlWithTimeout(settings.GetAt(kTestAddress), data, kTestTimeOutMs);
  }
  if (online) {
    if (seven && ReadsAsOne(settings.GetAt(kOpenAfterConnect)) && !settings.GetAt(kOpenAddress).empty())
      platform::ShellExecute("open", settings.GetAt(kOpenAddress).c_str(), nullptr, nullptr, false, SW_SHOWNORMAL);
  } else {
    // The dialog takes the mouse itself.
    if (captured) frame->ReleaseCapture();
    // Keeps the release at the end from being done a second time.
    captured = false;
    TDialUpDialog dialog(frame, call.Action);
    dialog.Execute();
  }
  ::SetCursor(previous);
  if (captured) frame->ReleaseCapture();
  return TActionEnd::Tail;
}

TActionEnd RunFtpTransfer(TActionCall& call) {
  HWND page = PageWindowOf(call.Book);
  const TActionStruct& action = call.Action;
  if (call.Action.Wait) {
    // When the action waits, the object lives on the stack and Run is called directly, so no
    // thread starts and the caller blocks until the last file.
    TFTPTransferThread transfer(action, page);
    transfer.Run();
    return TActionEnd::Tail;
  }
  std::lock_guard<std::mutex> guard(StartedLock);
  auto& started = StartedTransfers();
  started.remove_if([](const std::unique_ptr<TFTPTransferThread>& t) { return t->Finished(); });
  // Put into the list before it starts, so the list already owns the object when its thread
  // begins.
  started.push_back(std::make_unique<TFTPTransferThread>(action, page));
  started.back()->Start();
  return TActionEnd::Tail;
}

TActionEnd RunGoOnline(TActionCall&) {
  AttemptInternetConnect();
  return TActionEnd::Tail;
}
