/*
 * Passes installation and basket actions on to two service objects that are plugged in through the
 * setters below. Both pointers are shared by the whole program and start out null: the
 * installation kinds then leave out the service call, and the basket kinds find no view and stop.
 * Files named by an action first go through the book's resolver.
 */
#include "actions/install_actions.h"

#include "base/files.h"
#include "base/strings.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "book/path_resolver.h"
#include "book/object_window.h"
#include "book/program_title.h"
#include "platform/message_box.h"

namespace {

TInstallerActions* Installer = nullptr;
TBasketActions* Basket = nullptr;

constexpr int kSelectFirst = 2429;

// Resolved with extraction and without a file mode, so that a book running
// from its container finds the file copied out beside it.
std::string ResolveExtracted(TBookStruct& book, const std::string& name) {
  std::string path = name;
  TContainerActionInfo info;
  info.Extract = 1;
  // Rewrites path in place; callers get what it holds afterwards.
  book.ResolveFile(&info, path, nullptr, nullptr);
  return path;
}

// A non-null result also proves that Basket is set, which the callers rely on when they use it
// without a test of their own.
TObjectElement* FindTableView(TActionCall& call) {
  TObjectManager* manager = call.Book.ObjectManager();
  TObjectElement* object = manager ? manager->FindObject(call.Action.TargetId) : nullptr;
  return object && Basket && Basket->IsTableView(*object) ? object : nullptr;
}

void OrderWizard(TActionCall& call) {
  Basket->RunOrderWizard(call.Book.PageWindow, 0, true, call.Action.TargetId);
}

}  // namespace

// Only the pointer is kept, so the services must live as long as they are installed. The returned
// pointer lets a caller put the former ones back.
TInstallerActions* SetInstallerActions(TInstallerActions* services) {
  TInstallerActions* before = Installer;
  Installer = services;
  return before;
}

TBasketActions* SetBasketActions(TBasketActions* services) {
  TBasketActions* before = Basket;
  Basket = services;
  return before;
}

TActionEnd RunRegisterInstallation(TActionCall& call) {
  const std::string description = ResolveExtracted(call.Book, call.Action.File1);
  if (Installer) Installer->RegisterInstallDescription(description, call.Action.File2);
  // The description's two companions come out of the container beside it.
  for (const char* extension : {".tmp", ".dat"}) {
    std::string companion;
    ChangeFileExtension(call.Action.File1, companion, extension);
    // Called for the extraction alone; the resolved path is dropped.
    ResolveExtracted(call.Book, companion);
  }
  return TActionEnd::Tail;
}

TActionEnd RunChooseProgramGroup(TActionCall& call) {
  if (Installer) Installer->ChooseProgramGroup(call.Action.File2);
  return TActionEnd::Tail;
}

TActionEnd RunChooseTargetDirectory(TActionCall& call) {
  if (Installer) Installer->ChooseTargetDirectory(call.Action.File2);
  return TActionEnd::Tail;
}

TActionEnd RunInstallation(TActionCall& call) {
  if (Installer) Installer->RunInstallation(call.Action.File2);
  return TActionEnd::Tail;
}

TActionEnd RunAddToBasket(TActionCall& call) {
  TObjectElement* view = FindTableView(call);
  if (!view) return TActionEnd::Tail;
  // Ordering needs at least one added row; with 0 the user is told to select something first.
  if (Basket->AddSelectionToBasket(*view) > 0) {
    OrderWizard(call);
    return TActionEnd::Tail;
  }
  TFrameWindow* frame = call.Book.GetFrameWindow();
  MessageBox(frame ? frame->GetHandle() : nullptr, LoadResString(kSelectFirst), ProgramTitle,
             MB_OK | MB_ICONINFORMATION);
  return TActionEnd::Tail;
}

TActionEnd RunEditBasket(TActionCall& call) {
  // The view is only checked here; the basket keeps its contents.
  if (FindTableView(call)) OrderWizard(call);
  return TActionEnd::Tail;
}
