/*
 * Draws and runs a scroll bar inside its owner's window. Layout derives the arrow, track and thumb
 * rectangles from the bitmaps, CreateBitmaps then makes two off-screen bitmaps, and Paint draws
 * nothing until both exist. Mouse, timer and key input becomes a part code (0 and 1 the arrows, 2
 * and 3 the track before and after the thumb, 4 beside it, 5 the thumb, -1 nothing) and a clamped
 * position, which SetPosition hands to the owner before asking for a repaint. While Dragging is
 * set the thumb is placed by the mouse, not by Position.
 */
#include "objects/scroll_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "base/window_helpers.h"
#include "objects/text_doc_data.h"
#include "platform/system_colours.h"
#include "platform/window/messages.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

// These shades are keys as well as paint: Mapped and Keyed compare pixels with their exact values,
// so a change here must be made there too.
const QColor kLight(192, 192, 192), kDark(128, 128, 128), kYellow(255, 255, 0);

// A raised grey block: white top left, black and dark grey bottom right.
void Raised(QPainter& p, const QRect& r, const QColor& face) {
  // QRect's right() and bottom() are the last column and row inside. The white edges stop one
  // pixel short, which leaves the top right and bottom left corners black.
  p.fillRect(r, face);
  p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), Qt::white);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), Qt::white);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), Qt::black);
  p.fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1), kDark);
  p.fillRect(QRect(r.right() - 1, r.top() + 1, 1, r.height() - 2), kDark);
}

// Four arrow frames: first, second, first pressed, second pressed.
QImage Arrows(bool vertical) {
  // A new QImage has undefined pixels, so each frame must be covered in full before its triangle
  // is drawn.
  QImage image(64, 16, QImage::Format_RGB32);
  QPainter p(&image);
  for (int f = 0; f < 4; ++f) {
    const QRect r(f * 16, 0, 16, 16);
    const bool pressed = f >= 2;
    if (pressed) {
      p.fillRect(r, kLight);
      p.fillRect(QRect(r.left(), r.top(), 16, 1), kDark);
      p.fillRect(QRect(r.left(), r.top(), 1, 16), kDark);
    } else {
      Raised(p, r, kLight);
    }
    // A pressed arrow moves one pixel right and down. In the first vertical frame cx and cy are 8,
    // giving a base from (4, 10) to (12, 10) and the tip at (8, 6): it points up.
    const int d = pressed ? 1 : 0, cx = r.left() + 8 + d, cy = 8 + d;
    QPolygon tri;
    const bool first = f % 2 == 0;
    if (vertical) tri << QPoint(cx - 4, first ? cy + 2 : cy - 2) << QPoint(cx + 4, first ? cy + 2 : cy - 2)
                      << QPoint(cx, first ? cy - 2 : cy + 2);
    else tri << QPoint(first ? cx + 2 : cx - 2, cy - 4) << QPoint(first ? cx + 2 : cx - 2, cy + 4)
             << QPoint(first ? cx - 2 : cx + 2, cy);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(tri);
  }
  return image;
}

// Keeps the frame order of Arrows, so DrawArrows can treat both pictures alike: two red knobs,
// then the same two pressed in green.
QImage Knobs() {
  QImage image(20, 5, QImage::Format_RGB32);
  image.fill(kLight);
  QPainter p(&image);
  for (int f = 0; f < 4; ++f) {
    p.setPen(Qt::NoPen);
    p.setBrush(f >= 2 ? QColor(0, 255, 0) : QColor(255, 0, 0));
    p.drawEllipse(QRect(f * 5, 0, 5, 5));
  }
  return image;
}

// Two frames side by side; the second with a white face.
QImage Blocks(int w, int h, bool grip, bool whiteSecond) {
  QImage image(2 * w, h, QImage::Format_RGB32);
  QPainter p(&image);
  for (int f = 0; f < 2; ++f) {
    const QRect r(f * w, 0, w, h);
    // Without whiteSecond both frames look the same, but two are still needed because Layout
    // halves the picture's width for the styles using it.
    Raised(p, r, f == 1 && whiteSecond ? QColor(Qt::white) : kLight);
    if (grip) {
      if (w > h) p.fillRect(QRect(r.left() + 3, h / 2, w - 6, 1), kDark);
      else p.fillRect(QRect(r.left() + w / 2, 3, 1, h - 6), kDark);
    }
  }
  return image;
}

