/*
 * Prints along two routes. Documents go to the shell's print verb, and a text object whose named
 * file does not exist is first written to a temporary file. Pictures, whether from an object, a
 * file or a grab of the page, reach PrintPictureOfSlot as a memory block and are printed with the
 * settings kept for their slot. The slots, the slide access and the list of temporary files are
 * shared by the whole process. The actions end with Tail even when nothing was printed.
 */
#include "actions/print_actions.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/base_statics.h"
#include "base/files.h"
#include "base/picture_access.h"
#include "base/shell.h"
#include "base/strings.h"
#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/path_resolver.h"
#include "book/program_title.h"
#include "objects/picture_object.h"
#include "objects/text_doc_object.h"
#include "objects/transp_text_doc_object.h"
#include "pictures/dib_draw.h"
#include "pictures/picture_loader.h"
#include "pictures/picture_printing.h"
#include "platform/dib.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/window/cursors.h"
#include "platform/message_box.h"
#include "platform/window/user.h"
#include "platform/window/window_text.h"

namespace {

constexpr std::int16_t kPictureType = 1;
constexpr std::int16_t kTextDocType = 8;
constexpr std::int16_t kTranspTextDocType = 15;
constexpr std::int16_t kSlideWindowType = 16;

// The TPrintSlot value is the index into this array without a range check, so a new slot needs the
// size raised with it.
std::array<TPrintSlotState, 4>& Slots() {
  static std::array<TPrintSlotState, 4> kept;
  return kept;
}

// While this is null, slide windows print nothing and show no message.
TSlidePictureAccess SlidePicture = nullptr;

// Temporary copies of embedded documents handed to the printing program;
// they go when the program ends, when that program is surely done.
struct TTempFiles {
  std::vector<std::string> Files;
  ~TTempFiles() { DeleteAll(); }
  // The list is emptied as well, so that a later call, the destructor's included, does not delete
  // the same names again.
  void DeleteAll() {
    for (const std::string& file : Files) ::DeleteFile(file.c_str());
    Files.clear();
  }
};
TTempFiles& TempFiles() {
  static TTempFiles files;
  return files;
}

TObjectElement* FindTarget(TActionCall& call) {
  TObjectManager* manager = call.Book.ObjectManager();
  return manager ? manager->FindObject(call.Action.TargetId) : nullptr;
}

HWND FrameHandle(TActionCall& call) {
  TFrameWindow* frame = call.Book.GetFrameWindow();
  return frame ? frame->GetHandle() : nullptr;
}

// Does not wait for the printing program, so the file has to outlive this call; that is why
// temporary copies are listed for later deletion and not removed after printing.
void PrintWithProgram(TActionCall& call, const std::string& file) {
  ShellExecuteAndWait(file.c_str(), nullptr, nullptr, SW_SHOWNORMAL, "print", false, FrameHandle(call));
}

// The embedded text of a rich-text object in a temporary file of the
// document's type.
std::string EmbeddedDocumentFile(TTextDocObject& object, const std::string& documentName) {
  std::string extension;
  // The extension decides which program the shell starts, so a document name without one, such as
  // "notes", is given .txt.
  if (!GetFileExtension(documentName, extension, true) || extension.empty()) extension = ".txt";
  // Just the unique name is wanted here: the text is written under the same name with the
  // document's extension, and nothing is to stay behind under the first one.
  std::string temp;
  MakeTempFileName(temp, "tmp");
  ::DeleteFile(temp.c_str());
  std::string file;
  ChangeFileExtension(temp, file, extension);
  // A rich-text document is shown by its rich window, and its stored form
  // is what a printing program reads; plain text is the edit's.
  std::string text;
  if (object.RichWindow && object.GetTextDocData()) {
    text = object.GetTextDocData()->Text;
  } else {
    HWND edit = static_cast<TEdit&>(object).GetHandle();
    if (const int length = ::GetWindowTextLength(edit); length > 0) {
      // GetWindowText also writes a terminator, which needs the extra character, and the second
      // resize cuts the string to the count copied. A text of 5 characters gets a buffer of 6 and
      // ends as a string of 5.
      text.resize(static_cast<std::size_t>(length) + 1);
      text.resize(static_cast<std::size_t>(::GetWindowText(edit, text.data(), length + 1)));
    }
  }
  std::FILE* out = std::fopen(platform::ToLinuxPath(file).c_str(), "wb");
  if (!out) return file;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  TempFiles().Files.push_back(file);
  return file;
}

// The page window's client area as the screen shows it, dialogs over it
// included; the window's own picture where the screen cannot be read.
HGLOBAL PagePicture(TActionCall& call) {
  TObjectWindow* page = call.Book.PageWindow;
  QWidget* widget = page ? page->ClientWidget() : nullptr;
  if (!widget) return nullptr;
  QImage image;
  if (QScreen* screen = widget->screen()) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    image = screen->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
  }
  // A grab whose size differs from the widget's counts as unreadable too. The widget then draws
  // itself, without whatever lies over it.
  if (image.isNull() || image.size() != widget->size()) image = widget->grab().toImage();
  if (image.isNull()) return nullptr;
  TDib dib = platform::DibFromImage(image.convertToFormat(QImage::Format_RGB32), 24);
  // The copy does not depend on the local dib, which goes at the end of this function; the caller
  // owns it and frees it with GlobalFree.
  return dib.IsOK() ? CopyGlobalBlock(dib.Handle()) : nullptr;
}

}  // namespace

