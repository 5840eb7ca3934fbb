#pragma once
// TObjectElement: the base of every page object. It holds the object's
// stored description (header, placement, properties, timing), its kind's
// data record, its parent (the page window) and its visibility, and offers
// the 48 operations through which the object manager, the input routing,
// the timer dispatcher and the actions drive every object without knowing
// its kind. The base shows, hides and repaints, paints border and fill,
// keeps the tooltip registration, picks the cursor, tests hits, fires
// events and writes values into the database field an object is bound to.
//
// Kinds that are child windows derive from a window class as their second
// base, answer GetHandle with their window, and call Release at the end of
// their own destructor (the base's destructor runs after the window part is
// gone).

#include <cstdint>
#include <memory>
#include <string>

#include "base/timer_manager.h"
#include "book/action_records.h"
#include "book/database_access.h"
#include "book/object_records.h"
#include "book/paint_info.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/geometry.h"
#include "platform/window/window.h"

class TPaletteButton;
class TPageWindowServices;

// The zoom the object was loaded with.
struct TObjectZoom {
  TRect From;
  TRect To;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  std::int32_t Flags = 0;
};

class TObjectElement {
 public:
  // Tooltip texts longer than this are cut when registered.
  static constexpr std::size_t kToolTipMax = 80;
  static constexpr std::int16_t kButtonType = 6;
  static constexpr std::int16_t kComboType = 11;
  static constexpr std::int16_t kHtmlType = 18;
  static constexpr std::int16_t kTableViewType = 22;

  // A copy of the header; the object owns the record (none: the kind makes
  // its default).
  TObjectElement(TWindow* parent, const TObjectInfo& info, TData* data);
  TObjectElement(const TObjectElement&) = delete;
  TObjectElement& operator=(const TObjectElement&) = delete;

  // --- the 48 operations, in their order ---
  // Windowless objects have no handle.
  virtual HWND GetHandle() { return nullptr; }
  virtual HWND GetInnerHandle() { return nullptr; }
  virtual bool QueryTrait1() { return true; }
  virtual bool QueryTrait2() { return true; }
  virtual bool QueryTrait3() { return true; }
  virtual bool QueryTrait4() { return true; }
  virtual bool QueryTrait5() { return true; }
  virtual bool QueryTrait6() { return true; }
  virtual std::string GetTypeName() { return TypeName; }
  // Takes the record (deleting the old one); none resets the record in place.
  virtual void SetData(TData* data);
  virtual void AssignData(const TData& data);
  virtual ~TObjectElement();
  virtual void Show(bool updateNow, bool force);
  virtual void Hide(bool erase, bool updateNow);
  virtual void Refresh(bool erase);
  virtual HBRUSH CtlColor(TDC& /*dc*/) { return nullptr; }
  virtual void LButtonDown(UINT /*keys*/, const TPoint& /*point*/) {}
  virtual void RButtonDown(UINT /*keys*/, const TPoint& /*point*/) {}
  virtual void LButtonUp(UINT /*keys*/, const TPoint& /*point*/) {}
  virtual void LButtonDblClk(UINT /*keys*/, const TPoint& /*point*/) {}
  virtual void MouseMove(UINT keys, const TPoint& point);
  virtual HCURSOR GetCursor();
  virtual void MouseLeave(UINT /*keys*/, const TPoint& /*point*/) {}
  virtual void KeyDown(UINT /*key*/, UINT /*repeatCount*/, UINT /*flags*/) {}
  virtual bool SysKeyDown(UINT /*key*/, UINT /*repeatCount*/, UINT /*flags*/) { return false; }
  virtual void KeyUp(UINT /*key*/, UINT /*repeatCount*/, UINT /*flags*/) {}
  virtual void KeyChar(UINT /*character*/, UINT /*repeatCount*/, UINT /*flags*/) {}
  virtual void Paint(PaintInfo& info);
  // WM_TIMER of the page window, given to every object.
  virtual void Timer(UINT_PTR /*timerId*/) {}
  virtual void PageLostFocus(HWND /*window*/) {}
  virtual void MediaCommand(int /*command*/, int /*argument*/) {}
  // The media file a player object plays; empty for the others.
  virtual std::string MediaFile() const { return {}; }
  virtual int GetMediaLength() { return 0; }
  virtual int GetMediaPosition() { return 0; }
  virtual void AnimationTick(const TSysTimeManagerMsg& /*message*/) {}
  // The base part the kinds call after taking the new content.
  virtual void SetContent(const std::string& text);
  virtual void RecordSelected(std::int32_t recordId, int shownId);
  virtual void RecordDeleted(std::int32_t /*recordId*/) {}
  virtual void RecordAdded(std::int32_t /*recordId*/) {}
  virtual void ChooseContentFile() {}
  virtual bool CanChooseContentFile() { return false; }
  // Writes a pending change of the bound input; whether one was written.
  virtual bool CommitInput() { return false; }
  // Posts the matching actions (every enabled one for no event); whether
  // any matched.
  virtual bool FireEvent(const TActionEvent* event, bool testOnly);
  virtual int GetFileRefCount() { return 0; }
  virtual bool GetFileRef(int /*index*/, bool& /*linked*/, std::string& /*path*/, std::string& /*field*/) {
    return false;
  }
  virtual bool ResolveFileRef(int /*index*/, std::string& /*path*/, int& /*a*/, int& /*b*/) { return false; }
  virtual bool NeedsParentPaint() { return false; }
  // After a page resize or zoom.
  virtual void UpdateToolTip();
  virtual void UpdatePlacement() {}

