// The point picker: clicks inside and outside the picture.

#include <gtest/gtest.h>

#include "pictures/touch_window.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/messages.h"

namespace {

// A 640 x 4 picture of 8 bits whose pixel x has index x % 256 and entry i
// the colour (i, 255 - i, 7).
TDib IndexedPicture() {
  TDib dib(640, 4, 8);
  RGBQUAD* table = dib.Colors();
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{7, BYTE(255 - i), BYTE(i), 0};
  const std::size_t row = DibRowBytes(640, 8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 640; ++x) dib.Bits()[y * row + x] = BYTE(x % 256);
  return dib;
}

struct Click {
  int x, y;
  bool endedAfter = false;
};

void Pick(const TDib* picture, std::vector<Click>& clicks) {
  platform::DialogAnswers answers;
  auto& answer = answers.Answer("IDD_TOUCH");
  for (Click& c : clicks)
    answer.Do([&c](TDialog& dialog) {
      if (dialog.Ended()) return;
      dialog.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(c.x, c.y));
      c.endedAfter = dialog.Ended();
    });
  TTouchWindow window(nullptr, picture);
  window.Execute();
}

TEST(PointPicker, ClicksOutsideKeepItOpenAndAClickInsideTakesTheTableColour) {
  const TDib picture = IndexedPicture();
  std::vector<Click> clicks{{700, 1}, {-1, 1}, {5, 4}, {300, 2}};
  Pick(&picture, clicks);
  EXPECT_FALSE(clicks[0].endedAfter);
  EXPECT_FALSE(clicks[1].endedAfter);
  EXPECT_FALSE(clicks[2].endedAfter);  // below the 4 rows
  EXPECT_TRUE(clicks[3].endedAfter);
  EXPECT_TRUE(TouchResult.Picked);
  EXPECT_EQ(TouchResult.X, 300);
  EXPECT_EQ(TouchResult.Y, 2);
  EXPECT_EQ(TouchResult.Colour, RGB(44, 211, 7));  // index 300 % 256

  // Opened again: the flag goes, the point and colour stay until a pick.
  std::vector<Click> outside{{650, 0}};
  Pick(&picture, outside);
  EXPECT_FALSE(TouchResult.Picked);
  EXPECT_EQ(TouchResult.X, 300);
  EXPECT_EQ(TouchResult.Colour, RGB(44, 211, 7));
}

TEST(PointPicker, TrueColourPicturesGiveThePixelAndNoPictureNothing) {
  TDib picture(3, 2, 24);
  BYTE* top = picture.Bits() + DibRowBytes(3, 24);  // the top row is stored last
  top[3] = 10;
  top[4] = 20;
  top[5] = 30;
  std::vector<Click> clicks{{1, 0}};
  Pick(&picture, clicks);
  EXPECT_TRUE(TouchResult.Picked);
  EXPECT_EQ(TouchResult.Colour, RGB(30, 20, 10));

  std::vector<Click> none{{0, 0}};
  Pick(nullptr, none);
  EXPECT_FALSE(none[0].endedAfter);
  EXPECT_FALSE(TouchResult.Picked);
}

}  // namespace
