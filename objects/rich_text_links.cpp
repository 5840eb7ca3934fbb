/*
 * Runs the commands behind link spots and keeps two lists per object, one of documents and one of
 * commands. RunRichTextCommand records the command as its caller asks and then takes the branch of
 * the first keyword that matches, so a replay through RichTextCommandBack or
 * RichTextCommandForward follows the same path as a click. Document loads push an undo step before
 * they call SetContent, while page jumps are queued with the book's time manager. Each list has a
 * cursor, an index that is -1 until the list is first used.
 */
#include "objects/rich_text_links.h"

#include <cstdlib>

#include "base/files.h"
#include "base/strings.h"
#include "book/book_struct.h"
#include "book/object_element.h"
#include "book/program_title.h"
#include "objects/text_doc_data.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "platform/shell.h"
#include "platform/text_codec.h"
#include "platform/window/styles.h"

namespace {

constexpr std::int32_t kLinkTimeOut = 600000;

// The argument after the keyword, or false when the text lacks it.
bool FindKeyword(const std::string& lower, const std::string& text, std::string_view keyword, std::string& argument) {
  // The position found in the lowered copy cuts the original, so both must have the same length
  // and the keyword must be given in lower case. It may stand anywhere in the text:
  // "LoadRTF=Docs\B.rtf" gives "Docs\B.rtf", with its case kept.
  const std::size_t at = lower.find(keyword);
  if (at == std::string::npos) return false;
  argument = text.substr(at + keyword.size());
  return true;
}

void PushDocumentStep(TObjectElement& object, const TTextDocData& record) {
  if (DesignMode || !CurrentBook) return;
  auto step = std::make_unique<TUndoActionInfo>();
  step->Kind = TUndoActionInfo::kTextDocument;
  step->Object = object.Info.Id;
  // Callers come here before SetContent, so the step holds the file name from before the load.
  step->Text = record.FileName;
  CurrentBook->PushHistoryStep();
  CurrentBook->GetHistoryStep().push_back(std::move(step));
}

void ShowListEnd(TObjectElement& object, int string) {
  HWND owner = object.Parent ? object.Parent->GetHandle() : nullptr;
  MessageBox(owner, platform::LoadResString(string), ProgramTitle, MB_OK | MB_ICONINFORMATION);
}

void LoadRtf(TObjectElement& object, TTextDocData& record, TRichTextHistory& h, const std::string& argument) {
  // The first load also enters the document being left, so that "back" has somewhere to go: the
  // list becomes {old, new} with the cursor at 1. A later load goes in behind the cursor and keeps
  // what follows: {A, B, C} at 1 with D becomes {A, B, D, C} at 2.
  if (h.LoadRtfCursor == -1) {
    h.LoadRtfHistory.push_back(record.FileName);
    h.LoadRtfHistory.push_back(argument);
    h.LoadRtfCursor = 1;
  } else {
    h.LoadRtfHistory.insert(h.LoadRtfHistory.begin() + h.LoadRtfCursor + 1, argument);
    ++h.LoadRtfCursor;
  }
  const auto last = static_cast<std::int32_t>(h.LoadRtfHistory.size()) - 1;
  if (h.LoadRtfCursor > last) h.LoadRtfCursor = last;
  PushDocumentStep(object, record);
  std::string name = argument;
  // A name without a backslash is taken from the folder of the record's document: from
  // "C:\Docs\A.rtf", "B.rtf" becomes "C:\Docs\B.rtf".
  if (name.find('\\') == std::string::npos) {
    std::string folder;
    if (GetFileDirectory(record.FileName, folder)) {
      while (!folder.empty() && folder.back() == '\\') folder.pop_back();
      name = folder + "\\" + name;
    }
  }
  object.SetContent(name);
}

void GotoPage(const std::string& lower, const std::string& text) {
  std::string page, withRecord;
  const bool plain = FindKeyword(lower, text, "gotopage=", page);
  const bool record = FindKeyword(lower, text, "gotopage_gotodbrec=", withRecord);
  if (!plain && !record) return;
  std::int32_t entry = -1;
  if (record) {
    // Exactly two parts are needed: "Intro ,12" gives page "Intro" and entry 12, while
    // "Intro,12,3" does nothing.
    const TUSStrings parts(withRecord, ',', -1, false, false);
    if (parts.Count() != 2) return;
    page = parts.GetAt(0);
    while (!page.empty() && page.back() == ' ') page.pop_back();
    entry = static_cast<std::int32_t>(std::atol(parts.GetAt(1).c_str()));
  }
  if (!CurrentBook || !CurrentBook->TimeManager) return;
  const std::int32_t index = FindPageByNamePart(page);
  if (index < 0) return;
  TSysTimeManagerMsg msg;
  msg.Receiver = CurrentBook;
  msg.Delay = 0;
  msg.TimeOut = kLinkTimeOut;
  msg.Kind = record ? kTimerGotoPageWithEntry : kTimerGotoPage;
  msg.Param1 = index;
  msg.Param2 = 1;
  msg.Param3 = entry;
  CurrentBook->TimeManager->PostMsg(msg);
}

void Navigate(TObjectElement& object, TTextDocData& record, TRichTextHistory& h, const std::string& argument) {
  const std::string lower = platform::Cp1252Lower(argument);
  if (lower.find("back") != std::string::npos) {
    // Cursor 0 is the start of the list and -1 means no document was loaded by a link; both end in
    // the message.
    if (h.LoadRtfCursor < 1 || h.LoadRtfHistory.empty()) {
      ShowListEnd(object, kDocumentListStartString);
      return;
    }
    --h.LoadRtfCursor;
    const std::string name = h.LoadRtfHistory[static_cast<std::size_t>(h.LoadRtfCursor)];
    PushDocumentStep(object, record);
    object.SetContent(name);
  }
  if (lower.find("forward") != std::string::npos) {
    if (h.LoadRtfCursor + 1 < static_cast<std::int32_t>(h.LoadRtfHistory.size())) {
      ++h.LoadRtfCursor;
      const std::string name = h.LoadRtfHistory[static_cast<std::size_t>(h.LoadRtfCursor)];
      PushDocumentStep(object, record);
      object.SetContent(name);
    } else {
      ShowListEnd(object, kDocumentListEndString);
    }
  }
}

}  // namespace