// A pointer on a yellow ground, tip right (vertical bar) or down.
QImage Pointers(int w, int h, bool tipRight) {
  QImage image(2 * w, h, QImage::Format_RGB32);
  // The polygon does not reach the corners; their yellow is later replaced by Mapped or made
  // transparent by Keyed.
  image.fill(kYellow);
  QPainter p(&image);
  for (int f = 0; f < 2; ++f) {
    QPolygon poly;
    const int x = f * w;
    // The tip takes up the last five pixels: with w = 18 and h = 10 the straight edge ends at
    // column 12 and the tip is at (17, 5).
    if (tipRight) poly << QPoint(x, 0) << QPoint(x + w - 6, 0) << QPoint(x + w - 1, h / 2)
                       << QPoint(x + w - 6, h - 1) << QPoint(x, h - 1);
    else poly << QPoint(x, 0) << QPoint(x + w - 1, 0) << QPoint(x + w - 1, h - 6) << QPoint(x + w / 2, h - 1)
              << QPoint(x, h - 6);
    p.setPen(Qt::black);
    p.setBrush(f == 1 ? QColor(Qt::white) : kLight);
    p.drawPolygon(poly);
  }
  return image;
}

QImage Ball(const QColor& colour) {
  QImage image(14, 14, QImage::Format_RGB32);
  image.fill(kYellow);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRect(1, 1, 12, 12));
  return image;
}

QImage Square() {
  QImage image(16, 16, QImage::Format_RGB32);
  QPainter p(&image);
  Raised(p, image.rect(), kLight);
  return image;
}

// A COLORREF has red in its low byte where a QRgb has blue, so the channels must be taken apart
// and put together again.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Light grey, black, dark grey, white and yellow become the 3-D face,
// button text, shadow, highlight and the given background colours.
QImage Mapped(QImage image, COLORREF background) {
  const QRgb face = Rgb(GetSysColor(COLOR_BTNFACE)), text = Rgb(GetSysColor(COLOR_BTNTEXT)),
             shadow = Rgb(GetSysColor(COLOR_BTNSHADOW)), light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)),
             bg = Rgb(background);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The match is exact, which works because QPainter draws without antialiasing by default.
      // The tests read p, not q, so a system colour that happens to equal another key is not
      // replaced twice.
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      QRgb q = p;
      if (p == 0xC0C0C0) q = face;
      else if (p == 0) q = text;
      else if (p == 0x808080) q = shadow;
      else if (p == 0xFFFFFF) q = light;
      else if (p == 0xFFFF00) q = bg;
      if (q != p) image.setPixel(x, y, q | 0xFF000000);
    }
  return image;
}

// Yellow of the picture left out.
QImage Keyed(QImage image) {
  // Format_RGB32 ignores alpha, so the conversion must come before pixels can be made transparent.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFF00) image.setPixel(x, y, 0);
  return image;
}

// Halves round up from zero on: 79.5 gives 80. Negative values are cut toward zero after the
// addition, so -2.7 gives -2; MouseMove clamps such results.
int Round(long double v) { return static_cast<int>(v + 0.5L); }

// Copies one frame unscaled: sourceX picks the frame and the size of dest decides how much of it
// is taken.
void Blit(TDC& dc, const TRect& dest, const QImage& image, int sourceX) {
  QPainter& p = dc.Painter();
  p.drawImage(QPoint(dest.left, dest.top), image, QRect(sourceX, 0, dest.Width(), dest.Height()));
}

}  // namespace

// Layout and the draw methods rely on the frame counts: four in the SCR pictures, two in THUMB_1,
// 2 and 7 to 10, one in THUMB_3 to 6.
QImage LoadScrollBitmap(std::string_view name) {
  if (name == "IDB_SCR_1") return Arrows(false);
  if (name == "IDB_SCR_2") return Arrows(true);
  if (name == "IDB_SCR_3") return Knobs();
  if (name == "IDB_THUMB_1") return Pointers(18, 10, true);
  if (name == "IDB_THUMB_2") return Pointers(9, 18, false);
  if (name == "IDB_THUMB_3") return Ball(QColor(255, 0, 0));
  if (name == "IDB_THUMB_4") return Ball(QColor(0, 255, 0));
  if (name == "IDB_THUMB_5" || name == "IDB_THUMB_6") return Square();
  if (name == "IDB_THUMB_7") return Blocks(20, 9, true, true);
  if (name == "IDB_THUMB_8") return Blocks(9, 20, true, true);
  if (name == "IDB_THUMB_9") return Blocks(26, 10, false, false);
  if (name == "IDB_THUMB_10") return Blocks(10, 26, false, false);
  return QImage();
}

TNLT_Scroller::TNLT_Scroller() {
  BkColor = FillColorBefore = FillColorAfter = 0;
  Reset();
}

