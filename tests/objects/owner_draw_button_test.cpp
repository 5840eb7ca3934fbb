// The bitmap push button: its size from the bitmap, what each state draws
// on its pixels, and presses under synthetic mouse input.
#include <gtest/gtest.h>

#include <QImage>

#include "objects/owner_draw_button.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/system_colours.h"
#include "platform/window/user.h"

namespace {

constexpr int kButtonId = 310;

// A 200 x 100 popup that holds the one button under test at (30, 20) and counts its commands. The
// size 75 x 14 given below has to differ from the bitmap's, or the first test could not tell which
// of the two won.
class Host : public TWindow {
 public:
  Host() : TWindow(nullptr) {
    Attr.Style = WS_POPUP | WS_VISIBLE;
    Attr.W = 200;
    Attr.H = 100;
    button = new TOwnerDrawPushbutton(this, kButtonId, MakeIntResource(kFolderBitmapId));
    button->Attr.X = 30;
    button->Attr.Y = 20;
    button->Attr.W = 75;  // what a template might give; the bitmap decides
    button->Attr.H = 14;
  }
  void Clicked() { ++clicks; }
  TOwnerDrawPushbutton* button;
  int clicks = 0;
  DECLARE_RESPONSE_TABLE(Host);
};
// The id here has to be the one the button was built with. Otherwise the command never reaches
// Clicked and clicks stays 0.
DEFINE_RESPONSE_TABLE(Host, TWindow,
  EV_COMMAND(kButtonId, Clicked))

QImage Painted(TOwnerDrawPushbutton& button) {
  // Exactly the button's extent, so (0, 0) and (23, 23) in the tests are its outermost pixels.
  TBitmap bitmap(24, 24);
  TMemoryDC dc(bitmap);
  // Filled with green first, so that an edge or face pixel Paint leaves out does not pass for
  // white, grey or black.
  dc.FillRect(TRect(0, 0, 24, 24), TBrush(0x00FF00));
  TRect all(0, 0, 24, 24);
  button.Paint(dc, false, all);
  // The copy has pixels of its own, since the bitmap ends with this function.
  return bitmap.Image().copy();
}
// Forces the alpha byte to 255, as qRgb sets it, so that pixels compare equal by colour alone.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }
// A COLORREF has red in its lowest byte, a QRgb has blue there: RGB(0, 0, 128) is 0x800000 and
// becomes 0xFF000080.
QRgb Expected(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The folder picture itself, colour for colour, as the face should show it.
QRgb FolderPixel(const TDib& dib, int x, int y) {
  // The rows are stored bottom up: of 20 rows, y = 0 is row 19. Each byte is an index into the
  // colour table.
  const BYTE* row = dib.Bits() + (dib.Height() - 1 - y) * DibRowBytes(dib.Width(), 8);
  const RGBQUAD q = dib.Colors()[row[x]];
  return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Sends one message only, so a whole click takes a down and an up. The point (5, 5) lies inside
// the 24 x 24 button.
void LeftClick(TWindow& w, UINT msg) { w.SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKEPOINTLPARAM(5, 5)); }

TEST(OwnerDrawButton, ATwentyPixelBitmapMakesATwentyFourPixelButtonInItsPlace) {
  Host host;
  ASSERT_TRUE(host.Create());
  EXPECT_EQ(host.button->GetBitmapExtent(), TSize(24, 24));
  EXPECT_EQ(host.button->GetClientRect(), TRect(0, 0, 24, 24));
  const TRect w = host.button->GetWindowRect();
  TPoint origin(30, 20);
  // GetWindowRect answers in screen coordinates, so the expected corner is mapped from the host's
  // client area first.
  host.ClientToScreen(origin);
  EXPECT_EQ(w.TopLeft(), origin);
  EXPECT_FALSE(host.button->Pressed);
}

TEST(OwnerDrawButton, TheFaceShowsTheFolderAndAPressShiftsItByOnePixel) {
  Host host;
  ASSERT_TRUE(host.Create());
  const auto folder = LoadButtonBitmap(MakeIntResource(kFolderBitmapId));
  ASSERT_TRUE(folder);
  ASSERT_EQ(folder->Width(), 20);
  QImage up = Painted(*host.button);
  EXPECT_EQ(At(up, 0, 0), 0xFFFFFFFFu);  // raised edge: light outside top left, black bottom right
  EXPECT_EQ(At(up, 23, 23), 0xFF000000u);
  EXPECT_EQ(At(up, 22, 22), 0xFF808080u);
  // The picture starts at (2, 2), inside an edge two pixels wide: 2 + 20 + 2 = 24.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(At(up, 2 + x, 2 + y), FolderPixel(*folder, x, y)) << x << "," << y;

  LeftClick(*host.button, WM_LBUTTONDOWN);
  QImage down = Painted(*host.button);
  EXPECT_TRUE(host.button->Pressed);
  // The press took the focus: its dotted lines lie on columns and rows 3 and 20.
  for (int y = 1; y < 17; ++y)
    for (int x = 1; x < 17; ++x) ASSERT_EQ(At(down, 3 + x, 3 + y), FolderPixel(*folder, x, y)) << x << "," << y;
  LeftClick(*host.button, WM_LBUTTONUP);
  // Painted only to bring a paint between the release and the check of Pressed; the image is not
  // used.
  Painted(*host.button);
  EXPECT_FALSE(host.button->Pressed);
  EXPECT_EQ(host.clicks, 1);
}

TEST(OwnerDrawButton, ThePictureTakesTheSystemColours) {
  Host host;
  ASSERT_TRUE(host.Create());
  const int elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
  const COLORREF saved[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT)};
  const COLORREF mine[] = {RGB(210, 220, 230), RGB(0, 0, 128)};
  SetSysColors(2, elements, mine);
  QImage image = Painted(*host.button);
  // Put back straight after the paint, because the colours are not the host's own and later tests
  // would paint with them.
  SetSysColors(2, elements, saved);
  EXPECT_EQ(At(image, 2, 2), Expected(mine[0]));    // light grey of the picture
  EXPECT_EQ(At(image, 2 + 4, 2 + 3), Expected(mine[1]));  // its black outline
  EXPECT_EQ(At(image, 2 + 6, 2 + 5), qRgb(255, 255, 0));  // yellow stays
}

TEST(OwnerDrawButton, ADisabledButtonIsEmbossedAndForgetsItWasPressed) {
  Host host;
  ASSERT_TRUE(host.Create());
  // Pressed without a release, so that disabling meets a button that is still down.
  LeftClick(*host.button, WM_LBUTTONDOWN);
  host.button->EnableWindow(false);
  QImage image = Painted(*host.button);
  EXPECT_FALSE(host.button->Pressed);
  int shadow = 0;
  // Only the 20 x 20 picture area is searched, because the edge around it may hold black of its
  // own.
  for (int y = 2; y < 22; ++y)
    for (int x = 2; x < 22; ++x) {
      const QRgb p = At(image, x, y);
      EXPECT_NE(p, qRgb(255, 255, 0)) << x << "," << y;
      EXPECT_NE(p, qRgb(0, 0, 0)) << x << "," << y;
      shadow += p == 0xFF808080u;
    }
  EXPECT_GT(shadow, 30);
  // The outline at (6, 5) is shadow, drawn at its own place, not shifted.
  EXPECT_EQ(At(image, 2 + 4, 2 + 3), 0xFF808080u);
}

TEST(OwnerDrawButton, TwoQuickClicksAreTwoPressesAndAReleaseOutsideIsNone) {
  Host host;
  ASSERT_TRUE(host.Create());
  TOwnerDrawPushbutton& b = *host.button;
  LeftClick(b, WM_LBUTTONDOWN);
  LeftClick(b, WM_LBUTTONUP);
  LeftClick(b, WM_LBUTTONDBLCLK);  // the second click of a quick pair
  LeftClick(b, WM_LBUTTONUP);
  EXPECT_EQ(host.clicks, 2);

  LeftClick(b, WM_LBUTTONDOWN);
  // x = 50 is beyond the 24 pixel width, so the held button shows as up, and the release there
  // must leave clicks at 2.
  b.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKEPOINTLPARAM(50, 5));
  EXPECT_EQ(b.SendMessage(BM_GETSTATE), 0);
  b.SendMessage(WM_LBUTTONUP, 0, MAKEPOINTLPARAM(50, 5));
  EXPECT_EQ(host.clicks, 2);
}

TEST(OwnerDrawButton, OnlyTheButtonWithTheFocusShowsTheDottedRectangle) {
  Host host;
  ASSERT_TRUE(host.Create());
  QImage plain = Painted(*host.button);
  EXPECT_EQ(At(plain, 3, 3), 0xFFC0C0C0u);
  host.button->SetFocus();
  if (::GetFocus() != host.button->GetHandle()) GTEST_SKIP() << "no keyboard focus on this display";
  QImage focused = Painted(*host.button);
  // Every second pixel is black: columns 3, 5 up to 19 on row 3, and the same rows on column 20.
  // Column 4 between two dots keeps the face colour.
  for (int x = 3; x <= 20; x += 2) EXPECT_EQ(At(focused, x, 3), 0xFF000000u) << x;
  for (int y = 3; y <= 20; y += 2) EXPECT_EQ(At(focused, 20, y), 0xFF000000u) << y;
  EXPECT_EQ(At(focused, 4, 3), 0xFFC0C0C0u);
}

}  // namespace
