#pragma once
// The rich-text document object (type 8): a document in a child window of
// the page. Plain text shows in the object's own edit window; RTF in a
// rich-text window that fills that edit window, with link spots running
// the link commands.

#include <string>

#include "book/object_element.h"
#include "objects/rich_text_links.h"
#include "objects/rich_text_window.h"
#include "objects/text_doc_data.h"
#include "platform/window/controls.h"

class TTextDocObject : public TObjectElement, public TEdit, public TRichTextOwner {
 public:
  static constexpr std::uint32_t kHScrollProperty = 0x4000;
  static constexpr std::uint32_t kVScrollProperty = 0x8000;

  TTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TTextDocObject() override;

  HWND GetHandle() override { return TWindow::GetHandle(); }
  void SetData(TData* data) override;
  void Show(bool updateNow, bool force) override;
  HBRUSH CtlColor(TDC& dc) override;
  void LButtonDown(UINT, const TPoint&) override {}
  void LButtonDblClk(UINT, const TPoint&) override {}
  void Paint(PaintInfo& info) override;
  void SetContent(const std::string& text) override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;

  void SetupWindow() override;

  // TRichTextOwner
  TTextDocData* OwnerRecord() override { return GetTextDocData(); }
  TObjectElement* OwnerObject() override { return this; }
  bool IsTransparentOwner() const override { return false; }
  void RunLinkCommand(const std::string& command) override { RunLinkCommand(command, true); }

  void RunLinkCommand(const std::string& command, bool record);
  void CommandBack();
  void CommandForward();

  TTextDocData* GetTextDocData() const { return dynamic_cast<TTextDocData*>(Data); }
  bool IsRichText() const;
  void ApplyData();
  void FitRichWindow();

  TRichTextHistory History;
  THighEditChildWindow* RichWindow = nullptr;  // owned by this window as its child

  DECLARE_RESPONSE_TABLE(TTextDocObject);
  LRESULT EvSize(WPARAM wParam, LPARAM lParam);
  LRESULT EvLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvLButtonUp(WPARAM wParam, LPARAM lParam);
  LRESULT EvLButtonDblClk(WPARAM wParam, LPARAM lParam);
  LRESULT EvRButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvMouseMove(WPARAM wParam, LPARAM lParam);

 private:
  void ForwardMouse(UINT msg, WPARAM keys, LPARAM lParam);
  LRESULT EvKeyDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvKeyUp(WPARAM wParam, LPARAM lParam);
};

// The factory entry of type 8: no object when its window cannot be made.
TObjectElement* CreateTextDocObject(TWindow* parent, const TObjectInfo& info, TData* data);