TNLT_Scroller::~TNLT_Scroller() {
  // OwnerWindow is dereferenced here, so the window must outlive the bar or the pointer must be
  // cleared first.
  if (OwnerWindow && OwnerWindow->GetHandle()) OwnerWindow->KillTimer(kRepeatTimer);
}

// Clears the rectangles and both owner links as well, so the links must be set, and Layout run,
// after this call.
void TNLT_Scroller::Reset() {
  SavedBackground.release();  // forgotten, not deleted: owners delete them first
  WorkBitmap.release();
  Position = NotifiedPosition = TrackWidth = TrackHeight = 0;
  BkColor = RGB(192, 192, 192);
  Range = 0;
  GrooveThickness = 4;
  ThumbRect = PlacementRect = Bounds = TrackRect = ArrowRect = TRect();
  Origin = DragStartThumb = DragStartMouse = LastMouse = TPoint();
  PageStep = 2;
  RepeatInterval = 100;
  LineStep = 10;
  ThumbStyle = ArrowStyle = 1;
  Enabled = 1;
  Dragging = Visible = Vertical = 0;
  AutoRepeat = 1;
  ShowTicks = 0;
  PageIsTrackLength = 1;
  ArrowPressed = Buffered = FilledGroove = RepeatTimerOn = 0;
  CaptureBackground = DrawGroove = 1;
  FillColorBefore = RGB(0, 255, 0);
  FillColorAfter = RGB(255, 0, 0);
  std::fill(std::begin(Reserved), std::end(Reserved), 0);
  Owner = nullptr;
  OwnerWindow = nullptr;
}

// Styles 1, 2 and 5 hold both looks in one picture, style 3 has a picture for either look, and
// style 4 has one look. Another number gives a null image, which Layout treats as a thumb of no
// size.
QImage TNLT_Scroller::ThumbBitmap() const {
  const bool pressedImage = Dragging || !Enabled;
  switch (ThumbStyle) {
    case 1: return LoadScrollBitmap(Vertical ? "IDB_THUMB_7" : "IDB_THUMB_8");
    case 2: return LoadScrollBitmap(Vertical ? "IDB_THUMB_1" : "IDB_THUMB_2");
    case 3: return LoadScrollBitmap(pressedImage ? "IDB_THUMB_4" : "IDB_THUMB_3");
    case 4: return LoadScrollBitmap(Vertical ? "IDB_THUMB_6" : "IDB_THUMB_5");
    case 5: return LoadScrollBitmap(Vertical ? "IDB_THUMB_9" : "IDB_THUMB_10");
    default: return QImage();
  }
}

QImage TNLT_Scroller::ArrowBitmap() const {
  switch (ArrowStyle) {
    case 1: return LoadScrollBitmap(Vertical ? "IDB_SCR_2" : "IDB_SCR_1");
    case 2: return LoadScrollBitmap("IDB_SCR_3");
    default: return QImage();
  }
}

// Must run again after a change of style, direction or PlacementRect, as hit tests and drawing use
// what is stored here. The rectangles are relative to the bar; Origin holds its place in the
// window. For example, a vertical bar with both styles 1 and a placement 200 high has a 20 by 9
// thumb and 16 by 16 arrows, so the track runs from 16 to 184 and TrackHeight is 168.
void TNLT_Scroller::Layout() {
  Origin = PlacementRect.TopLeft();
  const QImage thumb = ThumbBitmap(), arrow = ArrowBitmap();
  // DrawThumb repeats this list of two-frame styles; the two must agree, or the thumb is cut from
  // the wrong part of the picture.
  const bool twoFrames = ThumbStyle == 1 || ThumbStyle == 2 || ThumbStyle == 5;
  const int tw = thumb.isNull() ? 0 : twoFrames ? thumb.width() / 2 : thumb.width();
  const int th = thumb.isNull() ? 0 : thumb.height();
  const int aw = arrow.isNull() ? 0 : arrow.width() / 4, ah = arrow.isNull() ? 0 : arrow.height();
  ThumbRect = TRect(0, 0, tw, th);
  ArrowRect = TRect(0, 0, aw, ah);
  const int W = std::max(tw, aw), H = std::max(th, ah);
  const int pw = PlacementRect.Width(), ph = PlacementRect.Height();
  if (Vertical) {
    Bounds = TRect(0, 0, W, ph);
    TrackRect = TRect(0, ah, W, ph - ah);
  } else {
    Bounds = TRect(0, 0, pw, H);
    TrackRect = TRect(aw, 0, pw - aw, H);
  }
  TrackWidth = TrackRect.Width();
  TrackHeight = TrackRect.Height();
}

