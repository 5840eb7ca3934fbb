#pragma once
// Small drawing helpers: filled rectangles, raised and sunken 3-D frames and
// panels, rectangle outlines. Rectangles have exclusive right and bottom
// edges; the helpers leave the context's pen and brush as they found them.

#include "platform/gdi/dc.h"
#include "platform/geometry.h"
#include "platform/win_types.h"

void FillRectWithBrush(TDC& dc, const TRect& rect, const TBrush& brush);
// A one-pixel frame, white and grey (light grey for a white face, black for
// a grey one), the inside filled with the face colour.
void Draw3DFrame(TDC& dc, const TRect& rect, COLORREF face, bool raised);
// An outer and an inner frame with a band of face colour of the bevel's size
// between them; the inside filled too when fillCentre is set.
void Draw3DPanel(TDC& dc, const TRect& rect, const TSize& bevel, COLORREF face, bool fillCentre, bool raised);
// The rectangle's outline with the current pen.
void DrawRectOutline(TDC& dc, const TRect& rect);
