#pragma once
// TRichEdit: the rich-edit control over a QTextDocument. It answers the
// rich-edit messages the system sends (streaming RTF and text in and out,
// finding text, selections as character ranges, the character nearest a
// point, lines and scrolling, rendering a range into a device context in
// twips, read-only, background colour). Character positions count every
// paragraph end as one character.
//
// The control does not act on the mouse by itself: a press, move or
// double click reaches the window as a message first, and only the
// default handling of that message (DefWindowProc) lets the control
// select text, so an owner decides per message.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/window/controls.h"

class QTextDocument;

using DWORD_PTR = std::uintptr_t;

// Messages.
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_FINDTEXT = WM_USER + 56;
constexpr UINT EM_FORMATRANGE = WM_USER + 57;
constexpr UINT EM_GETOLEINTERFACE = WM_USER + 60;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETOLECALLBACK = WM_USER + 70;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;

// Stream formats.
constexpr UINT SF_TEXT = 1;
constexpr UINT SF_RTF = 2;

// Find flags (shared with the find dialogs).
constexpr DWORD FR_DOWN = 0x1;
constexpr DWORD FR_WHOLEWORD = 0x2;
constexpr DWORD FR_MATCHCASE = 0x4;
constexpr DWORD FR_FINDNEXT = 0x8;
constexpr DWORD FR_REPLACE = 0x10;
constexpr DWORD FR_REPLACEALL = 0x20;
constexpr DWORD FR_DIALOGTERM = 0x40;

constexpr UINT ES_SAVESEL = 0x00008000;

struct CHARRANGE {
  LONG cpMin = 0;
  LONG cpMax = 0;
};

// EM_FINDTEXT: the range to search (cpMax -1: to the end) and the text.
struct FINDTEXT {
  CHARRANGE chrg;
  const char* lpstrText = nullptr;
};

// EM_GETTEXTRANGE: the range and a buffer big enough for it and a zero.
struct TEXTRANGE {
  CHARRANGE chrg;
  char* lpstrText = nullptr;
};

// The stream callback: fill or take up to cb bytes, report the count in
// *pcb; a non-zero result stops the stream and becomes its error.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb);
struct EDITSTREAM {
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

// EM_FORMATRANGE: rc is the area to render into, in twips of the context.
struct FORMATRANGE {
  HDC hdc = nullptr;
  HDC hdcTarget = nullptr;
  TRect rc;
  TRect rcPage;
  CHARRANGE chrg;
};

class TRichEdit : public TControl {
 public:
  TRichEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module = nullptr);
  ~TRichEdit() override;

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The document the control shows; null before it is created.
  QTextDocument* Document() const;

  // The helpers of the messages, for code that holds the object.
  std::string GetPlainText() const;
  bool StreamIn(UINT format, EDITSTREAM& stream, bool selectionOnly);
  bool StreamOut(UINT format, EDITSTREAM& stream);
  int FindText(DWORD flags, const FINDTEXT& find) const;
  std::string GetTextRange(int start, int end) const;
  int CharFromPos(const TPoint& clientPoint) const;
  int LineCount() const;
  int FirstVisibleLine() const;
  int LineIndex(int line) const;
  int LineFromChar(int position) const;
  // Scrolls the view by whole lines (positive: down).
  void ScrollLines(int lines);
  // Renders (or only measures) from chrg.cpMin; the first position that
  // did not fit, or the end.
  int FormatRange(bool render, const FORMATRANGE* range);
  int TextLength() const;
  // The mouse passes through to the window below (the editor's design mode).
  void SetMouseTransparent(bool transparent);

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override;
  void SetControlText(const std::string& text) override;
  std::string GetControlText() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
