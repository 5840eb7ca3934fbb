/*
 * Paints the media icons and the control bar's button strips with Qt and hands them out as
 * device-independent bitmaps. LoadMediaBitmap picks the drawing by its number: Icon paints one
 * framed picture, while Strip lays out button images side by side and has Glyph put the symbol on
 * each. Both work in 32-bit colour, and the colour depth is reduced only in the final conversion.
 * Nothing is kept between calls, so the caller owns the result.
 */
#include "objects/media_bitmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

constexpr int kIconWidth = 33, kIconHeight = 34;
const QColor kFace(192, 192, 192), kLight(255, 255, 255), kShadow(128, 128, 128), kDark(0, 0, 0);

// Any number other than the wave and MIDI ones gets the disc, so the caller must filter numbers
// first, as LoadMediaBitmap does.
QImage Icon(int resource) {
  QImage image(kIconWidth, kIconHeight, QImage::Format_RGB32);
  image.fill(kFace);
  QPainter p(&image);
  p.setPen(kShadow);
  // An outline drawn with a one-pixel pen reaches one pixel past the given width and height, hence
  // the minus one that keeps it inside the image.
  p.drawRect(0, 0, kIconWidth - 1, kIconHeight - 1);
  p.setPen(kLight);
  p.drawLine(1, 1, kIconWidth - 2, 1);
  p.drawLine(1, 1, 1, kIconHeight - 2);
  p.setPen(Qt::NoPen);
  if (resource == kWaveIcon) {
    // A loudspeaker with two waves.
    p.setBrush(kDark);
    p.drawRect(6, 13, 5, 8);
    p.drawPolygon(QPolygonF({QPointF(11, 13), QPointF(17, 7), QPointF(17, 27), QPointF(11, 21)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -60 and spanning 120 makes the wave bulge to the right, evenly about the horizontal.
    p.drawArc(QRectF(14, 11, 8, 12), -60 * 16, 120 * 16);
    p.drawArc(QRectF(14, 7, 14, 20), -60 * 16, 120 * 16);
  } else if (resource == kMidiIcon) {
    // Two joined notes.
    p.setBrush(QColor(0, 0, 128));
    p.drawEllipse(QRectF(6, 21, 8, 6));
    p.drawEllipse(QRectF(19, 19, 8, 6));
    p.drawRect(12, 7, 2, 17);
    p.drawRect(25, 5, 2, 17);
    p.drawPolygon(QPolygonF({QPointF(12, 7), QPointF(27, 5), QPointF(27, 9), QPointF(12, 11)}));
  } else {
    // A disc with its hole.
    p.setBrush(kShadow);
    p.drawEllipse(QRectF(4, 5, 25, 25));
    p.setBrush(QColor(0, 255, 255));
    p.drawEllipse(QRectF(5, 6, 23, 23));
    p.setBrush(QColor(255, 255, 0));
    p.drawPie(QRectF(5, 6, 23, 23), 30 * 16, 60 * 16);
    p.setBrush(kFace);
    p.drawEllipse(QRectF(13, 14, 7, 7));
  }
  return image;
}

// All measures are multiples of half the height of r, so the symbol keeps its proportions in both
// button sizes and the width of r serves only to centre it.
void Glyph(QPainter& p, int cel, const QRectF& r) {
  const double cx = r.center().x(), cy = r.center().y(), h = r.height() / 2;
  switch (cel) {
    case 0:  // play
      p.drawPolygon(QPolygonF({QPointF(cx - h * 0.6, cy - h), QPointF(cx + h * 0.8, cy), QPointF(cx - h * 0.6, cy + h)}));
      break;
    case 1:  // pause
      p.drawRect(QRectF(cx - h * 0.9, cy - h, h * 0.6, 2 * h));
      p.drawRect(QRectF(cx + h * 0.3, cy - h, h * 0.6, 2 * h));
      break;
    case 2:  // stop
      p.drawRect(QRectF(cx - h, cy - h, 2 * h, 2 * h));
      break;
    case 3:  // to the start: a bar and a triangle to the left
      p.drawRect(QRectF(cx - h * 1.1, cy - h, h * 0.4, 2 * h));
      p.drawPolygon(QPolygonF({QPointF(cx + h, cy - h), QPointF(cx - h * 0.6, cy), QPointF(cx + h, cy + h)}));
      break;
    case 4:  // to the end
      p.drawRect(QRectF(cx + h * 0.7, cy - h, h * 0.4, 2 * h));
      p.drawPolygon(QPolygonF({QPointF(cx - h, cy - h), QPointF(cx + h * 0.6, cy), QPointF(cx - h, cy + h)}));
      break;
    default:  // eject: a triangle over a bar
      p.drawPolygon(QPolygonF({QPointF(cx - h, cy + h * 0.2), QPointF(cx, cy - h), QPointF(cx + h, cy + h * 0.2)}));
      p.drawRect(QRectF(cx - h, cy + h * 0.5, 2 * h, h * 0.5));
      break;
  }
}

QImage Strip(int imageWidth, int height) {
  // Six cels of three states give 18 images: 16 * 18 = 288 pixels for the small strip, 22 * 18 =
  // 396 for the large one.
  QImage image(imageWidth * 18, height, QImage::Format_RGB32);
  image.fill(kFace);
  QPainter p(&image);
  for (int cel = 0; cel < 6; ++cel)
    for (int state = 0; state < 3; ++state) {
      // The pressed stop button, cel 2 and state 1, starts at (2 * 3 + 1) * 16 = 112 in the small
      // strip.
      const int x = (cel * 3 + state) * imageWidth;
      const bool pressed = state == 1;
      p.setPen(pressed ? kShadow : kLight);
      p.drawLine(x, 0, x + imageWidth - 2, 0);
      p.drawLine(x, 0, x, height - 2);
      p.setPen(pressed ? kLight : kDark);
      p.drawLine(x, height - 1, x + imageWidth - 1, height - 1);
      p.drawLine(x + imageWidth - 1, 0, x + imageWidth - 1, height - 1);
      // At height 11 the margin is 2.75, which leaves a symbol area of 10.5 x 4.5. The pressed
      // image moves it one pixel right and down.
      const double margin = height / 4.0, shift = pressed ? 1 : 0;
      const QRectF glyph(x + margin + shift, margin + shift, imageWidth - 2 * margin, height - 2 * margin - 1);
      p.setPen(Qt::NoPen);
      p.setBrush(state == 2 ? kShadow : kDark);
      p.setRenderHint(QPainter::Antialiasing, false);
      Glyph(p, cel, glyph);
    }
  return image;
}

}  // namespace

std::unique_ptr<TDib> LoadMediaBitmap(int resource) {
  QImage image;
  WORD bits = 4;
  switch (resource) {
    case kWaveIcon:
    case kMidiIcon:
    case kCdIcon:
      image = Icon(resource);
      break;
    case kSmallButtonStrip:
      image = Strip(16, 11);
      break;
    case kLargeButtonStrip:
      image = Strip(22, 18);
      bits = 24;
      break;
    default:
      return nullptr;
  }
  return std::make_unique<TDib>(platform::DibFromImage(image, bits));
}
