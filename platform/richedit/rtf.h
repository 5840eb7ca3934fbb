#pragma once
// Our RTF engine: RTF bytes into a QTextDocument and back. It knows fonts,
// sizes, bold, italic, underline, colours, paragraphs with alignment,
// indents and tab stops, simple tables and PNG, JPEG and DIB pictures;
// other destinations are skipped. RTF is a byte format: text outside ASCII
// is read as Windows-1252 (\'hh) or Unicode (\uN) and written the same way.

#include <string>
#include <string_view>

class QTextCursor;
class QTextDocument;

namespace platform::richedit {

// A deep or huge document is cut at these limits, never followed further.
constexpr int kMaxGroupDepth = 200;
constexpr int kMaxTableColumns = 63;
constexpr int kMaxTableRows = 1000;
constexpr int kMaxTableCells = 10000;
constexpr std::size_t kMaxPictureBytes = 32u << 20;

// Screen pixels of the layout (96 per inch) to and from twips.
constexpr int kTwipsPerPixel = 15;

// True when the bytes begin like RTF ("{\rtf", spaces before allowed).
bool LooksLikeRtf(std::string_view bytes);

// Replaces the document's content by the RTF; false (the document empty)
// when the bytes are not RTF.
bool ReadRtf(std::string_view rtf, QTextDocument& document);
// Inserts the RTF at the cursor.
bool InsertRtf(std::string_view rtf, QTextCursor& cursor);

// The document as RTF (ANSI, code page 1252).
std::string WriteRtf(const QTextDocument& document);

// The document's text as the rich-edit control gives it: Windows-1252,
// paragraphs ended by "\r\n" (none after the last), line breaks as "\r\n"
// too, table cells ended by a tab.
std::string PlainText(const QTextDocument& document);
// The plain text of RTF bytes; the bytes as they are when they are not RTF.
std::string RtfToPlainText(std::string_view rtf);

}  // namespace platform::richedit
