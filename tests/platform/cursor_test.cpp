// Cursors of the program's resources and of .cur and .ani files, as the
// widget under the mouse shows them.
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/cursors.h"
#include "platform/window/user.h"
#include "tests/platform/recording_window.h"
#include "tests/support/temp_dir.h"

namespace {

using windowtest::WaitFor;

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

struct Entry {
  int size;  // square
  int hotX, hotY;
  QRgb color;  // every pixel but the transparent top-left one
};

// An icon directory of 32-bit cursors (type 2) or icons (type 1).
std::string CursorFile(const std::vector<Entry>& entries, unsigned type = 2) {
  std::vector<std::string> images;
  for (const Entry& e : entries) {
    std::string img;
    Put32(img, 40);
    Put32(img, static_cast<std::uint32_t>(e.size));
    Put32(img, static_cast<std::uint32_t>(e.size * 2));
    Put16(img, 1);
    Put16(img, 32);
    for (int i = 0; i < 6; ++i) Put32(img, 0);
    for (int y = e.size - 1; y >= 0; --y)
      for (int x = 0; x < e.size; ++x) Put32(img, x == 0 && y == 0 ? 0x00000000u : (0xFF000000u | e.color));
    const int maskRow = ((e.size + 31) / 32) * 4;
    img += std::string(static_cast<std::size_t>(maskRow * e.size), '\0');
    images.push_back(img);
  }
  std::string f;
  Put16(f, 0);
  Put16(f, type);
  Put16(f, static_cast<unsigned>(entries.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    f += static_cast<char>(entries[i].size);
    f += static_cast<char>(entries[i].size);
    f += '\0';
    f += '\0';
    Put16(f, static_cast<unsigned>(entries[i].hotX));
    Put16(f, static_cast<unsigned>(entries[i].hotY));
    Put32(f, static_cast<std::uint32_t>(images[i].size()));
    Put32(f, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& img : images) f += img;
  return f;
}

std::string RiffChunk(const std::string& id, const std::string& data) {
  std::string c = id;
  Put32(c, static_cast<std::uint32_t>(data.size()));
  c += data;
  if (data.size() & 1) c += '\0';
  return c;
}

// An animated cursor: frames, display rates in jiffies and a sequence.
std::string AniFile(const std::vector<std::string>& frames, std::uint32_t defaultRate,
                    const std::vector<std::uint32_t>& rates, const std::vector<std::uint32_t>& sequence) {
  const std::uint32_t steps = static_cast<std::uint32_t>(sequence.empty() ? frames.size() : sequence.size());
  std::string anih;
  for (std::uint32_t v : {36u, static_cast<std::uint32_t>(frames.size()), steps, 0u, 0u, 0u, 0u, defaultRate,
                          sequence.empty() ? 1u : 3u})
    Put32(anih, v);
  std::string body = "ACON" + RiffChunk("LIST", "INFOjunk") + RiffChunk("anih", anih);
  auto numbers = [](const std::vector<std::uint32_t>& v) {
    std::string s;
    for (auto n : v) Put32(s, n);
    return s;
  };
  if (!rates.empty()) body += RiffChunk("rate", numbers(rates));
  if (!sequence.empty()) body += RiffChunk("seq ", numbers(sequence));
  std::string fram = "fram";
  for (const auto& f : frames) fram += RiffChunk("icon", f);
  body += RiffChunk("LIST", fram);
  return RiffChunk("RIFF", body);
}

class Cursors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.Create());
    // The widget under the mouse is the one SetCursor changes.
    const QPointF at(10, 10);
    QMouseEvent move(QEvent::MouseMove, at, window.ClientWidget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window.ClientWidget(), &move);
  }
  void TearDown() override { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }
  QCursor Shown() const { return window.ClientWidget()->cursor(); }
  QRgb ShownPixel(int x, int y) const { return Shown().pixmap().toImage().pixel(x, y); }

  windowtest::RecordingWindow window;
  testsupport::TempDir dir;
};

TEST_F(Cursors, TheProgramsHandIsItsCursorHundred) {
  const HCURSOR hand = ::LoadCursor(platform::ProgramInstance(), 100);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(::LoadCursor(platform::ProgramInstance(), 100), hand);
  EXPECT_EQ(::LoadCursor(platform::ProgramInstance(), 101), nullptr);
  ::SetCursor(hand);
  EXPECT_EQ(Shown().shape(), Qt::BitmapCursor);
  EXPECT_EQ(Shown().hotSpot(), QPoint(6, 0));
  EXPECT_EQ(Shown().pixmap().size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(ShownPixel(0, 0)), 0);       // around the hand
  EXPECT_EQ(ShownPixel(6, 0), 0xFF000000u);     // the outline at the finger tip
  EXPECT_EQ(ShownPixel(6, 3), 0xFFFFFFFFu);     // inside the finger
  ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
  EXPECT_EQ(Shown().shape(), Qt::CrossCursor);
}

