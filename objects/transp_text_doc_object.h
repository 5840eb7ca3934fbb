#pragma once
// The transparent rich-text object (type 15): an RTF document drawn
// straight onto the page, so that the page shows between the letters. A
// hidden rich-text window loads and formats the document; the object
// renders it and hit-tests the page's mouse events against its link spots.
// A bitmap scroll bar at its right edge scrolls a text longer than the
// object line by line.

#include <string>

#include "book/object_element.h"
#include "objects/rich_text_links.h"
#include "objects/rich_text_window.h"
#include "objects/scroll_bar.h"
#include "objects/text_doc_data.h"

class TTranspTextDocObject : public TObjectElement, public TRichTextOwner, public TScrollAble {
 public:
  TTranspTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TTranspTextDocObject() override;

  void SetData(TData* data) override;
  void LButtonDown(UINT keys, const TPoint& point) override;
  void LButtonUp(UINT keys, const TPoint& point) override;
  // A double click presses the bar again; it never fires a link.
  void LButtonDblClk(UINT keys, const TPoint& point) override;
  void MouseMove(UINT keys, const TPoint& point) override;
  void KeyDown(UINT key, UINT repeatCount, UINT flags) override;
  void Timer(UINT_PTR timerId) override;
  void PageLostFocus(HWND window) override;
  void Paint(PaintInfo& info) override;
  void SetContent(const std::string& text) override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;
  bool NeedsParentPaint() override { return true; }
  void UpdatePlacement() override { Layout(); }

  // TRichTextOwner
  TTextDocData* OwnerRecord() override { return GetTextDocData(); }
  TObjectElement* OwnerObject() override { return this; }
  bool IsTransparentOwner() const override { return true; }
  void RunLinkCommand(const std::string& command) override { RunLinkCommand(command, true); }

  // TScrollAble
  void ScrollPositionChanged(int part, int oldPosition, TNLT_Scroller* bar) override;
  bool PlaceScrollBar(TPoint* origin) override;

  void RunLinkCommand(const std::string& command, bool record);
  void CommandBack();
  void CommandForward();

  TTextDocData* GetTextDocData() const { return dynamic_cast<TTextDocData*>(Data); }
  // Whether the document from its start is longer than the object.
  bool ContentOverflows();
  // Renders the visible part with the object's top-left at the context's origin.
  void RenderText(TDC& dc);
  void Layout();
  // With links the window lies behind the page.
  void SendToBack();
  // The record's bar settings into the object's bar, at the top.
  void ApplyScrollSettings();
  // Bar shown when the text overflows, layout, line count and range.
  void UpdateScrollBar();
  // The bar's width while it shows, else 0.
  int ScrollBarWidth() const;
  // The text area again, over the page's next paint.
  void RedrawText();

  TRichTextHistory History;
  THighEditChildWindow* RichWindow = nullptr;  // owned
  TWindow* Host = nullptr;                      // its parent
  std::int32_t FirstVisibleLine = 0;
  std::int32_t LineCount = 0;
  TNLT_Scroller ScrollBar;
  // The page beneath the object at the last composed paint.
  std::unique_ptr<TBitmap> Background;

 private:
  void LoadDocument();
  void CaptureBackground(const PaintInfo& info);
  TPoint ToWindowPoint(const TPoint& pagePoint) const;
};

TObjectElement* CreateTranspTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data);