// Takes its size from GetBounds, so Layout comes first, and a later change of size or of ShowTicks
// needs new bitmaps. Assigning deletes the old ones.
void TNLT_Scroller::CreateBitmaps() {
  const TRect b = GetBounds();
  SavedBackground = std::make_unique<TBitmap>(std::max(1, b.Width()), std::max(1, b.Height()));
  WorkBitmap = std::make_unique<TBitmap>(std::max(1, b.Width()), std::max(1, b.Height()));
}

TRect TNLT_Scroller::GetBounds() const {
  TRect b = Bounds;
  // Horizontal ticks hang below the thumb and get six more rows; vertical ones lie within the
  // track's width. Bounds stays without these rows, so HitTest ignores them.
  if (!Vertical && ShowTicks) b.bottom += 6;
  return b;
}

// Pixels the thumb can move, 168 - 9 = 159 in the example at Layout. A placement too short for
// arrows and thumb makes this negative.
int TNLT_Scroller::Travel() const {
  return Vertical ? TrackHeight - ThumbRect.Height() : TrackWidth - ThumbRect.Width();
}

// Returns an offset along the track, not a window point. With a travel of 159 and Range 100,
// position 50 falls on 79.5 and gives 80. The long double keeps the product from overflowing an
// int.
TPoint TNLT_Scroller::PositionToPoint(int position) const {
  if (Range == 0) return TPoint();
  const int along = Round(static_cast<long double>(Travel()) * position / Range);
  return Vertical ? TPoint(0, along) : TPoint(along, 0);
}

// The reverse of PositionToPoint, but for a point in window coordinates, hence the subtraction of
// Origin and the track's start. Offset 80 gives 80 * 100 / 159 = 50.3, so 50. The result is not
// clamped.
int TNLT_Scroller::PointToPosition(const TPoint& p) const {
  const int travel = Travel();
  if (travel == 0) return 0;
  const long double d = Vertical ? p.y - Origin.y - TrackRect.top : p.x - Origin.x - TrackRect.left;
  return Round(d * Range / travel);
}

void TNLT_Scroller::ClampPosition(int& position) const {
  position = std::max(position, 0);
  position = std::min(position, Range);
}

TRect TNLT_Scroller::ArrowPart(int which) const {
  // The second arrow begins where the track ends. Across the bar the arrow is centred: 16 pixels
  // in a width of 20 are moved in by 2.
  if (ArrowStyle == 0) return TRect();
  const int aw = ArrowRect.Width(), ah = ArrowRect.Height();
  TRect r = which == 0 ? TRect(0, 0, aw, ah)
                       : Vertical ? TRect(0, TrackRect.bottom, aw, TrackRect.bottom + ah)
                                  : TRect(TrackRect.right, 0, TrackRect.right + aw, ah);
  if (Vertical) r.Offset(TrackWidth / 2 - aw / 2, 0);
  else r.Offset(0, TrackHeight / 2 - ah / 2);
  return r;
}

TRect TNLT_Scroller::GetThumbRect() const {
  int along;
  // During a drag the thumb moves pixel by pixel with the mouse, even when Range has only a few
  // positions.
  if (Dragging) {
    along = Vertical ? DragStartThumb.y + (LastMouse.y - DragStartMouse.y)
                     : DragStartThumb.x + (LastMouse.x - DragStartMouse.x);
    // std::clamp is undefined when its upper bound lies below the lower one, so a negative travel
    // is raised to 0.
    along = std::clamp(along, 0, std::max(0, Travel()));
  } else {
    const TPoint p = PositionToPoint(Position);
    along = Vertical ? p.y : p.x;
  }
  TRect r = ThumbRect;
  r.Offset(TrackRect.left, TrackRect.top);
  if (Vertical) r.Offset(TrackWidth / 2 - ThumbRect.Width() / 2, along);
  else r.Offset(along, TrackHeight / 2 - ThumbRect.Height() / 2);
  return r;
}

int TNLT_Scroller::HitTest(const TPoint& point) const {
  // Converts to bar coordinates, counting x from the right edge of PlacementRect less the bar's
  // width: with a placement from 0 to 30 and a vertical bar 20 wide, x = 10 becomes 0.
  const int x = point.x - (PlacementRect.right - GetBounds().Width()), y = point.y - PlacementRect.top;
  const TPoint p(x, y);
  if (!Bounds.Contains(p)) return -1;
  if (ArrowPart(0).Contains(p)) return 0;
  if (ArrowPart(1).Contains(p)) return 1;
  const TRect t = GetThumbRect();
  if (t.Contains(p)) return 5;
  // The point is now in neither arrow nor the thumb. A horizontal bar reports 4 only below the
  // thumb, a vertical one on either side of it; LButtonDown takes no step for 4.
  if (!Vertical) {
    if (y >= t.bottom) return 4;
    if (x < t.left) return 2;
    if (x < t.right) return -1;
    return 3;
  }
  if (x >= t.right || x < t.left) return 4;
  if (y < t.top) return 2;
  if (y < t.bottom) return -1;
  return 3;
}

