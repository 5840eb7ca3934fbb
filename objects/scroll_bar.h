#pragma once
// A scroll bar that page objects draw themselves from the program's
// bitmaps: no window of its own; the owner embeds it, places it, forwards
// its mouse, key and timer events and hears of every position change
// through TScrollAble.

#include <cstdint>
#include <memory>
#include <string_view>

#include <QImage>

#include "base/field_io.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/geometry.h"
#include "platform/window/user.h"

class TWindow;
class TNLT_Scroller;

class TScrollAble {
 public:
  virtual ~TScrollAble() = default;
  // The position changed; the new one is the bar's Position.
  virtual void ScrollPositionChanged(int part, int oldPosition, TNLT_Scroller* bar) = 0;
  // Before each paint: the owner may move the bar by writing its origin.
  virtual bool PlaceScrollBar(TPoint* origin) = 0;
};

// The bars' bitmaps "IDB_SCR_1" to "IDB_SCR_3" and "IDB_THUMB_1" to
// "IDB_THUMB_10", made anew at every call; null for another name.
QImage LoadScrollBitmap(std::string_view name);

class TNLT_Scroller {
 public:
  static constexpr UINT_PTR kRepeatTimer = 17500;
  // The settings as records store them.
  static constexpr std::size_t kStoredSettingsSize = 72;

  TNLT_Scroller();
  ~TNLT_Scroller();
  TNLT_Scroller(const TNLT_Scroller&) = delete;
  TNLT_Scroller& operator=(const TNLT_Scroller&) = delete;

  void Reset();
  void Layout();
  // The two composition bitmaps of the size of GetBounds.
  void CreateBitmaps();
  TRect GetBounds() const;
  TRect GetThumbRect() const;
  int HitTest(const TPoint& point) const;
  int HitTestCursor() const;
  TPoint PositionToPoint(int position) const;
  int PointToPosition(const TPoint& point) const;
  void ClampPosition(int& position) const;
  void SetPosition(int position, int part);
  void Paint(TDC& dc, const TPoint& origin, bool captureAllowed, bool askOwner);
  void Repaint();
  void LButtonDown(UINT keys, const TPoint& point);
  void MouseMove(UINT keys, const TPoint& point);
  void LButtonUp(UINT keys, const TPoint& point);
  void OnTimer(UINT_PTR id);
  void KeyDown(UINT key, UINT repeatCount, UINT flags);
  bool GetOwnerScrollOffset(TPoint& offset) const;
  TPoint GetCursorDocPoint() const;
  // Every field of another bar but the drag points, the reserved bytes,
  // the bitmaps and the owner links.
  void CopySettings(const TNLT_Scroller& other);
  // The stored settings: colours, groove, repeat, styles, flags and the
  // reserved bytes.
  bool ReadSettings(TFieldReader& reader);
  bool WriteSettings(TFieldWriter& writer) const;
  // Deletes both bitmaps (Reset only forgets them).
  void DeleteBitmaps();

  std::int32_t Position = 0;
  std::int32_t NotifiedPosition = 0;
  std::int32_t TrackWidth = 0;
  std::int32_t TrackHeight = 0;
  COLORREF BkColor = 0;
  std::int32_t Range = 0;
  std::int32_t GrooveThickness = 4;
  TRect ThumbRect;
  TRect PlacementRect;
  TRect Bounds;
  TRect TrackRect;
  TRect ArrowRect;
  TPoint Origin;
  TPoint DragStartThumb;
  TPoint DragStartMouse;
  TPoint LastMouse;
  std::int32_t PageStep = 2;
  std::int32_t RepeatInterval = 100;
  std::int32_t LineStep = 10;
  std::int32_t ThumbStyle = 1;
  std::int32_t ArrowStyle = 1;
  std::int16_t Enabled = 1;
  std::int16_t Dragging = 0;
  std::int16_t Visible = 0;
  std::int16_t Vertical = 0;
  std::int16_t AutoRepeat = 1;
  std::int16_t ShowTicks = 0;
  std::int16_t PageIsTrackLength = 1;
  std::int16_t ArrowPressed = 0;
  std::int16_t Buffered = 0;
  std::int16_t FilledGroove = 0;
  std::int16_t RepeatTimerOn = 0;
  std::int16_t CaptureBackground = 1;
  std::int16_t DrawGroove = 1;
  COLORREF FillColorBefore = 0;
  COLORREF FillColorAfter = 0;
  std::uint8_t Reserved[32] = {};
  std::unique_ptr<TBitmap> SavedBackground;
  std::unique_ptr<TBitmap> WorkBitmap;
  TScrollAble* Owner = nullptr;
  TWindow* OwnerWindow = nullptr;

 private:
  QImage ThumbBitmap() const;
  QImage ArrowBitmap() const;
  int Travel() const;
  TRect ArrowPart(int which) const;
  int Step(int part) const;
  void DrawParts(TDC& dc);
  void DrawGrooveAndTicks(TDC& dc);
  void DrawThumb(TDC& dc);
  void DrawArrows(TDC& dc);
};
