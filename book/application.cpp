#include "book/application.h"

#include <exception>
#include <utility>

#include "base/common_dialogs.h"
#include "base/field_io.h"
#include "base/files.h"
#include "base/shell.h"
#include "base/video_mode.h"
#include "book/book_file.h"
#include "book/book_struct.h"
#include "book/frame_options.h"
#include "book/object_element.h"
#include "book/object_window.h"
#include "book/password_sessions.h"
#include "book/player_libraries.h"
#include "book/program_title.h"
#include "book/startup.h"
#include "book/transition_manager.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/resource_strings.h"
#include "platform/window/user.h"
#include "shop/dial_up.h"

namespace {

TFrameMenuHandler* g_frameMenuHandler = nullptr;

constexpr std::int32_t kPageHeaderSize = 48;
constexpr std::int32_t kSectionDirectoryField = 32;
constexpr int kPageOptionsSection = 4;

bool IsFrameMenuMessage(UINT msg) {
  return msg == WM_DRAWITEM || msg == WM_MEASUREITEM || msg == WM_INITMENU || msg == WM_INITMENUPOPUP ||
         msg == WM_MENUCHAR || msg == WM_MENUSELECT;
}

// The first page's own options, when its page record carries them: the
// page header's section directory, its page-options section with
// HasOwnOptions and the record after it. False only when the record was
// there and its read failed.
bool ReadFirstPageOptions(TFieldReader& r, std::int32_t pageTableOffset, TBookPreview& preview) {
  std::int32_t count = 0;
  if (!r.SeekTo(static_cast<std::int64_t>(pageTableOffset) + 4) || !r.Int32(count) || count == 0) return true;
  std::int32_t pageOffset = -1, pageId = 0;
  if (!r.Int32(pageOffset) || !r.Int32(pageId) || pageOffset < 0) return true;
  std::int32_t directory = -1;
  if (!r.SeekTo(static_cast<std::int64_t>(pageOffset) + kSectionDirectoryField) || !r.Int32(directory) ||
      directory == -1)
    return true;
  std::int32_t sections[6] = {-1, -1, -1, -1, -1, -1};
  if (!r.SeekTo(directory)) return true;
  for (std::int32_t& s : sections)
    if (!r.Int32(s)) return true;
  if (sections[kPageOptionsSection] == -1) return true;
  std::int16_t hasOwn = 0;
  if (!r.SeekTo(static_cast<std::int64_t>(directory) + sections[kPageOptionsSection]) || !r.Int16(hasOwn) ||
      hasOwn == 0)
    return true;
  preview.FirstPageHasOptions = true;
  return preview.FirstPageOptions.Read(r, true, kBookSessionId) == TReadStatus::Ok;
}

}  // namespace

TFrameMenuHandler* FrameMenuHandler() { return g_frameMenuHandler; }

TFrameMenuHandler* SetFrameMenuHandler(TFrameMenuHandler* handler) {
  return std::exchange(g_frameMenuHandler, handler);
}

// ---- the frame ----

TZAVDecoratedFrame::TZAVDecoratedFrame(TWindow* parent, const char* title, TWindow* client, bool, TModule* module)
    : TDecoratedFrame(parent, title, client, false, module) {}

LRESULT TZAVDecoratedFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsFrameMenuMessage(msg) && g_frameMenuHandler) {
    LRESULT result = 0;
    if (g_frameMenuHandler->HandleMenuMessage(*this, msg, wParam, lParam, result)) return result;
  }
  return TDecoratedFrame::WindowProc(msg, wParam, lParam);
}

void TZAVDecoratedFrame::CleanupWindow() {
  closing_ = true;
  TDecoratedFrame::CleanupWindow();
}

void TZAVDecoratedFrame::ClientClosed() {
  if (!closing_ && GetHandle()) PostMessage(WM_CLOSE);
}

// ---- the book's first look ----

TBookPreview PreviewBook(const std::string& path) {
  TBookPreview preview;
  TFile file;
  if (!file.Open(path, TFile::ReadOnly | TFile::TypeBinary)) return preview;
  TFieldReader r(file);
  FileHeader header;
  if (!header.Read(r)) return preview;
  std::uint32_t magic = 0;
  if (header.PageTableOffset >= 0 && r.SeekTo(header.PageTableOffset)) r.UInt32(magic);
  // A file without the page table is no book: nothing of it is read as
  // options (which could ask for a password).
  if (magic != RecordMagic) return preview;
  if (!ReadFirstPageOptions(r, header.PageTableOffset, preview)) {
    preview.OptionsRefused = true;
    return preview;
  }
  preview.Recognised = true;
  if (!r.SeekTo(kBookOptionsOffset) || preview.BookOptions.Read(r, true, kBookSessionId) != TReadStatus::Ok) {
    preview.OptionsRefused = true;
    return preview;
  }
  CheckSystemConditions(preview.BookOptions);
  return preview;
}

// ---- the main-window set-up ----

