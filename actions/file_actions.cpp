/*
 * Carries out the book actions that start programs and documents, copy files and folders, unpack
 * zip archives, load another project and open addresses. A Run function resolves the action's path
 * texts, where needed lets the user confirm the target folder in TCopyFolderDialog, does the work
 * and returns how the action list goes on. Paths are kept in Windows form and turned into Linux
 * paths just before std::filesystem or minizip gets them. Two module pointers hold the progress
 * windows between calls, and UnzipSum holds the bytes unpacked so far. Copies that the file
 * container extracted are deleted after use by the file copy, the unpacking and the folder copy.
 */
#include "actions/file_actions.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/common_dialogs.h"
#include "base/files.h"
#include "base/picture_access.h"
#include "base/shell.h"
#include "base/strings.h"
#include "base/window_helpers.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/path_resolver.h"
#include "book/program_title.h"
#include "book/startup.h"
#include "objects/gauge.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/window/styles.h"
#include "platform/window/user.h"
#include "platform/window/window_text.h"

namespace fs = std::filesystem;

// Set by TCopyFolderDialog::CmOk from the check box and read by RunUnzipArchive once unpacking has
// succeeded. Any confirmed path dialog overwrites it, so it has to be read before the next one
// runs.
std::uint8_t StartAfterUnpacking = 0;
// With 0, UpdateUnzipProgress returns true at once: no window appears, no messages are pumped, and
// the unpacking cannot be cancelled.
std::uint8_t UnzipProgressEnabled = 1;

