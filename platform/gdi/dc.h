#pragma once
// Device contexts: the system's code draws through TDC (window, memory and
// printer contexts) with the Windows drawing operations; each context draws
// through a QPainter.

class QPainter;

class TDC {
 public:
  // Draws through a painter that is already active on a device (a window's
  // paint event); the painter stays the caller's.
  explicit TDC(QPainter& painter) : painter_(&painter) {}
  virtual ~TDC() = default;
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;

  QPainter& Painter() { return *painter_; }

 protected:
  TDC() = default;
  QPainter* painter_ = nullptr;
};

using HDC = TDC*;