std::int32_t FindPageByNamePart(const std::string& part) {
  if (!CurrentBook) return -1;
  for (std::int32_t i = 0; i < CurrentBook->PageCount(); ++i) {
    TObjectInfo info;
    // A page whose info cannot be read is passed over, even when the part is empty.
    if (!CurrentBook->ReadPageInfo(i, info)) continue;
    if (part.empty() || ContainsNoCase(info.GetName(), part)) return i;
  }
  return -1;
}

void RunRichTextCommand(TObjectElement& object, TTextDocData& record, TRichTextHistory& h, const std::string& command,
                        TCommandRecording recording) {
  // Append puts the cursor on the new last entry, even after steps back. InsertAfterCursor turns
  // {a, b} at 0 with x into {a, x, b} at 1. None leaves the command list alone, but a replayed
  // "loadrtf=" still enters the document list.
  if (recording == TCommandRecording::Append) {
    h.CommandHistory.push_back(command);
    h.CommandCursor = static_cast<std::int32_t>(h.CommandHistory.size()) - 1;
  } else if (recording == TCommandRecording::InsertAfterCursor) {
    h.CommandHistory.insert(h.CommandHistory.begin() + (h.CommandCursor + 1), command);
    ++h.CommandCursor;
  }
  const std::string lower = platform::Cp1252Lower(command);
  std::string argument;
  if (FindKeyword(lower, command, "loadrtf=", argument)) {
    LoadRtf(object, record, h, argument);
  } else if (lower.find("gotopage=") != std::string::npos || lower.find("gotopage_gotodbrec=") != std::string::npos) {
    // This branch must stay ahead of the one for "gotodbrec=", a keyword that
    // "gotopage_gotodbrec=" also contains.
    GotoPage(lower, command);
  } else if (FindKeyword(lower, command, "openurl=", argument)) {
    platform::ShellExecute("open", argument.c_str(), nullptr, nullptr, false, SW_SHOWNORMAL);
  } else if (FindKeyword(lower, command, "navigate=", argument)) {
    Navigate(object, record, h, argument);
  } else if (FindKeyword(lower, command, "gotodbrec=", argument)) {
    if (CurrentBook) CurrentBook->SelectRecord(static_cast<std::int32_t>(std::atol(argument.c_str())), true);
  }
}

void RichTextCommandBack(TObjectElement& object, TTextDocData& record, TRichTextHistory& h) {
  if (h.CommandCursor <= 0 || h.CommandHistory.empty()) return;
  --h.CommandCursor;
  const std::string command = h.CommandHistory[static_cast<std::size_t>(h.CommandCursor)];
  RunRichTextCommand(object, record, h, command, TCommandRecording::None);
}

void RichTextCommandForward(TObjectElement& object, TTextDocData& record, TRichTextHistory& h) {
  // With an empty list the cursor is -1, so 0 >= 0 returns here.
  if (h.CommandCursor + 1 >= static_cast<std::int32_t>(h.CommandHistory.size())) return;
  ++h.CommandCursor;
  const std::string command = h.CommandHistory[static_cast<std::size_t>(h.CommandCursor)];
  RunRichTextCommand(object, record, h, command, TCommandRecording::None);
}
