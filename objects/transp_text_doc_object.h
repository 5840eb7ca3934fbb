#pragma once
// The transparent rich-text object (type 15): an RTF document drawn
// straight onto the page, so that the page shows between the letters. A
// hidden rich-text window loads and formats the document; the object
// renders it and hit-tests the page's mouse events against its link spots.

#include <string>

#include "book/object_element.h"
#include "objects/rich_text_links.h"
#include "objects/rich_text_window.h"
#include "objects/text_doc_data.h"

class TTranspTextDocObject : public TObjectElement, public TRichTextOwner {
 public:
  TTranspTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TTranspTextDocObject() override;

  void SetData(TData* data) override;
  void LButtonDown(UINT keys, const TPoint& point) override;
  void MouseMove(UINT keys, const TPoint& point) override;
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

  TRichTextHistory History;
  THighEditChildWindow* RichWindow = nullptr;  // owned
  TWindow* Host = nullptr;                      // its parent
  std::int32_t FirstVisibleLine = 0;
  std::int32_t LineCount = 0;

 private:
  void LoadDocument();
  TPoint ToWindowPoint(const TPoint& pagePoint) const;
};

TObjectElement* CreateTranspTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data);
