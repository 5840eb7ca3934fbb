#pragma once
// A progress gauge: a value within a range shown as a bar inside a sunken
// frame, horizontal (filling from the left) or vertical (from the bottom),
// solid with the value as text or as a row of separate LED segments.

#include <string>

#include "platform/window/controls.h"

class TxGauge : public TControl {
 public:
  TxGauge(TWindow* parent, const char* title, int id, int x, int y, int w, int h, bool horizontal = true,
          int margin = 1, TModule* module = nullptr);

  void SetRange(int min, int max);
  void SetValue(int value);
  void SetLed(int span, int fillPercent);
  int GetValue() const { return GaugeValue; }
  void GetRange(int& min, int& max) const { min = RangeMin, max = RangeMax; }

  // The frame painter of the paint handler.
  virtual void DrawFrame(TDC& dc);
  // Draws the whole gauge at the window's size from its attributes.
  void PaintGauge(TDC& dc);
  // The title formatted with the value: the text of the solid bar.
  std::string FormattedText() const;

  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT EvEraseBkgnd(WPARAM, LPARAM) { return 1; }

  int RangeMin = 0;
  int RangeMax = 100;
  int GaugeValue = 0;
  int MarginPixels = 0;
  int Horizontal = 1;
  int LedSpan = 0;
  int LedFillPercent = 0;
  COLORREF BarFillColor = 0xFF0000;  // blue (0x00BBGGRR)

  DECLARE_RESPONSE_TABLE(TxGauge);
};
