#pragma once
// The border a page object may carry (types 0-10 of its display
// properties), drawn wholly outside the object's rectangle, and the
// rectangle it occupies. Type 1 is a one-pixel black frame; types 2-10 are
// the 3-D border painter's styles; other values draw as type 9.

#include <cstdint>

#include "book/object_services.h"
#include "platform/gdi/dc.h"
#include "platform/geometry.h"

// The class library's 3-D border painter: a frame of two one-pixel rings
// (one for the mono style) in the standard 3-D edge colours.
class TUIBorder {
 public:
  enum TStyle {
    None = 0, Plain, Raised, Recessed, Embossed, Grooved, ButtonUp, ButtonDn, WndRaised, WndRecessed, WellSet,
  };
  static constexpr std::uint32_t Soft = 0x1000;
  static constexpr std::uint32_t Mono = 0x8000;

  TUIBorder(const TRect& frame, TStyle style, std::uint32_t flags = 0);
  // The frame, and what lies inside its edges.
  TRect GetBoundingRect() const { return frame_; }
  TRect GetClientRect() const;
  void Paint(TDC& dc) const;

 private:
  int Thickness() const;
  TRect frame_;
  TStyle style_;
  std::uint32_t flags_;
};

// Draws the border around the rectangle unless measureOnly; stores the
// rectangle its outer edge encloses in outer when given.
void DrawObjectBorder(TDC* dc, const TRect& rect, int borderType, TRect* outer, bool measureOnly);
// The outer rectangle alone; returns outer.
TRect& GetObjectBorderRect(const TRect& rect, int borderType, TRect& outer);

// The page-object base's border service over the functions above.
class TObjectBorders : public TObjectBorderPainter {
 public:
  TRect BorderRect(const TRect& rect, int borderType) const override;
  void DrawBorder(TDC& dc, const TRect& rect, int borderType) override;
};