void TMyApp::EndAtOnce(TZAVDecoratedFrame* frame) {
  EndedAtOnce = true;
  PageWindow = nullptr;
  SetMainWindow(nullptr);
  delete frame;
}

void TMyApp::InitMainWindow() {
  EndedAtOnce = false;
  PageWindow = nullptr;
  ProgramInfo.Refresh();
  DesignMode = 0;

  std::string parameter;
  GetCommandLineParameter(parameter, false);
  std::string book = LocateBook(parameter).Book;

  if (book.empty() || !FileExists(book)) {
    char name[MAX_PATH] = {};
    const std::string filter = platform::LoadResString(kOpenBookFilterString);
    if (RunFileDialog(nullptr, name, true, filter.c_str(), nullptr, kOpenBookDialogFlags, nullptr, nullptr))
      book = name;
    else
      book.clear();
  }

  TBookPreview preview;
  if (!book.empty() && FileExists(book)) {
    CurrentBookPath = book;
    preview = PreviewBook(book);
    if (preview.OptionsRefused) return EndAtOnce(nullptr);
  }

  TObjectWindow* pageWindow = nullptr;
  if (preview.Recognised) {
    const TBookStructOptions& o = preview.BookOptions;
    CVideoMode best;
    if (o.DisplayModeSwitch && FindBestVideoMode(o.DisplayMode, best) && !(best == SavedVideoMode))
      SetVideoMode(best);
    pageWindow = new TObjectWindow(nullptr, book.c_str());
    if (o.Flags2 & kOpt2SunkenClient) pageWindow->Attr.ExStyle |= WS_EX_CLIENTEDGE;
  }

  auto* frame = new TZAVDecoratedFrame(nullptr, ProgramTitle.c_str(), pageWindow);
  SetMainWindow(frame);
  PageWindow = pageWindow;
  const TBookStructOptions& windowOptions = preview.FirstPageHasOptions ? preview.FirstPageOptions : preview.BookOptions;
  if (pageWindow)
    ApplyWindowOptions(frame, windowOptions, false, (preview.BookOptions.Flags2 & kOpt2SunkenClient) != 0);

  if (!pageWindow) return EndAtOnce(frame);

  frame->ShowWindow(SW_SHOW);
  if (!AcceptColourDepth(frame->GetHandle())) return EndAtOnce(frame);
}

bool AcceptColourDepth(HWND owner) {
  if (ProgramInfo.ColorDepth > 8) return true;
  const std::string warning = platform::ReadProfileString(ProgramInfo.ProgramDirText + RuntimeIniName, "MESSAGES",
                                                          "NOHIGHCOLOR", "", kTaskNameSize);
  return warning.empty() || MessageBox(owner, warning, ProgramTitle, MB_OKCANCEL) != IDCANCEL;
}

// ---- the run ----

namespace {

void RestoreDisplayMode() {
  CVideoMode now;
  if (GetCurrentVideoMode(now) && !(now == SavedVideoMode)) SetVideoMode(SavedVideoMode);
}

void ExitPlayers() {
  TQTPlayerWndLoader& movie = QTPlayerLoader();
  if (movie.Load() && movie.ExitQT) movie.ExitQT();
  TMPlayerWndLoader& media = MPlayerLoader();
  if (media.Load() && media.ExitMP) media.ExitMP();
}

void DeleteTransitionManager() {
  delete TransitionManager;
  TransitionManager = nullptr;
}

}  // namespace

int OwlMain(int, char**) {
  std::unique_ptr<TMyApp> app;
  try {
    ProgramInfo.Refresh();
    GetCurrentVideoMode(SavedVideoMode);
    app = std::make_unique<TMyApp>();
    // OLE has no counterpart here.
    TQTPlayerWndLoader& movie = QTPlayerLoader();
    if (movie.Load() && movie.InitQT) movie.InitQT();
    TMPlayerWndLoader& media = MPlayerLoader();
    if (media.Load() && media.InitMP) media.InitMP();
    TransitionManager = new TTransitionManager();

    app->nCmdShow = SW_SHOWNORMAL;
    const int exitCode = app->Run();
    if (app->EndedAtOnce) {
      DeleteTransitionManager();
      app.reset();
      CloseFileContainer();
      return 0;
    }
    DeleteTransitionManager();
    ExitPlayers();
    HangUpDialUpAtExit();
    // Only a window of this process is told; any other number is ignored.
    if (CallerWindow && IsWindow(CallerWindow)) ::PostMessage(CallerWindow, WM_SYSTEMTIMER_TICK, 0, 0);
    RestoreDisplayMode();
    app.reset();
    CloseFileContainer();
    return exitCode;
  } catch (...) {
    RestoreDisplayMode();
    MessageBox(nullptr, kProgramErrorText, ProgramTitle, MB_OK | MB_ICONINFORMATION);
    DeleteTransitionManager();
    app.reset();
    CloseFileContainer();
    return kProgramErrorExitCode;
  }
}