  // --- members of the base ---
  // The common part of destruction; safe to call more than once.
  void Release();
  void SetVisible(bool visible);
  bool GetScrollOrigin(TPoint& origin) const;
  void GetDisplayRect(TRect& rect) const;
  void GetFrameRect(TRect& rect) const;
  void GetHandlesRect(TRect& rect) const;
  void GetHitRect(TRect& rect) const;
  // Half-open: left <= x < right, top <= y < bottom.
  bool HitTest(const TPoint& point) const;
  bool IntersectsRect(const TRect& rect) const;
  void ToPageCoords(TPoint& point) const;
  void PaintFrame(TDC& dc, const TPoint& origin);
  // The inverted focus frame: drawing it twice removes it. The caller has
  // moved the viewport by minus the scroll origin.
  void DrawFocusFrame(TDC& dc, bool onlyIfFocused);
  void DrawDesignCross(PaintInfo& info);
  void SetSelected(bool selected);
  void DrawHandles(TDC& dc);
  // Refused (false) with restricted set when the properties forbid the change.
  bool MoveTo(const TRect& rect, bool restricted);
  bool HasEventAction(const TActionEvent* event) const;
  // The database field the object is bound to, or none.
  const TDatabaseField* GetBoundField() const;
  bool WriteBoundField(const std::string& value);

  bool IsVisible() const { return Visible != 0; }
  bool IsPaletteHosted() const { return OnPalette && PaletteGadget; }
  const TRect& Rect() const { return Info.Placement.Rect; }
  TProperty& Property() { return Info.Property; }
  const TProperty& Property() const { return Info.Property; }

  std::uint8_t Visible = 1;
  TWindow* Parent = nullptr;  // not owned
  TData* Data = nullptr;      // owned
  std::unique_ptr<TBitmap> CachedBitmap;
  std::uint8_t Selected = 0;
  TObjectInfo Info;
  std::uint8_t Mark = 0;
  std::uint8_t HiddenAtStart = 0;
  std::uint8_t Started = 0;
  std::int32_t KindValue = 0;  // for the kinds
  std::string TypeName;
  std::int32_t RecordId = -1;
  std::int32_t TransitionId = -1;
  TObjectZoom Zoom;
  TRect StoredRect;
  std::uint8_t KindBytes[16];  // for the kinds, not initialised
  std::uint8_t OnPalette = 0;
  TWindow* PaletteWindow = nullptr;
  std::int32_t PaletteOffsetX = 0;
  std::int32_t PaletteOffsetY = 0;
  TPaletteButton* PaletteGadget = nullptr;
  HCURSOR CursorCache = nullptr;
  std::int32_t DataOffset = -1;
  std::uint8_t KindByte = 0;  // for the kinds
  std::string KindText;       // for the kinds
  // When the object manager inserted it (later: higher), so that the
  // objects it keeps as records are written back in their place.
  std::uint64_t InsertionOrder = 0;

 protected:
  // The page window's services when the parent is the page window.
  TPageWindowServices* PageWindow() const;
  bool HasOwnWindow() { return ::IsWindow(GetHandle()) != FALSE; }

 private:
  // The tool describing the object for the tooltip control; false when the
  // object has no tooltip to register there.
  bool MakeToolTipTool(struct TToolTipTool& tool);
  // GetHitRect less the scroll origin.
  TRect ScreenHitRect() const;
  bool released_ = false;
};

// 1 while the editor works; the runtime never sets it.
extern std::uint8_t DesignMode;
// Global pointers that Release clears when they name the released object.
extern TObjectElement* PressedObject;
extern TObjectElement* KeyFocusObject;
extern TObjectElement* NewOwnerDrawnList;

// The type name string of an object type, 0 for a type outside 0-24.
int ObjectTypeNameString(std::int16_t type);