const TPrintSlotState& PrintSlot(TPrintSlot slot) { return Slots()[static_cast<std::size_t>(slot)]; }

const std::vector<std::string>& PrintTempFiles() { return TempFiles().Files; }
void DeletePrintTempFiles() { TempFiles().DeleteAll(); }

void ResetPrintSlots() {
  for (TPrintSlotState& state : Slots()) state = TPrintSlotState{};
}

// Returns the access used before, so that a caller can put it back.
TSlidePictureAccess SetSlidePictureAccess(TSlidePictureAccess access) {
  const TSlidePictureAccess before = SlidePicture;
  SlidePicture = access;
  return before;
}

// The block stays the caller's: it may belong to a picture object, so it is not freed here.
bool PrintPictureOfSlot(TActionCall& call, TPrintSlot slot, HGLOBAL packedDib) {
  TPrintSlotState& state = Slots()[static_cast<std::size_t>(slot)];
  // Another sender brings its own settings; the same sender finds what the
  // user chose the last time.
  if (state.Sender != call.Action.SenderId) {
    // Just the last sender is remembered for a slot. After prints by senders 12 and 15, another by
    // 12 loads the action's settings again and drops what the user had chosen.
    state.Settings = call.Action.GetPrintInfo();
    state.Sender = call.Action.SenderId;
  }
  const bool printed =
      PrintPictureWithSetup(call.Book.PageWindow, state.Settings, packedDib, ProgramTitle.c_str(), true, GetPrinter());
  // The focus goes back to the page whether or not anything was printed, since the print setup may
  // have taken it.
  if (call.Book.PageWindow && call.Book.PageWindow->GetHandle()) ::SetFocus(call.Book.PageWindow->GetHandle());
  return printed;
}

TActionEnd RunPrintDocumentFile(TActionCall& call) {
  std::string path = call.Action.File1;
  TContainerActionInfo info;
  // Another program has to open the document, so it is taken out of the file container.
  // RunPrintPictureFile leaves both flags unset and loads the picture itself.
  info.Extract = 1;
  info.Remember = 1;
  call.Book.ResolveFile(&info, path, &call.Action.PathMode1, nullptr);
  PrintWithProgram(call, path);
  return TActionEnd::Tail;
}

TActionEnd RunPrintObjectDocument(TActionCall& call) {
  TObjectElement* target = FindTarget(call);
  if (!target) return TActionEnd::Tail;
  std::string file;
  if (target->Info.Type == kTextDocType) {
    if (auto* doc = dynamic_cast<TTextDocObject*>(target); doc && doc->GetTextDocData()) {
      file = doc->GetTextDocData()->FileName;
      // The named file is preferred while it exists; the text held by the object is the fallback.
      if (!FileExists(file)) file = EmbeddedDocumentFile(*doc, file);
    }
  } else if (target->Info.Type == kTranspTextDocType) {
    // There is no fallback to embedded text for this type: the file name goes to the shell as it
    // stands.
    if (auto* doc = dynamic_cast<TTranspTextDocObject*>(target); doc && doc->GetTextDocData())
      file = doc->GetTextDocData()->FileName;
  }
  // An empty name is the helper's to report.
  PrintWithProgram(call, file);
  return TActionEnd::Tail;
}

TActionEnd RunPrintObjectPicture(TActionCall& call) {
  TObjectElement* target = FindTarget(call);
  if (!target) return TActionEnd::Tail;
  if (target->Info.Type == kPictureType) {
    auto* picture = dynamic_cast<TPicObject*>(target);
    TPictureData* data = picture ? picture->GetPictureData() : nullptr;
    // The handle still belongs to the picture object and must not be freed, unlike the slide
    // picture below.
    if (data && data->Picture && data->Picture->IsOK())
      PrintPictureOfSlot(call, TPrintSlot::ObjectPicture, data->Picture->Handle());
  } else if (target->Info.Type == kSlideWindowType && SlidePicture) {
    HGLOBAL current = SlidePicture(*target);
    // A slide window without a current picture is reported to the user, whereas a picture object
    // without a valid one is passed over silently.
    if (!current) {
      HWND page = call.Book.PageWindow ? call.Book.PageWindow->GetHandle() : nullptr;
      MessageBox(page, LoadResString(2156), ProgramTitle, MB_OK | MB_ICONINFORMATION);
      return TActionEnd::Tail;
    }
    PrintPictureOfSlot(call, TPrintSlot::SlidePicture, current);
    GlobalFree(current);
  }
  return TActionEnd::Tail;
}

TActionEnd RunPrintPictureFile(TActionCall& call) {
  std::string path = call.Action.File1;
  TContainerActionInfo info;
  call.Book.ResolveFile(&info, path, &call.Action.PathMode1, nullptr);
  // The wait cursor is set before loading and stays through printing; the earlier one is put back
  // even when the file could not be loaded.
  const HCURSOR before = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  if (HGLOBAL picture = LoadPictureFile(path)) {
    PrintPictureOfSlot(call, TPrintSlot::PictureFile, picture);
    GlobalFree(picture);
  }
  ::SetCursor(before);
  return TActionEnd::Tail;
}

TActionEnd RunPrintPage(TActionCall& call) {
  // The page is captured before the print setup can open, so the setup does not appear in the
  // picture. Without a page window nothing is printed.
  if (HGLOBAL picture = PagePicture(call)) {
    PrintPictureOfSlot(call, TPrintSlot::Page, picture);
    GlobalFree(picture);
  }
  return TActionEnd::Tail;
}
