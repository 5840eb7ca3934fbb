#include "actions/text_actions.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/object_manager.h"
#include "book/object_window.h"
#include "book/path_resolver.h"
#include "book/program_title.h"
#include "objects/text_doc_data.h"
#include "objects/text_doc_object.h"
#include "objects/text_object.h"
#include "objects/transp_text_doc_object.h"
#include "platform/clipboard.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace {

constexpr std::int16_t kTextType = 0;
constexpr std::int16_t kTextDocType = 8;
constexpr std::int16_t kTranspTextDocType = 15;
constexpr const char* kNotBuiltText = "Diese Funktion ist noch nicht implementiert!";

TObjectElement* FindTarget(TActionCall& call) {
  TObjectManager* manager = call.Book.ObjectManager();
  return manager ? manager->FindObject(call.Action.TargetId) : nullptr;
}

HWND PageHandle(TActionCall& call) { return call.Book.PageWindow ? call.Book.PageWindow->GetHandle() : nullptr; }

void RunRichTextCommand(TActionCall& call, const std::string& command) {
  TObjectElement* object = FindTarget(call);
  if (auto* doc = dynamic_cast<TTextDocObject*>(object))
    doc->RunLinkCommand(command, true);
  else if (auto* transparent = dynamic_cast<TTranspTextDocObject*>(object))
    transparent->RunLinkCommand(command, true);
}

// A rich-text record's text: the linked file's plain text, else the
// stored text as it is.
std::string RichTextOf(TObjectElement& object, TTextDocData* data) {
  if (!data) return {};
  if (!data->IsLinked()) return data->Text;
  std::string text = data->FileName;
  int a = 0, b = 0;
  return object.ResolveFileRef(0, text, a, b) ? text : std::string();
}

std::string TextOf(TObjectElement& object) {
  switch (object.Info.Type) {
    case kTextType:
      if (auto* text = dynamic_cast<TTextObject*>(&object); text && text->GetTextData())
        return text->GetTextData()->Text;
      return {};
    case kTextDocType:
      if (auto* doc = dynamic_cast<TTextDocObject*>(&object)) return RichTextOf(object, doc->GetTextDocData());
      return {};
    case kTranspTextDocType:
      if (auto* doc = dynamic_cast<TTranspTextDocObject*>(&object)) return RichTextOf(object, doc->GetTextDocData());
      return {};
    default:
      return {};
  }
}

void SwitchTooltips(TActionCall& call, bool on) {
  TooltipsEnabled = on ? 1 : 0;
  TObjectWindow* page = call.Book.PageWindow;
  if (page && page->GetHandle() && page->IsWindow() && page->ToolTips) page->ToolTips->Activate(on);
}

}  // namespace

TActionEnd RunRichTextBack(TActionCall& call) {
  RunRichTextCommand(call, "NAVIGATE=BACK");
  return TActionEnd::Tail;
}

TActionEnd RunRichTextForward(TActionCall& call) {
  RunRichTextCommand(call, "NAVIGATE=FORWARD");
  return TActionEnd::Tail;
}

TActionEnd RunVideoFullScreen(TActionCall& call) {
  MessageBox(PageHandle(call), kNotBuiltText, ProgramTitle, MB_ICONINFORMATION);
  return TActionEnd::Tail;
}

TActionEnd RunTextToClipboard(TActionCall& call) {
  TObjectElement* object = FindTarget(call);
  if (!object) return TActionEnd::Tail;
  const std::int16_t type = object->Info.Type;
  if (type != kTextType && type != kTextDocType && type != kTranspTextDocType) return TActionEnd::Tail;
  try {
    if (!OpenClipboard(PageHandle(call))) return TActionEnd::Tail;
    const std::string text = TextOf(*object);
    // An empty text still empties the clipboard.
    if (EmptyClipboard() && !text.empty()) {
      if (HGLOBAL block = GlobalAlloc(GHND, text.size() + 1)) {
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
      }
    }
    CloseClipboard();
  } catch (...) {
    CloseClipboard();
  }
  return TActionEnd::Tail;
}

TActionEnd RunFileToShellClipboard(TActionCall& call) {
  std::string path = call.Action.File1;
  TContainerActionInfo info;
  info.Extract = 1;
  call.Book.ResolveFile(&info, path, &call.Action.PathMode1, nullptr);
  // A copy taken out of the file container must outlive a later paste.
  if (info.Extracted && path != call.Action.File1) TempFileKiller().Add(path);
  ShellClipboardCopyFile(path);
  return TActionEnd::Tail;
}

TActionEnd RunTooltipsOn(TActionCall& call) {
  SwitchTooltips(call, true);
  return TActionEnd::Tail;
}

TActionEnd RunTooltipsOff(TActionCall& call) {
  SwitchTooltips(call, false);
  return TActionEnd::Tail;
}

bool ShellClipboardCopyFile(const std::string& path) {
  if (path.empty()) return false;
  return platform::SetClipboardFile(platform::ToLinuxPath(path));
}

void TTempFileKiller::Add(const std::string& path) {
  if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
}

void TTempFileKiller::KillAll() {
  for (const std::string& file : files_) {
    std::error_code ignored;
    std::filesystem::remove(platform::ToLinuxPath(file), ignored);
  }
  files_.clear();
}

TTempFileKiller& TempFileKiller() {
  static TTempFileKiller killer;
  return killer;
}