bool TNLT_Scroller::GetOwnerScrollOffset(TPoint& offset) const {
  // The owner windows of this system scroll through the page, not a window scroller.
  offset = TPoint();
  return false;
}

// Reads the cursor afresh, because the timer and paint calls that need it bring no mouse position.
TPoint TNLT_Scroller::GetCursorDocPoint() const {
  if (!OwnerWindow || !OwnerWindow->GetHandle()) return TPoint();
  TPoint p;
  GetCursorPos(&p);
  OwnerWindow->ScreenToClient(p);
  TPoint offset;
  GetOwnerScrollOffset(offset);
  return TPoint(p.x + offset.x, p.y + offset.y);
}

int TNLT_Scroller::HitTestCursor() const { return HitTest(GetCursorDocPoint()); }

int TNLT_Scroller::Step(int part) const {
  // With PageIsTrackLength the track's pixel length is used as a number of positions: a track of
  // 168 with Range 100 takes one click from 0 to 168, which the caller's clamp brings back to 100.
  const int page = PageIsTrackLength ? (Vertical ? TrackHeight : TrackWidth) : PageStep;
  switch (part) {
    case 0: return -LineStep;
    case 1: return LineStep;
    case 2: return -page;
    case 3: return page;
    default: return 0;
  }
}

void TNLT_Scroller::SetPosition(int position, int part) {
  // Does not clamp; callers do that first. Position is stored before the owner is called, so the
  // owner reads the new value from the bar and gets the old one as an argument.
  Position = position;
  // A step that changes nothing, such as an arrow click at the end of the range, is not reported.
  // Without an owner NotifiedPosition stays behind, so the change is reported by the first call
  // made once there is one.
  if (Position != NotifiedPosition && Owner) {
    Owner->ScrollPositionChanged(part, NotifiedPosition, this);
    NotifiedPosition = Position;
  }
  Repaint();
}

void TNLT_Scroller::LButtonDown(UINT, const TPoint& point) {
  if (!Visible || !Enabled) return;
  const int part = HitTest(point);
  int position = Position;
  if (part == -1) return;
  if (part >= 0 && part <= 3) position += Step(part);
  if (part == 5) {
    Dragging = 1;
    if (OwnerWindow && OwnerWindow->GetHandle()) OwnerWindow->SetCapture();
    // Later moves are measured from this fixed pair and not from the previous move, so rounding
    // errors do not add up.
    DragStartThumb = PositionToPoint(Position);
    DragStartMouse = LastMouse = point;
  }
  ClampPosition(position);
  if (part == 0 || part == 1) ArrowPressed = 1;
  SetPosition(position, part);
  if (AutoRepeat && part >= 0 && part <= 3 && !RepeatTimerOn) {
    RepeatTimerOn = 1;
    if (OwnerWindow && OwnerWindow->GetHandle()) OwnerWindow->SetTimer(kRepeatTimer, RepeatInterval);
  }
}

void TNLT_Scroller::OnTimer(UINT_PTR id) {
  if (!Visible || !Enabled || id != kRepeatTimer) return;
  // The part is looked up at each tick from where the cursor is now, so paging pauses once the
  // thumb arrives under it (part 5) or the cursor leaves the bar.
  const int part = HitTestCursor();
  if (part < 0 || part > 3) return;
  int position = Position + Step(part);
  ClampPosition(position);
  SetPosition(position, part);
}

void TNLT_Scroller::MouseMove(UINT keys, const TPoint& point) {
  if (!Visible || !Enabled || !Dragging) return;
  // The button is already up although the drag was not ended, so it is ended here.
  if (!(keys & MK_LBUTTON)) {
    LButtonUp(keys, point);
    return;
  }
  LastMouse = point;
  // PointToPosition subtracts Origin and the track's start, so they are added first. If the thumb
  // was gripped at offset 80 and the mouse is 16 lower, 96 * 100 / 159 gives position 60.
  TPoint p(DragStartThumb.x + Origin.x + TrackRect.left, DragStartThumb.y + Origin.y + TrackRect.top);
  if (Vertical) p.y += LastMouse.y - DragStartMouse.y;
  else p.x += LastMouse.x - DragStartMouse.x;
  int position = PointToPosition(p);
  ClampPosition(position);
  SetPosition(position, 5);
}

