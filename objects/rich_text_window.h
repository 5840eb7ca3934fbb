#pragma once
// THighEditChildWindow: the rich-edit window in which the rich-text kinds
// show a document: the link spots the loader found, with their hit test,
// mouse and key input handed on to the object manager, links fired by a
// click or double click, and searching with its "not found" warning.

#include <string>
#include <vector>

#include "objects/rich_text_loader.h"
#include "platform/richedit/rich_edit.h"

class TObjectElement;
class TTextDocData;

// What the window needs of the object that owns it.
class TRichTextOwner {
 public:
  virtual ~TRichTextOwner() = default;
  virtual TTextDocData* OwnerRecord() = 0;
  virtual TObjectElement* OwnerObject() = 0;
  // The transparent kind keeps its window hidden and draws the text itself.
  virtual bool IsTransparentOwner() const = 0;
  // Runs a link command, recording it in the owner's command history.
  virtual void RunLinkCommand(const std::string& command) = 0;
};

// The find data of the search commands.
struct TFindReplaceData {
  DWORD Flags = FR_DOWN;
  std::string FindWhat;     // at most 80 characters
  std::string ReplaceWith;  // at most 80 characters
};

class THighEditChildWindow : public TRichEdit {
 public:
  static constexpr int kFindCommand = 24351;
  static constexpr int kReplaceCommand = 24352;
  static constexpr int kFindNextCommand = 24353;
  static constexpr int kLinkCursor = 100;

  THighEditChildWindow(TWindow* parent, TRichTextOwner* owner);

  void SetupWindow() override;
  void CleanupWindow() override;

  // The spot under a client point (-1 for none, also without links) and
  // the owner's record (none without an owner).
  int HitTestLinkSpot(const TPoint& clientPoint, TTextDocData** record);
  // A click the transparent owner received itself.
  void ClickAt(const TPoint& clientPoint);
  // Selects and returns the next occurrence (-1: none). A start of -1 is
  // the selection (its start upward, its end otherwise).
  int Search(int start, const std::string& text, bool matchCase, bool wholeWord, bool upward);
  // The find-next command; disabled (nothing) while the find text is empty.
  void CmFindNext();
  bool CanFindNext() const { return !FindData.FindWhat.empty(); }
  // What the find dialog reports.
  LRESULT FindDialogNotify(const TFindReplaceData& data, bool closed);
  void DoSearch();

  TRichTextOwner* Owner = nullptr;
  std::vector<TFindBookM> LinkSpots;
  TFindReplaceData FindData;
  int SearchCmd = 0;

  DECLARE_RESPONSE_TABLE(THighEditChildWindow);
  LRESULT EvLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvLButtonUp(WPARAM wParam, LPARAM lParam);
  LRESULT EvLButtonDblClk(WPARAM wParam, LPARAM lParam);
  LRESULT EvRButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvMouseMove(WPARAM wParam, LPARAM lParam);
  LRESULT EvKeyDown(WPARAM wParam, LPARAM lParam);
  LRESULT EvKeyUp(WPARAM wParam, LPARAM lParam);
  LRESULT EvFindNext(WPARAM wParam, LPARAM lParam);

 private:
  // Mouse messages reach the object manager for a document owner only.
  void ForwardMouse(UINT msg, WPARAM keys, const TPoint& clientPoint);
  bool FireSpot(int spot, TTextDocData* record, bool needSingleClick);
};
