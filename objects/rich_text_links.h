#pragma once
// The link commands of the rich-text kinds: what a click on a link spot
// runs ("LOADRTF=", "GOTOPAGE=", "GOTOPAGE_GOTODBREC=", "OPENURL=",
// "NAVIGATE=", "GOTODBREC="), with the per-object lists of the documents
// shown and of the commands clicked.

#include <cstdint>
#include <string>
#include <vector>

class TObjectElement;
class TTextDocData;

struct TRichTextHistory {
  std::vector<std::string> LoadRtfHistory;
  std::int32_t LoadRtfCursor = -1;
  std::vector<std::string> CommandHistory;
  std::int32_t CommandCursor = -1;
};

// How a clicked command is recorded: the document kind appends it, the
// transparent kind inserts it after the cursor.
enum class TCommandRecording { None, Append, InsertAfterCursor };

// Runs one command on the object (whose record is `record`); loading goes
// through the object's SetContent, page jumps are posted to the book.
void RunRichTextCommand(TObjectElement& object, TTextDocData& record, TRichTextHistory& history,
                        const std::string& command, TCommandRecording recording);
// The previous or next recorded command, run without recording it again.
void RichTextCommandBack(TObjectElement& object, TTextDocData& record, TRichTextHistory& history);
void RichTextCommandForward(TObjectElement& object, TTextDocData& record, TRichTextHistory& history);

// The index of the first page whose name contains the text in any case
// (an empty text: the first page); -1 for none or without a book.
std::int32_t FindPageByNamePart(const std::string& part);

constexpr int kDocumentListStartString = 2163;
constexpr int kDocumentListEndString = 2164;