namespace {

constexpr std::uint32_t kByExtension = 0x80000;
constexpr std::uint32_t kOfferInstall = 0x2000000;
constexpr std::uint32_t kWait = 0x400000;
constexpr std::uint32_t kNewBrowser = 0x800000;
// The flag bits depend on the action kind: 0x4 means keeping the archive's folders in
// RunUnzipArchive but including subfolders (kSubfolders) in RunCopyFolder.
constexpr std::uint32_t kKeepFolders = 0x4;
constexpr std::uint32_t kNoOverwrite = 0x2;
constexpr std::uint32_t kSubfolders = 0x4;
constexpr std::uint32_t kRemoveWriteProtection = 0x8;
constexpr std::uint32_t kAppendSourceFolder = 0x10000;
// Longer target paths are cut to this length before the path dialog shows them.
constexpr std::size_t kPathBuffer = 260;
constexpr int kOverwriteQuestion = 2147;

// Null means that no window is open. Both pointers own their dialog, and ShowProgressDialog and
// UpdateUnzipProgress open and delete it.
TProgressDialog* SearchProgress = nullptr;
TProgressDialog* UnzipProgress = nullptr;
// Reset by a call of UpdateUnzipProgress with total -1, so each unpacking has to begin with one.
std::int64_t UnzipSum = 0;

// Replaces the first "%s" by plain insertion, so a percent sign in a file name is not taken for a
// format. A text without "%s" comes back unchanged and the value is dropped.
std::string Format(int id, const std::string& value) {
  const std::string format = LoadResString(id);
  const auto at = format.find("%s");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + value + format.substr(at + 2);
}

std::string NameOf(const std::string& path) {
  std::string name;
  GetFileNameWithExtension(path, name);
  return name;
}

// Strips blanks only; tabs and line ends stay. A text of nothing but blanks becomes empty.
std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 127 would be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A '<' cannot occur in a Windows file name, so it marks a path text with a placeholder such as
// "<currentdir>".
bool HasPlaceholder(const std::string& text) { return text.find('<') != std::string::npos; }

// Null when the book has no page window; message boxes then open without an owner.
HWND PageHandle(TBookStruct& book) { return book.PageWindow ? book.PageWindow->GetHandle() : nullptr; }

int Inform(TBookStruct& book, int id, UINT type = MB_OK | MB_ICONINFORMATION) {
  return MessageBox(PageHandle(book), LoadResString(id), ProgramTitle, type);
}

void UpdatePage(TBookStruct& book) {
  if (HWND page = PageHandle(book)) ::UpdateWindow(page);
}

// Runs the path dialog; false on Cancel. The path is the dialog's.
bool AskForFolder(TBookStruct& book, const std::string& prompt, const std::string& startFile,
                  const std::string& information, std::string& path) {
  // The call blocks until the dialog closes. CmOk takes over the edited path, so after Cancel the
  // text is still the one passed in.
  TCopyFolderDialog dialog(book.PageWindow, ProgramTitle, prompt, startFile, information, path);
  return dialog.Execute() == IDOK;
}

// Asks before a file is replaced; Cancel stops the whole copy.
enum class TReplace { Yes, No, Cancel };
TReplace AskReplace(TBookStruct& book, const std::string& target, bool withCancel) {
  // Without the Cancel button the answer can only be Yes or No. A message box that fails returns
  // 0, which counts as No, so nothing is replaced by accident.
  const int answer = MessageBox(PageHandle(book), Format(kOverwriteQuestion, target), ProgramTitle,
                                (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
  if (answer == IDYES) return TReplace::Yes;
  return answer == IDCANCEL ? TReplace::Cancel : TReplace::No;
}

// One file; a read-only target is made writable before it is replaced.
bool CopyOne(const std::string& source, const std::string& target) {
  // CopyFile refuses to overwrite a read-only target, so the attributes are cleared first. The
  // FALSE below lets an existing file be replaced.
  if (FileExists(target)) ::SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::CopyFile(source.c_str(), target.c_str(), FALSE) != 0;
}

// The entry's name as a relative path inside the target, or none for a
// name that would land outside it (absolute, a drive, "..").
bool SafeEntryName(const std::string& stored, fs::path& relative) {
  std::string name = stored;
  // Backslashes must become slashes before the split: on Linux "..\x" would otherwise be one
  // ordinary name and pass the ".." test. "a\.\b.txt" ends up as a/b.txt.
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name[0] == '/' || (name.size() > 1 && name[1] == ':')) return false;
  relative.clear();
  for (const auto& part : fs::path(name)) {
    const std::string p = part.string();
    if (p == "..") return false;
    // A trailing slash yields an empty last part, which is skipped together with ".". A name made
    // up of such parts alone leaves the result empty and is refused at the end.
    if (p.empty() || p == ".") continue;
    relative /= part;
  }
  return !relative.empty();
}

}  // namespace

// ---- the copy dialog ----

namespace {

// Positions are dialog units. SetupWindow repeats the area of the information controls (y 60 to
// 120) when it closes the gap they leave, so a change here must be made there too.
constexpr TDialogItem kCopyFolderItems[] = {
    {TCopyFolderDialog::kPrompt, "STATIC", "", 7, 7, 226, 18, SS_LEFT},
    {TCopyFolderDialog::kPath, "EDIT", "", 7, 28, 200, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {TCopyFolderDialog::kBrowse, "BUTTON", "...", 211, 27, 22, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {TCopyFolderDialog::kStartFile, "BUTTON", "", 7, 46, 226, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {TCopyFolderDialog::kInformationLabel, "STATIC", "Information:", 7, 60, 100, 9, SS_LEFT},
    {TCopyFolderDialog::kInformation, "EDIT", "", 7, 70, 226, 50,
     ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL},
    {IDOK, "BUTTON", "OK", 125, 126, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Abbrechen", 183, 126, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

const TDialogTemplate kCopyFolderTemplate{
    "IDD_COPYFOLDER", "", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 240, 146,
    "MS Sans Serif", 8, kCopyFolderItems};

}  // namespace

DEFINE_RESPONSE_TABLE(TCopyFolderDialog, TDialog,
  EV_COMMAND(TCopyFolderDialog::kBrowse, Browse));

TCopyFolderDialog::TCopyFolderDialog(TWindow* parent, const std::string& caption, const std::string& prompt,
                                     const std::string& startFile, const std::string& information,
                                     std::string& path)
    : TDialog(parent, kCopyFolderTemplate),
      caption_(caption),
      prompt_(prompt),
      startFile_(startFile),
      information_(information),
      path_(path) {}

// The base call comes first because the controls have no handles before it. The check box and the
// information field are shown just when their texts are given, and without information the buttons
// and the lower frame edge move up.
void TCopyFolderDialog::SetupWindow() {
  TDialog::SetupWindow();
  CenterWindow(this, nullptr);
  SetCaption(caption_.c_str());
  ::SetWindowText(GetDlgItem(kPath), path_.c_str());
  ::SetWindowText(GetDlgItem(kPrompt), prompt_.c_str());
  const bool start = !startFile_.empty();
  if (start) {
    ::SetWindowText(GetDlgItem(kStartFile), Format(2146, startFile_).c_str());
    // The box starts checked, so a plain OK starts the file after unpacking. When it is hidden it
    // stays unchecked, and CmOk then stores 0.
    SendDlgItemMessage(kStartFile, BM_SETCHECK, BST_CHECKED);
  } else {
    ::ShowWindow(GetDlgItem(kStartFile), SW_HIDE);
  }
  if (!information_.empty()) {
    ::SetWindowText(GetDlgItem(kInformation), information_.c_str());
    return;
  }
  // Without information the dialog ends below the path controls.
  ::ShowWindow(GetDlgItem(kInformation), SW_HIDE);
  ::ShowWindow(GetDlgItem(kInformationLabel), SW_HIDE);
  const TRect info = MapDialogRect(TRect(7, 60, 233, 120));
  // The information area is 60 units high and the gap 10, so the buttons go from y 126 to 56,
  // directly below the check box that ends at 46 + 10. If the check box is hidden too, they move
  // up 14 pixels more.
  int shift = info.Height() + MapDialogRect(TRect(0, 0, 0, 10)).Height();
  if (!start) shift += 14;
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = GetDlgItem(id);
    TRect r;
    ::GetWindowRect(button, &r);
    // GetWindowRect gives screen coordinates while MoveWindow on a child expects those of the
    // parent's client area, hence the conversion.
    TPoint topLeft(r.left, r.top);
    ScreenToClient(topLeft);
    ::MoveWindow(button, topLeft.x, topLeft.y - shift, r.Width(), r.Height(), TRUE);
  }
  TRect frame;
  ::GetWindowRect(GetHandle(), &frame);
  ::MoveWindow(GetHandle(), frame.left, frame.top, frame.Width(), frame.Height() - shift, TRUE);
}

void TCopyFolderDialog::Browse() {
  char folder[kPathBuffer] = {};
  ::GetWindowText(GetDlgItem(kPath), folder, sizeof folder);
  // The buffer carries the current text in and the chosen folder out. A false result leaves the
  // edit as it was; a chosen folder is shown in lower case.
  if (!BrowseForFolder(this, folder, nullptr)) return;
  ::SetWindowText(GetDlgItem(kPath), Lower(folder).c_str());
}

void TCopyFolderDialog::CmOk() {
  char text[kBufferSize] = {};
  ::GetWindowText(GetDlgItem(kPath), text, sizeof text);
  path_ = text;
  StartAfterUnpacking = SendDlgItemMessage(kStartFile, BM_GETCHECK) == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}

// ---- the progress windows ----

namespace {

// The button has the id IDCANCEL, so the dialog's cancel handling reaches CmCancel.
constexpr TDialogItem kProgressItems[] = {
    {IDCANCEL, "BUTTON", "Abbrechen", 85, 32, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

const TDialogTemplate kProgressTemplate{
    "IDD_PROGRESS", "Fortschritt der Installation", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 220, 52,
    "MS Sans Serif", 8, kProgressItems};

}  // namespace

// The gauge's size here is provisional. SetupWindow moves it once the dialog has a handle with
// which dialog units can be mapped.
TProgressDialog::TProgressDialog(TWindow* parent, const char* title)
    : TDialog(parent, kProgressTemplate), gauge_(new TxGauge(this, "%d%%", kGauge, 10, 10, 310, 22)) {
  if (title) SetCaption(title);
}

void TProgressDialog::SetupWindow() {
  TDialog::SetupWindow();
  // The gauge spans the dialog above the button.
  const TRect place = MapDialogRect(TRect(7, 7, 213, 25));
  ::MoveWindow(gauge_->GetHandle(), place.left, place.top, place.Width(), place.Height(), TRUE);
}

void TProgressDialog::CmCancel() {
  // The window goes now; its owner deletes the object when it sees this.
  cancelled_ = true;
  // Destroys the window but not the object, which must survive so that the owner can still ask
  // Cancelled() after its message pump returns.
  Destroy(IDCANCEL);
}

void TProgressDialog::SetPercent(int percent) {
  gauge_->SetValue(std::clamp(percent, 0, 100));
  // UpdateWindow paints at once. The work runs in a loop that pumps few messages, so an ordinary
  // repaint could come late.
  if (gauge_->GetHandle()) ::UpdateWindow(gauge_->GetHandle());
}

int TProgressDialog::Percent() const { return gauge_->GetValue(); }

TProgressDialog* SearchProgressDialog() { return SearchProgress; }
TProgressDialog* UnzipProgressDialog() { return UnzipProgress; }

namespace {

// Opens the dialog modeless, so the work goes on while it is visible. The caller owns the result;
// on null the callers carry on without a window.
TProgressDialog* OpenProgress(const char* title) {
  TWindow* parent = CurrentBook ? CurrentBook->PageWindow : nullptr;
  auto* dialog = new TProgressDialog(parent, title);
  if (!dialog->Create()) {
    delete dialog;
    return nullptr;
  }
  CenterWindow(dialog, nullptr);
  dialog->ShowWindow(SW_SHOW);
  return dialog;
}

void CloseProgress(TProgressDialog*& dialog) {
  if (!dialog) return;
  TProgressDialog* going = dialog;
  // The owner's pointer is cleared before the window is destroyed, so code that runs during
  // Destroy no longer finds the dialog through it.
  dialog = nullptr;
  going->Destroy(IDOK);
  delete going;
}

}  // namespace

// Returns false on cancel, when 100 closes an open window, or when the message pump asks to stop.
// After a stop by the pump the window remains until a later call with 100 or a cancel. A caller
// that ignores the false of a cancel gets a new window with its next value below 100.
bool ShowProgressDialog(int percent, const char* title) {
  if (CurrentBook) UpdatePage(*CurrentBook);
  // A first call that is already at 100 opens no window.
  if (!SearchProgress && percent != 100) SearchProgress = OpenProgress(title);
  if (SearchProgress && !SearchProgress->Cancelled()) SearchProgress->SetPercent(percent);
  bool stop = false;
  // The pump is what lets a click on the cancel button arrive, so Cancelled() is asked again right
  // after it.
  const bool result = PumpMessageStopOnEscape(&stop);
  if (SearchProgress && SearchProgress->Cancelled()) {
    // CmCancel has already destroyed the window, so a plain delete is enough; CloseProgress is for
    // a window that still exists.
    delete SearchProgress;
    SearchProgress = nullptr;
    return false;
  }
  if (percent == 100 && SearchProgress) {
    CloseProgress(SearchProgress);
    return false;
  }
  return result;
}

// Called with total -1 to start, the byte total with each chunk, and -2 to finish. With a total of
// 2000, chunks of 500 and 1000 show 25 and then 75 percent. Returns false when the user cancelled,
// by button or Escape.
bool UpdateUnzipProgress(const char*, std::int64_t total, std::int64_t bytes) {
  if (!UnzipProgressEnabled) return true;
  // Avoids a division by zero for an archive whose files are all empty.
  if (total == 0) total = 1;
  if (total == -1) UnzipSum = 0;
  UnzipSum += bytes;
  const std::int64_t percent = total == -2 ? 100 : total < 0 ? 0 : UnzipSum * 100 / total;
  if (CurrentBook) UpdatePage(*CurrentBook);
  if (!UnzipProgress) {
    UnzipProgress = OpenProgress("Fortschritt des Entpackens");
    if (UnzipProgress) UnzipProgress->SetCaption(LoadResString(2142).c_str());
  }
  if (UnzipProgress) UnzipProgress->SetPercent(static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100)));
  bool stop = false;
  const bool escape = !PumpMessageStopOnEscape(&stop);
  // Taken before the object is deleted, because the return value still needs it after the pointer
  // has been cleared.
  const bool cancelled = UnzipProgress && UnzipProgress->Cancelled();
  if (cancelled) {
    // It closed itself; only the object is left.
    delete UnzipProgress;
    UnzipProgress = nullptr;
  }
  if (percent >= 100) CloseProgress(UnzipProgress);
  return !(cancelled || escape);
}

// ---- unpacking ----

int UnzipToFolder(const std::string& archive, const std::string& folder, bool keepFolders, bool overwrite) {
  std::string target = folder;
  // An empty folder means the archive's own folder.
  if (target.empty() && !GetFileDirectory(archive, target)) return kUnzipBadArchive;
  const fs::path root = platform::ToLinuxPath(WithBackslash(target));
  unzFile zip = unzOpen64(platform::ToLinuxPath(archive).c_str());
  if (!zip) return kUnzipBadArchive;
  struct TEntry {
    fs::path relative;
    std::uint64_t size;
    bool folder;
  };
  // One element per archive entry, in archive order. The second pass relies on this and walks the
  // archive in the same order.
  std::vector<TEntry> entries;
  std::int64_t total = 0;
  int result = kUnzipOk;
  // Every name is checked before anything is written.
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK && result == kUnzipOk; at = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    char stored[1024] = {};
    // The buffer is zeroed and one byte is held back, so a name that is too long is cut but still
    // terminated.
    if (unzGetCurrentFileInfo64(zip, &info, stored, sizeof stored - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
      result = kUnzipBadArchive;
      break;
    }
    const std::string name = stored;
    const bool isFolder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    fs::path relative;
    if (!SafeEntryName(name, relative)) {
      result = kUnzipBadArchive;
      break;
    }
    if (!isFolder && info.compression_method != 0 && info.compression_method != Z_DEFLATED)
      result = kUnzipUnsupportedMethod;
    // Without folders "docs/a.txt" becomes "a.txt". Entries of the same name from different
    // folders then share one target: the last one stays when overwriting, the first one when not.
    if (!keepFolders) relative = relative.filename();
    entries.push_back({relative, info.uncompressed_size, isFolder});
    total += static_cast<std::int64_t>(info.uncompressed_size);
  }
  if (result != kUnzipOk) {
    unzClose(zip);
    return result;
  }
  std::error_code error;
  fs::create_directories(root, error);
  UpdateUnzipProgress(archive.c_str(), -1, 0);
  std::vector<char> buffer(64 * 1024);
  std::size_t index = 0;
  // The index advances in the loop header, so the continue statements for folders and skipped
  // files keep it in step with the archive.
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK && result == kUnzipOk; at = unzGoToNextFile(zip), ++index) {
    const TEntry& entry = entries[index];
    if (entry.folder) {
      if (keepFolders) fs::create_directories(root / entry.relative, error);
      continue;
    }
    const fs::path out = root / entry.relative;
    // A skipped file adds nothing to the progress, so the gauge can stay below 100 until the
    // closing call.
    if (!overwrite && fs::exists(out, error)) continue;
    fs::create_directories(out.parent_path(), error);
    // A folder link already in the target must not lead the file elsewhere.
    const fs::path real = fs::weakly_canonical(out, error);
    // Both paths are taken with their links resolved. If /t is the target and /t/a links to /etc,
    // then /t/a/x becomes /etc/x, relative to /t "../etc/x", and the leading ".." stops the
    // unpacking.
    const fs::path inside = fs::relative(real, fs::weakly_canonical(root, error), error);
    if (error || inside.empty() || *inside.begin() == "..") {
      result = kUnzipBadArchive;
      break;
    }
    const std::string windowsOut = platform::ToWindowsPath(out.string());
    if (FileExists(windowsOut)) ::SetFileAttributes(windowsOut.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
      result = kUnzipBadArchive;
      break;
    }
    std::FILE* file = std::fopen(out.c_str(), "wb");
    if (!file) result = kUnzipWriteFailed;
    int got = 0;
    // A read returns the byte count, 0 at the end of the entry or a negative error. A file that
    // could not be opened has already set the result, so the loop never runs with a null file.
    while (result == kUnzipOk && (got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), file) != static_cast<std::size_t>(got))
        result = kUnzipWriteFailed;
      else if (!UpdateUnzipProgress(archive.c_str(), total, got))
        result = kUnzipCancelled;
    }
    // A checksum error counts as a bad archive. Other negative minizip codes are returned
    // unchanged, so callers need a default case.
    if (result == kUnzipOk && got < 0) result = got == UNZ_CRCERROR ? kUnzipBadArchive : got;
    // Buffered data is written by fclose, so a full disk may show up only here.
    if (file && std::fclose(file) != 0 && result == kUnzipOk) result = kUnzipWriteFailed;
    // minizip reports a wrong checksum when the entry is closed after being read to its end, so
    // this result matters even if every read succeeded.
    if (unzCloseCurrentFile(zip) == UNZ_CRCERROR && result == kUnzipOk) result = kUnzipBadArchive;
    // A half-written file is not left behind.
    if (result != kUnzipOk) fs::remove(out, error);
  }
  unzClose(zip);
  // Sent after failures too, because it is what takes the progress window away.
  UpdateUnzipProgress(archive.c_str(), -2, 0);
  return result;
}

// ---- copies ----

bool CopyFileInteractive(TBookStruct& book, const std::string& source, const std::string& targetFolder) {
  // Returns false for an empty source, a cancelled dialog, an empty path, a refused replacement
  // and a failed copy alike.
  if (source.empty()) return false;
  std::string path = targetFolder.substr(0, std::min(targetFolder.size(), kPathBuffer));
  if (!AskForFolder(book, Format(117, NameOf(source)), {}, {}, path) || path.empty()) return false;
  AddBackslash(path);
  const std::string target = path + NameOf(source);
  CreateDirectoryPath(path);
  if (FileExists(target) && AskReplace(book, target, false) != TReplace::Yes) return false;
  // The attributes are reset after the copy as well, so a copy of a read-only file does not stay
  // read-only.
  if (!CopyOne(source, target)) return false;
  ::SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  return true;
}

// Collects the file list first and copies afterwards, so files written during the copy are not
// picked up when the target lies inside the source. Empty subfolders are not recreated, since
// folders are made just for the files in them.
bool CopyFolderInteractive(TBookStruct& book, const std::string& source, const std::string& targetFolder,
                           bool subfolders, bool removeWriteProtection) {
  if (source.empty()) return false;
  std::string path = targetFolder.substr(0, std::min(targetFolder.size(), kPathBuffer));
  if (!AskForFolder(book, Format(118, source), {}, {}, path)) return false;
  UpdatePage(book);
  const HCURSOR before = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // Puts the old cursor back on every return from here on.
  struct TRestore {
    HCURSOR cursor;
    ~TRestore() { ::SetCursor(cursor); }
  } restore{before};
  if (path.empty()) return false;
  AddBackslash(path);
  const fs::path from = platform::ToLinuxPath(WithBackslash(source));
  const fs::path to = platform::ToLinuxPath(path);
  std::error_code error;
  if (!fs::is_directory(from, error)) return false;
  fs::create_directories(to, error);
  std::vector<fs::path> files;
  if (subfolders) {
    for (auto it = fs::recursive_directory_iterator(from, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->is_regular_file(error)) files.push_back(fs::relative(it->path(), from, error));
  } else {
    for (auto it = fs::directory_iterator(from, error); !error && it != fs::directory_iterator(); it.increment(error))
      if (it->is_regular_file(error)) files.push_back(it->path().filename());
  }
  // A failure while listing ends the action before the first file is copied.
  if (error) return false;
  for (const fs::path& relative : files) {
    const fs::path out = to / relative;
    fs::create_directories(out.parent_path(), error);
    const std::string windowsOut = platform::ToWindowsPath(out.string());
    if (fs::exists(out, error)) {
      const TReplace answer = AskReplace(book, windowsOut, true);
      // Cancel ends the whole copy and files already copied stay; No skips just this file.
      if (answer == TReplace::Cancel) return false;
      if (answer == TReplace::No) continue;
    }
    if (!CopyOne(platform::ToWindowsPath((from / relative).string()), windowsOut)) return false;
    if (removeWriteProtection) ::SetFileAttributes(windowsOut.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  return true;
}

// Appends the source's folder path without its drive to the target: for "C:\Data\Pics\" and
// "D:\New\" the drive "C:" is dropped and "\Data\Pics" follows "D:\New". A bare drive adds
// nothing.
std::string AppendSourceFolder(const std::string& source, const std::string& target) {
  std::string bare = source;
  while (!bare.empty() && bare.back() == '\\') bare.pop_back();
  std::string folder;
  // The made-up file name gives GetFileDirectory something to cut off, so the last folder of the
  // source is kept.
  GetFileDirectory(bare + "\\1.txt", folder);
  folder = folder.size() > 2 ? folder.substr(2) : std::string();
  std::string out = target;
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out + folder;
}

// Splits one text holding both paths: "C:\A D:\B" becomes "C:\A" and "D:\B". When the second text
// is already filled nothing changes, so a first path with blanks stays whole.
void SplitAtFirstBlank(std::string& first, std::string& second) {
  if (first.empty() || !second.empty()) return;
  first = Trim(first);
  const auto blank = first.find(' ');
  if (blank == std::string::npos) return;
  second = first.substr(blank + 1);
  first.resize(blank);
}

// Needed because Linux file names are case-sensitive. The folder is searched for a regular file
// whose name matches in lower case, and path gets the spelling on disk; without a match it is
// unchanged. The folder part itself is not searched this way.
bool FindFileIgnoringCase(std::string& path) {
  std::string folder;
  if (!GetFileDirectory(path, folder)) return false;
  const std::string wanted = Lower(NameOf(path));
  std::error_code error;
  for (auto it = fs::directory_iterator(platform::ToLinuxPath(folder), error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::string name = platform::ToWindowsPath(it->path().string());
    if (Lower(NameOf(name)) == wanted) {
      path = name;
      return true;
    }
  }
  return false;
}

// Starts the program in its own folder. The argument is passed as a single argv entry, so blanks
// in it need no quotes. Without wait, true means that the start succeeded; with wait, that waiting
// gave no negative result. The last parameter is ignored.
bool StartProgram(const char* program, const char* argument, bool wait, bool) {
  if (!program || !*program) return false;
  std::vector<std::string> argv{platform::ToLinuxArgument(program)};
  if (argument) argv.push_back(platform::ToLinuxArgument(argument));
  std::string folder;
  GetFileDirectory(program, folder);
  platform::ChildProcess process;
  const fs::path workIn = folder.empty() ? fs::path() : fs::path(platform::ToLinuxPath(folder));
  if (platform::Spawn(argv, workIn, &process) != 0) return false;
  if (!wait) return true;
  return process.Wait() >= 0;
}

// Splits at the first comma: "Viewer,setup.exe" gives the name "Viewer" and the installer
// "setup.exe". Without a comma the whole value is the installer, and the question uses the text
// for a missing name.
std::string InstallOfferQuestion(const std::string& value, std::string& installer) {
  const auto comma = value.find(',');
  const std::string name = comma == std::string::npos ? std::string() : value.substr(0, comma);
  installer = comma == std::string::npos ? value : value.substr(comma + 1);
  std::string text = LoadResString(2012);
  if (!name.empty())
    text += LoadResString(2013) + name + LoadResString(2014);
  else
    text += LoadResString(2015);
  return text;
}

// ---- the kinds ----

namespace {

// The first file resolved with the usage record's options; `extracted`
// tells whether the file container gave a copy.
std::string ResolveFirst(TActionCall& call, bool cleanUp, bool* extracted = nullptr) {
  // Works on a copy, so the action keeps its stored text and can be resolved anew on its next run.
  std::string path = call.Action.File1;
  TContainerActionInfo info;
  info.Extract = 1;
  info.Remember = cleanUp ? 1 : 0;
  call.Book.ResolveFile(&info, path, &call.Action.PathMode1, nullptr);
  if (extracted) *extracted = info.Extracted != 0;
  return path;
}

std::string ResolveSecondIfPlaceholder(TActionCall& call) {
  std::string path = call.Action.File2;
  // A target without a placeholder is used as written.
  if (HasPlaceholder(path)) call.Book.ResolveFile(nullptr, path, &call.Action.PathMode2, nullptr);
  return path;
}

void OfferInstallation(TActionCall& call, const std::string& document) {
  std::string extension;
  if (!GetFileExtension(document, extension, false) || extension.empty()) return;
  char value[512] = {};
  const std::string ini = GetProgramDirectory() + RuntimeIniName;
  ::GetPrivateProfileString("INSTALLATION", extension.c_str(), "", value, sizeof value, ini.c_str());
  // Without an entry for the extension no installation is offered.
  if (!*value) return;
  std::string installer;
  const std::string question = InstallOfferQuestion(value, installer);
  if (MessageBox(PageHandle(call.Book), question, ProgramTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  installer = Trim(installer);
  call.Book.ResolvePath(installer, 0, false);
  // WinExec takes a command line, so a path with blanks must be quoted to stay one program name.
  if (FileExists(installer)) ::WinExec(platform::QuoteArgument(installer).c_str(), SW_SHOWNORMAL);
}

}  // namespace

// While waiting, the frame window is minimised and shown again afterwards. By extension, one
// document is opened with its associated program; otherwise the first file is started with the
// second as its argument, in the first file's folder.
TActionEnd RunProgramOrDocument(TActionCall& call) {
  const TActionStruct& a = call.Action;
  const bool wait = (a.Flags & kWait) != 0;
  TFrameWindow* frame = call.Book.GetFrameWindow();
  HWND frameHandle = frame ? frame->GetHandle() : nullptr;
  const bool minimised = wait && frameHandle;
  if (minimised) frame->ShowWindow(SW_MINIMIZE);
  const bool byExtension = (a.Flags & kByExtension) != 0;
  if (!a.File1.empty() || byExtension) {
    const std::string first = ResolveFirst(call, true);
    std::string second = a.File2;
    TContainerActionInfo info;
    info.Extract = 1;
    info.Remember = 1;
    call.Book.ResolveFile(&info, second, &call.Action.PathMode2, nullptr);
    if (byExtension && (!first.empty() || !second.empty())) {
      // The second file takes precedence when both are given.
      const std::string document = second.empty() ? first : second;
      const bool opened =
          ShellExecuteAndWait(document.c_str(), nullptr, nullptr, SW_SHOWNORMAL, "open", wait, frameHandle);
      if (!opened && (a.Flags & kOfferInstall)) OfferInstallation(call, document);
    } else {
      std::string folder;
      GetFileDirectory(first, folder);
      ShellExecuteAndWait(first.c_str(), second.empty() ? nullptr : second.c_str(),
                          folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL, "open", wait, frameHandle);
    }
  }
  if (minimised) frame->ShowWindow(SW_SHOWNORMAL);
  return TActionEnd::Tail;
}

TActionEnd RunCopyFile(TActionCall& call) {
  bool extracted = false;
  const std::string source = ResolveFirst(call, false, &extracted);
  const std::string target = ResolveSecondIfPlaceholder(call);
  CopyFileInteractive(call.Book, source, target);
  // The extracted copy is removed whether or not the user went through with the copy.
  if (extracted) ::DeleteFile(source.c_str());
  return TActionEnd::Tail;
}

TActionEnd RunUnzipArchive(TActionCall& call) {
  bool extracted = false;
  const std::string archive = ResolveFirst(call, false, &extracted);
  std::string path = ResolveSecondIfPlaceholder(call);
  if (path.size() > kPathBuffer) path.resize(kPathBuffer);
  if (AskForFolder(call.Book, Format(2144, NameOf(archive)), call.Action.Text, call.Action.InfoText, path)) {
    // The overwrite flag is stored negated: existing files are replaced unless kNoOverwrite is
    // set.
    const int result = UnzipToFolder(archive, path, (call.Action.Flags & kKeepFolders) != 0,
                                     (call.Action.Flags & kNoOverwrite) == 0);
    // The last text also covers raw minizip codes that UnzipToFolder passes on.
    const int text = result == kUnzipOk                  ? 2141
                     : result == kUnzipCancelled         ? 2140
                     : result == kUnzipUnsupportedMethod ? 2152
                                                         : 2145;
    Inform(call.Book, text);
    const std::string start = Trim(call.Action.Text);
    if (result == kUnzipOk && !start.empty() && StartAfterUnpacking) {
      // A copy without the trailing backslash becomes the current directory; the backslash is
      // added afterwards to build the file's path.
      std::string folder = path;
      ::SetCurrentDirectory(folder.c_str());
      AddBackslash(folder);
      std::string file = folder + start;
      // Nothing is started when the unpacked folder does not hold the file under any spelling of
      // its case.
      if (FindFileIgnoringCase(file)) platform::ShellExecute(nullptr, file.c_str(), nullptr, nullptr, false, SW_SHOWNORMAL);
    }
  }
  if (extracted) ::DeleteFile(archive.c_str());
  return TActionEnd::Tail;
}

TActionEnd RunCopyFolder(TActionCall& call) {
  std::string source = call.Action.File1;
  std::string target = call.Action.File2;
  SplitAtFirstBlank(source, target);
  // Drops the leading blanks that remain when the two paths were separated by more than one. For
  // an empty or all-blank text the search returns npos, and the minimum limits the erase to the
  // text's length.
  target.erase(0, std::min(target.find_first_not_of(' '), target.size()));
  // The unresolved text is kept because the container lookup at the end needs the name as stored,
  // not the resolved path.
  const std::string stored = source;
  if (Lower(source) == "<currentdir>") {
    call.Book.ResolvePath(source, 0, false);
  } else {
    TContainerActionInfo info;
    info.Extract = 1;
    info.ListMode = 1;
    info.ListKind = (call.Action.Flags & kSubfolders) ? 12 : 10;
    call.Book.ResolveFile(&info, source, &call.Action.PathMode1, nullptr);
  }
  if (HasPlaceholder(target)) call.Book.ResolveFile(nullptr, target, &call.Action.PathMode2, nullptr);
  if (call.Action.Flags & kAppendSourceFolder) target = AppendSourceFolder(source, target);
  CopyFolderInteractive(call.Book, source, target, (call.Action.Flags & kSubfolders) != 0,
                        (call.Action.Flags & kRemoveWriteProtection) != 0);
  // A folder the container gave is a copy of its own.
  TFileContainerBase* container = ActiveFileContainer;
  TUSStrings listed(true);
  // The source is deleted only if resolving changed its path and the container lists the stored
  // name. A folder that was addressed directly has source equal to stored and must stay.
  if (container && source != stored && container->FindFile(stored, true, &listed, 0, nullptr)) {
    std::error_code error;
    fs::remove_all(platform::ToLinuxPath(source), error);
  }
  return TActionEnd::Tail;
}

TActionEnd RunLoadProject(TActionCall& call) {
  // Loading would discard unsaved changes, so the action stops with a message instead.
  if (BookModified) {
    Inform(call.Book, 1007);
    return TActionEnd::Tail;
  }
  if (!call.Book.PageWindow) return TActionEnd::Tail;
  std::string path;
  // Whatever extension the action names, the project file is looked for with ".zrt": "Course.txt"
  // becomes "Course.zrt".
  ChangeFileExtension(call.Action.File1, path, ".zrt");
  TContainerActionInfo info;
  info.Extract = 1;
  call.Book.ResolveFile(&info, path, &call.Action.PathMode1, nullptr);
  if (!FileExists(path)) return TActionEnd::Tail;
  CurrentBookPath = path;
  if (TObjectManager* manager = call.Book.ObjectManager()) {
    // Tracking and sizing refer to an object of the project being left, so both are reset before
    // the load.
    manager->TrackedObject = nullptr;
    manager->SizingHandle = -1;
  }
  // Page and book are taken out of the call beforehand, because the load replaces the list its
  // entry belongs to; after LoadProject just these locals are used.
  TObjectWindow* page = call.Book.PageWindow;
  TBookStruct& book = call.Book;
  book.LoadProject(path.c_str());
  if (page->GetHandle()) ::InvalidateRect(page->GetHandle(), nullptr, TRUE);
  PumpAllMessages();
  // The pending list was replaced: nothing of this call's entry is left.
  return TActionEnd::SkipTail;
}

// Without the flags for a new browser or for waiting, the system opens the address. Otherwise the
// program associated with ".htm" is started directly, which gives a process that can be waited
// for.
TActionEnd RunOpenAddress(TActionCall& call) {
  const std::string address = ResolveFirst(call, false);
  if (address.empty()) return TActionEnd::Tail;
  const std::uint32_t flags = call.Action.Flags;
  if (!(flags & (kNewBrowser | kWait))) {
    platform::ShellExecute("open", address.c_str(), nullptr, nullptr, false, SW_SHOWNORMAL);
    return TActionEnd::Tail;
  }
  std::string browser;
  // Without an associated program nothing is opened; there is no fallback to the system's way.
  if (!GetAssociatedOpenCommand(".htm", browser) || browser.empty()) return TActionEnd::Tail;
  const bool wait = (flags & kWait) != 0;
  TFrameWindow* frame = call.Book.GetFrameWindow();
  const bool minimised = wait && frame && frame->GetHandle();
  if (minimised) frame->ShowWindow(SW_MINIMIZE);
  StartProgram(browser.c_str(), address.c_str(), wait, false);
  if (minimised) frame->ShowWindow(SW_SHOWNORMAL);
  return TActionEnd::Tail;
}