TEST_F(Cursors, ACursorFileShowsTheEntryOfCursorSizeWithItsHotSpot) {
  dir.Write("Zeiger.cur", CursorFile({{16, 1, 2, 0xFF0000}, {32, 5, 9, 0x0000FF}, {48, 7, 7, 0x00FF00}}));
  // Any spelling of the name finds the file.
  const HCURSOR cursor = LoadCursorFromFile(dir.Win("ZEIGER.CUR").c_str());
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(LoadCursorFromFile(dir.Win("Zeiger.cur").c_str()), cursor);
  ::SetCursor(cursor);
  EXPECT_EQ(Shown().pixmap().size(), QSize(32, 32));
  EXPECT_EQ(Shown().hotSpot(), QPoint(5, 9));
  EXPECT_EQ(ShownPixel(10, 10), 0xFF0000FFu);
  EXPECT_EQ(qAlpha(ShownPixel(0, 0)), 0);

  // An icon serves as a cursor with its centre as hot spot.
  dir.Write("bild.ico", CursorFile({{32, 0, 0, 0x00FF00}}, 1));
  ::SetCursor(LoadCursorFromFile(dir.Win("bild.ico").c_str()));
  EXPECT_EQ(Shown().hotSpot(), QPoint(16, 16));
}

TEST_F(Cursors, FilesThatHoldNoCursorGiveNone) {
  const std::string good = CursorFile({{32, 0, 0, 0xFF0000}});
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string badType = good;
  badType[2] = 3;
  std::string badOffset = good;
  badOffset[18] = '\x7F';
  const Case cases[] = {
      {"empty", ""},
      {"truncated directory", good.substr(0, 12)},
      {"truncated picture", good.substr(0, 60)},
      {"not an icon directory", badType},
      {"picture beyond the end", badOffset},
      {"animated without frames", AniFile({}, 6, {}, {})},
      {"animated with a broken frame", AniFile({good.substr(0, 30)}, 6, {}, {})},
      {"a bitmap", "BM" + std::string(60, '\0')},
  };
  for (const auto& c : cases) {
    const std::string name = std::string("f") + std::to_string(&c - cases) + ".cur";
    dir.Write(name, c.bytes);
    EXPECT_EQ(LoadCursorFromFile(dir.Win(name).c_str()), nullptr) << c.what;
  }
  EXPECT_EQ(LoadCursorFromFile(dir.Win("fehlt.cur").c_str()), nullptr);
  EXPECT_EQ(LoadCursorFromFile(""), nullptr);
}

TEST_F(Cursors, AnAnimatedCursorStepsThroughItsSequenceAtItsRates) {
  const std::string red = CursorFile({{32, 1, 1, 0xFF0000}});
  const std::string green = CursorFile({{32, 2, 2, 0x00FF00}});
  const std::string blue = CursorFile({{32, 3, 3, 0x0000FF}});
  // Steps: blue, red, blue again, 6 jiffies (100 ms) each; the 7 names no frame.
  dir.Write("lauf.ani", AniFile({red, green, blue}, 30, {6, 6, 6}, {2, 0, 2, 7}));
  const HCURSOR cursor = LoadCursorFromFile(dir.Win("lauf.ani").c_str());
  ASSERT_NE(cursor, nullptr);
  ::SetCursor(cursor);
  EXPECT_EQ(ShownPixel(10, 10), 0xFF0000FFu);
  EXPECT_EQ(Shown().hotSpot(), QPoint(3, 3));
  // Set again on every mouse move, the animation goes on where it was.
  ASSERT_TRUE(WaitFor([&] {
    ::SetCursor(cursor);
    return ShownPixel(10, 10) == 0xFFFF0000u;
  }));
  EXPECT_EQ(Shown().hotSpot(), QPoint(1, 1));
  ASSERT_TRUE(WaitFor([&] { return ShownPixel(10, 10) == 0xFF0000FFu; }));
  // Green is never a step of the sequence.
  for (int i = 0; i < 20; ++i) {
    platform::ProcessPendingMessages(10);
    EXPECT_NE(ShownPixel(10, 10), 0xFF00FF00u);
  }
  // Another cursor ends the animation.
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  WaitFor([] { return false; }, 150);
  EXPECT_EQ(Shown().shape(), Qt::WaitCursor);

  // Without a sequence the frames run in order at the header's rate.
  dir.Write("ohne.ani", AniFile({red, green}, 1, {}, {}));
  ::SetCursor(LoadCursorFromFile(dir.Win("ohne.ani").c_str()));
  EXPECT_EQ(ShownPixel(10, 10), 0xFFFF0000u);
  EXPECT_TRUE(WaitFor([&] { return ShownPixel(10, 10) == 0xFF00FF00u; }));
}

}  // namespace
