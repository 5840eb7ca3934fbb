#pragma once
// Rectangles, points and sizes with the window class library's meaning:
// a rectangle is half-open (right and bottom are outside).

#include <algorithm>
#include <cstdint>

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(std::int32_t px, std::int32_t py) : x(px), y(py) {}
  constexpr TPoint OffsetBy(std::int32_t dx, std::int32_t dy) const { return {x + dx, y + dy}; }
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  std::int32_t cx = 0;
  std::int32_t cy = 0;

  constexpr TSize() = default;
  constexpr TSize(std::int32_t w, std::int32_t h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
      : left(l), top(t), right(r), bottom(b) {}
  constexpr TRect(TPoint origin, TSize size)
      : left(origin.x), top(origin.y), right(origin.x + size.cx), bottom(origin.y + size.cy) {}

  constexpr std::int32_t Width() const { return right - left; }
  constexpr std::int32_t Height() const { return bottom - top; }
  constexpr TSize Size() const { return {Width(), Height()}; }
  constexpr TPoint TopLeft() const { return {left, top}; }
  constexpr TPoint BottomRight() const { return {right, bottom}; }
  constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
  constexpr bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  constexpr bool Contains(const TRect& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  constexpr bool Touches(const TRect& r) const {
    return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
  }

  constexpr TRect& Offset(std::int32_t dx, std::int32_t dy) {
    left += dx; right += dx; top += dy; bottom += dy;
    return *this;
  }
  constexpr TRect OffsetBy(std::int32_t dx, std::int32_t dy) const { return TRect(*this).Offset(dx, dy); }
  constexpr TRect& Inflate(std::int32_t dx, std::int32_t dy) {
    left -= dx; right += dx; top -= dy; bottom += dy;
    return *this;
  }
  constexpr TRect InflatedBy(std::int32_t dx, std::int32_t dy) const { return TRect(*this).Inflate(dx, dy); }
  constexpr TRect Normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  }
  // The common part; empty (all zero) when the two do not overlap.
  constexpr TRect operator&(const TRect& r) const {
    TRect i(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom));
    return i.IsEmpty() ? TRect() : i;
  }
  // The smallest rectangle holding both; an empty side does not count.
  constexpr TRect operator|(const TRect& r) const {
    if (IsEmpty()) return r;
    if (r.IsEmpty()) return *this;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom)};
  }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
