/*
 * Steers an HTML-window object by turning the action's kind into an index into a table of member
 * function pointers. The target comes from the book's object manager, and one kind sets content
 * instead of calling a command. Each way out returns Tail.
 */
#include "actions/html_actions.h"

#include <iterator>

#include "book/book_struct.h"
#include "book/object_manager.h"
#include "objects/ie_object.h"

namespace {

using TCommand = bool (TIEObject::*)();

// Kinds 59 to 70 in order; 63 goes to an address and has no command.
constexpr TCommand kCommands[] = {
    &TIEObject::GoForward,        &TIEObject::Stop,           &TIEObject::Refresh,
    &TIEObject::GoHome,           nullptr,                    &TIEObject::ViewFontsLargest,
    &TIEObject::ViewFontsLarge,   &TIEObject::ViewFontsMedium, &TIEObject::ViewFontsSmall,
    &TIEObject::ViewFontsSmallest, &TIEObject::Print,         &TIEObject::GoBack,
};
constexpr int kFirstKind = 59;
constexpr int kGotoAddress = 63;

}  // namespace

TActionEnd RunHtmlWindowCommand(TActionCall& call) {
  const int at = call.Action.Kind - kFirstKind;
  // Kind 59 gives index 0 and kind 70 gives 11; other kinds leave here, before the table is read.
  if (at < 0 || at >= static_cast<int>(std::size(kCommands))) return TActionEnd::Tail;
  TObjectManager* manager = call.Book.ObjectManager();
  auto* html = manager ? dynamic_cast<TIEObject*>(manager->FindObject(call.Action.TargetId)) : nullptr;
  if (!html) return TActionEnd::Tail;
  // The address as stored: the object resolves it itself.
  if (call.Action.Kind == kGotoAddress)
    html->SetContent(call.Action.File1);
  else
    (html->*kCommands[at])();
  return TActionEnd::Tail;
}