void TNLT_Scroller::LButtonUp(UINT, const TPoint&) {
  if (!Visible || !Enabled) return;
  if (Dragging) {
    // Cleared first, so that the thumb is placed by Position again: after a drag to 60 it settles
    // at offset 95, not 96. SetPosition is then called mainly for its repaint.
    Dragging = 0;
    SetPosition(Position, 5);
    if (OwnerWindow) OwnerWindow->ReleaseCapture();
  }
  if (OwnerWindow && OwnerWindow->GetHandle()) OwnerWindow->KillTimer(kRepeatTimer);
  RepeatTimerOn = 0;
  if (ArrowPressed) {
    ArrowPressed = 0;
    Repaint();
  }
}

void TNLT_Scroller::KeyDown(UINT key, UINT, UINT) {
  if (!Visible || !Enabled) return;
  int position = Position, code;
  // The codes match HitTest's parts. The page keys use PageStep whatever PageIsTrackLength says,
  // arrow keys across the bar's direction are ignored, and Home and End need Ctrl.
  switch (key) {
    case VK_NEXT: position += PageStep, code = 3; break;
    case VK_PRIOR: position -= PageStep, code = 2; break;
    case VK_UP: if (!Vertical) return; position -= LineStep, code = 0; break;
    case VK_DOWN: if (!Vertical) return; position += LineStep, code = 1; break;
    case VK_LEFT: if (Vertical) return; position -= LineStep, code = 0; break;
    case VK_RIGHT: if (Vertical) return; position += LineStep, code = 1; break;
    case VK_HOME: if (!IsControlDown()) return; position = 0, code = 5; break;
    case VK_END: if (!IsControlDown()) return; position = Range, code = 5; break;
    default: return;
  }
  ClampPosition(position);
  SetPosition(position, code);
}

void TNLT_Scroller::Repaint() {
  // The bar is drawn with its owner window's next paint.
  if (!OwnerWindow || !OwnerWindow->GetHandle()) return;
  TRect r = GetBounds();
  r.Offset(Origin.x, Origin.y);
  // No erasing is asked for, since Paint covers the whole rectangle in one copy and erasing first
  // would flicker.
  OwnerWindow->InvalidateRect(r, false);
}

void TNLT_Scroller::Paint(TDC& dc, const TPoint& origin, bool captureAllowed, bool askOwner) {
  Origin = origin;
  // Asked before the visibility test, so Origin is brought up to date for a hidden bar too.
  if (askOwner && Owner) Owner->PlaceScrollBar(&Origin);
  if (!Visible || !SavedBackground || !WorkBitmap) return;
  const TRect b = GetBounds();
  // Unbuffered, SavedBackground is merely the drawing surface, and what it held is lost. Turning
  // Buffered on later therefore needs CaptureBackground set to 1 again.
  if (!Buffered) {
    TMemoryDC mem(*SavedBackground);
    mem.FillRect(b, TBrush(BkColor));
    DrawParts(mem);
    dc.BitBlt(Origin.x, Origin.y, b.Width(), b.Height(), mem, 0, 0, SRCCOPY);
    return;
  }
  // The background is copied once, before the bar is drawn over it; a later copy could contain the
  // bar itself. Set CaptureBackground again when what lies beneath has changed.
  if (captureAllowed && CaptureBackground) {
    CaptureBackground = 0;
    TMemoryDC saved(*SavedBackground);
    saved.BitBlt(0, 0, b.Width(), b.Height(), dc, Origin.x, Origin.y, SRCCOPY);
  }
  // Starting from the kept background wipes out the thumb's former place, and the single copy to
  // dc at the end avoids flicker.
  TMemoryDC work(*WorkBitmap);
  {
    TMemoryDC saved(*SavedBackground);
    work.BitBlt(0, 0, b.Width(), b.Height(), saved, 0, 0, SRCCOPY);
  }
  DrawParts(work);
  dc.BitBlt(Origin.x, Origin.y, b.Width(), b.Height(), work, 0, 0, SRCCOPY);
}

void TNLT_Scroller::DrawParts(TDC& dc) {
  // The order matters: the thumb must cover the groove, and DrawArrows uses the background colour
  // that DrawGrooveAndTicks leaves in dc.
  DrawGrooveAndTicks(dc);
  DrawThumb(dc);
  DrawArrows(dc);
}

