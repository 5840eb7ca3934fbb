#pragma once
// A push button that shows one of the program's bitmaps instead of a
// caption, drawn by the button itself: the browse button (bitmap 24332, an
// open folder) beside file and folder fields. It has no Qt push button;
// it tracks the mouse itself and tells its parent BN_CLICKED on release.

#include <cstdint>
#include <memory>

#include "platform/dib.h"
#include "platform/window/controls.h"
#include "platform/window/menu_items.h"

// Owner-draw actions and item states, with the Windows numbers.
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_FOCUS = 0x10;

// The bitmap of the open folder on the browse buttons.
constexpr int kFolderBitmapId = 24332;

// A bitmap resource: a name or an integer id carried in the pointer.
inline const char* MakeIntResource(int id) { return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id)); }
inline bool IsIntResource(const char* name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

// The program's bitmap of that name or id, none for one it does not have.
std::unique_ptr<TDib> LoadButtonBitmap(const char* name);

class TOwnerDrawPushbutton : public TButton {
 public:
  // Binds to the control with that id of the parent dialog's template.
  TOwnerDrawPushbutton(TWindow* parent, int resourceId, const char* bitmapName, TModule* module = nullptr);

  // The bitmap's width + 4 by its height + 4.
  TSize GetBitmapExtent() const;

  void SetupWindow() override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  virtual void PressOnDoubleClick();
  virtual void DrawEntire(DRAWITEMSTRUCT& drawInfo);
  virtual void DrawPressed(DRAWITEMSTRUCT& drawInfo);
  virtual void DrawFocused(DRAWITEMSTRUCT& drawInfo);

  // The owner-draw notifications.
  virtual void ODADrawEntire(DRAWITEMSTRUCT& drawInfo);
  virtual void ODAFocus(DRAWITEMSTRUCT& drawInfo);
  virtual void ODASelect(DRAWITEMSTRUCT& drawInfo);

  void EvLButtonDblClk(UINT modKeys, const TPoint& point);
  void EvLButtonDown(UINT modKeys, const TPoint& point);
  void EvLButtonUp(UINT modKeys, const TPoint& point);
  void EvMouseMove(UINT modKeys, const TPoint& point);
  void EvSetFocus(HWND other);
  void EvKillFocus(HWND other);

  void Paint(TDC& dc, bool erase, TRect& rect) override;

  bool Pressed = false;
  const char* BitmapName = nullptr;

 protected:
  QWidget* CreateControlWidget(QWidget* parent) override { return TWindow::CreateControlWidget(parent); }
  void SetControlText(const std::string&) override {}
  void DrawButton(DRAWITEMSTRUCT& drawInfo);

 private:
  // Asks for a paint that hands the owner-draw notification of `action`.
  void Redraw(UINT action);
  UINT ItemState() const;
  void NotifyClicked();

  bool selected_ = false;  // drawn held down: the mouse holds it over the button
  bool tracking_ = false;
  UINT pendingAction_ = ODA_DRAWENTIRE;

  DECLARE_RESPONSE_TABLE(TOwnerDrawPushbutton);
};