void TNLT_Scroller::DrawGrooveAndTicks(TDC& dc) {
  dc.SetBkColor(BkColor);
  // The sunken frame takes two pixels on either side, so a groove of 4 would show no fill; 6
  // leaves two pixels of it visible.
  const int t = FilledGroove && GrooveThickness <= 4 ? 6 : GrooveThickness;
  const int tw = ThumbRect.Width(), th = ThumbRect.Height();
  // The groove is shortened by half a thumb at both ends, so it spans the path of the thumb's
  // centre: a track from 16 to 184 with a thumb 9 high gives 20 to 180.
  const int h = (Vertical ? th : tw) / 2;
  TRect g;
  if (!Vertical) {
    const int top = TrackRect.top + TrackHeight / 2 - t / 2;
    g = TRect(TrackRect.left + h, top, TrackRect.left + TrackWidth - h, top + t);
  } else {
    const int left = TrackRect.left + TrackWidth / 2 - t / 2;
    g = TRect(left, TrackRect.top + h, left + t, TrackRect.top + TrackHeight - h);
  }
  const TRect thumb = GetThumbRect();
  if (FilledGroove) {
    // The fills stop at the thumb's edges. The frame is drawn after them, because it lies over
    // their outer pixels.
    TRect before = g, after = g;
    if (Vertical) before.bottom = std::min(g.bottom, thumb.top), after.top = std::max(g.top, thumb.bottom);
    else before.right = std::min(g.right, thumb.left), after.left = std::max(g.left, thumb.right);
    if (!before.IsEmpty()) dc.FillRect(before, TBrush(FillColorBefore));
    if (!after.IsEmpty()) dc.FillRect(after, TBrush(FillColorAfter));
  }
  if (DrawGroove && !g.IsEmpty()) {
    // Sunken: shadow and black above and left, highlight and face below and right.
    auto frame = [&dc](const TRect& q, COLORREF tl, COLORREF br) {
      dc.FillRect(TRect(q.left, q.top, q.right - 1, q.top + 1), TBrush(tl));
      dc.FillRect(TRect(q.left, q.top, q.left + 1, q.bottom - 1), TBrush(tl));
      dc.FillRect(TRect(q.left, q.bottom - 1, q.right, q.bottom), TBrush(br));
      dc.FillRect(TRect(q.right - 1, q.top, q.right, q.bottom), TBrush(br));
    };
    frame(g, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    frame(TRect(g.left + 1, g.top + 1, g.right - 1, g.bottom - 1), GetSysColor(COLOR_BTNTEXT),
          GetSysColor(COLOR_BTNFACE));
  }
  if (ShowTicks) {
    const TBrush tick(GetSysColor(COLOR_BTNTEXT));
    // Whole-number division: Range 105 gives steps of 10, with ticks from 0 to 100 and the last at
    // 105. Below 10 the step is 0, with which the loop would not end, so just the two ends are
    // drawn.
    const int step = Range / 10;
    auto draw = [&](int value) {
      const TPoint at = PositionToPoint(value);
      if (!Vertical) {
        // PositionToPoint gives the thumb's leading edge; half a thumb is added so that the tick
        // marks its centre.
        const int x = TrackRect.left + tw / 2 + at.x, y = TrackRect.top + th + 2;
        const int length = value == 0 || value == Range ? 5 : 3;
        dc.FillRect(TRect(x, y, x + 1, y + length), tick);
      } else {
        const int y = TrackRect.top - 1 + th / 2 + at.y;
        // Length of the mark at either side of the track: with track and thumb both 20 wide, 10 -
        // 9 + 1 = 2 pixels.
        const int L = TrackWidth / 2 - (tw - 2) / 2 + 1;
        dc.FillRect(TRect(TrackRect.left, y, TrackRect.left + L, y + 1), tick);
        dc.FillRect(TRect(TrackRect.left + TrackWidth - L - 1, y, TrackRect.left + TrackWidth - 1, y + 1), tick);
      }
    };
    if (step == 0) draw(0);
    else
      for (int v = 0; v < Range; v += step) draw(v);
    draw(Range);
  }
  dc.SetBkColor(BkColor);
}

void TNLT_Scroller::DrawThumb(TDC& dc) {
  if (ThumbStyle == 0) return;
  const QImage image = ThumbBitmap();
  if (image.isNull()) return;
  const TRect r = GetThumbRect();
  const bool second = Dragging || !Enabled;
  const bool twoFrames = ThumbStyle == 1 || ThumbStyle == 2 || ThumbStyle == 5;
  const int sourceX = twoFrames && second ? r.Width() : 0;
  // Keyed pictures let what is already in dc show around the shape, but skip Mapped and so keep
  // their built-in colours. Otherwise yellow becomes BkColor, the colour the unbuffered Paint
  // fills with.
  if (ThumbStyle == 3 || (ThumbStyle == 2 && Buffered)) {
    const QImage keyed = Keyed(image);
    dc.Painter().drawImage(QPoint(r.left, r.top), keyed, QRect(sourceX, 0, r.Width(), r.Height()));
  } else {
    Blit(dc, r, Mapped(image, BkColor), sourceX);
  }
}

void TNLT_Scroller::DrawArrows(TDC& dc) {
  if (ArrowStyle == 0) return;
  const QImage image = Mapped(ArrowBitmap(), dc.GetBkColor());
  if (image.isNull()) return;
  const int aw = ArrowRect.Width();
  // An arrow looks pressed only while the cursor is still over it. With arrows 16 wide, the
  // pressed second arrow is frame 3, starting at column 48.
  const int cursorPart = ArrowPressed ? HitTestCursor() : -1;
  Blit(dc, ArrowPart(0), image, (ArrowPressed && cursorPart == 0 ? 2 : 0) * aw);
  Blit(dc, ArrowPart(1), image, (ArrowPressed && cursorPart == 1 ? 3 : 1) * aw);
}

// The results of Layout are copied along with the settings, but the bitmaps are not: if the size
// differs, CreateBitmaps must run on this bar before it paints.
void TNLT_Scroller::CopySettings(const TNLT_Scroller& o) {
  Position = o.Position;
  NotifiedPosition = o.NotifiedPosition;
  TrackWidth = o.TrackWidth;
  TrackHeight = o.TrackHeight;
  BkColor = o.BkColor;
  Range = o.Range;
  GrooveThickness = o.GrooveThickness;
  ThumbRect = o.ThumbRect;
  PlacementRect = o.PlacementRect;
  Bounds = o.Bounds;
  TrackRect = o.TrackRect;
  ArrowRect = o.ArrowRect;
  Origin = o.Origin;
  PageStep = o.PageStep;
  RepeatInterval = o.RepeatInterval;
  LineStep = o.LineStep;
  ThumbStyle = o.ThumbStyle;
  ArrowStyle = o.ArrowStyle;
  Enabled = o.Enabled;
  Dragging = o.Dragging;
  Visible = o.Visible;
  Vertical = o.Vertical;
  AutoRepeat = o.AutoRepeat;
  ShowTicks = o.ShowTicks;
  PageIsTrackLength = o.PageIsTrackLength;
  ArrowPressed = o.ArrowPressed;
  Buffered = o.Buffered;
  FilledGroove = o.FilledGroove;
  RepeatTimerOn = o.RepeatTimerOn;
  CaptureBackground = o.CaptureBackground;
  DrawGroove = o.DrawGroove;
  FillColorBefore = o.FillColorBefore;
  FillColorAfter = o.FillColorAfter;
}

// Order and widths are the stored format and must match WriteSettings: seven fields of 4 bytes,
// six of 2 and the 32 reserved bytes make the 72 of kStoredSettingsSize. A failed read ends the
// chain with the earlier fields already changed. Styles and direction may be new afterwards, so
// Layout and CreateBitmaps have to follow.
bool TNLT_Scroller::ReadSettings(TFieldReader& r) {
  return r.UInt32(BkColor) && r.UInt32(FillColorBefore) && r.UInt32(FillColorAfter) && r.Int32(GrooveThickness) &&
         r.Int32(RepeatInterval) && r.Int32(ThumbStyle) && r.Int32(ArrowStyle) && r.Int16(Vertical) &&
         r.Int16(ShowTicks) && r.Int16(Buffered) && r.Int16(FilledGroove) && r.Int16(RepeatTimerOn) &&
         r.Int16(DrawGroove) && r.Bytes(Reserved, sizeof Reserved);
}

bool TNLT_Scroller::WriteSettings(TFieldWriter& w) const {
  return w.UInt32(BkColor) && w.UInt32(FillColorBefore) && w.UInt32(FillColorAfter) && w.Int32(GrooveThickness) &&
         w.Int32(RepeatInterval) && w.Int32(ThumbStyle) && w.Int32(ArrowStyle) && w.Int16(Vertical) &&
         w.Int16(ShowTicks) && w.Int16(Buffered) && w.Int16(FilledGroove) && w.Int16(RepeatTimerOn) &&
         w.Int16(DrawGroove) && w.Bytes(Reserved, sizeof Reserved);
}

// Paint draws nothing after this until CreateBitmaps has run again.
void TNLT_Scroller::DeleteBitmaps() {
  SavedBackground.reset();
  WorkBitmap.reset();
}
