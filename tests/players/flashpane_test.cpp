// The Flash object on a presented book, with a movie written here byte for
// byte (a blue background and a red rectangle): its picture on pixels,
// frame count and position through the media operations, the end of play
// (the object posts nothing), and a movie the emulator cannot play, which
// shows its background.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/flash_library.h"
#include "objects/flash_object.h"
#include "objects/register_objects.h"
#include "platform/paths.h"
#include "tests/actions/actions_fixture.h"
#include "tests/players/web_test_util.h"
#include "tests/support/book_builder.h"
#include "tests/support/record_io.h"

namespace {

namespace fs = std::filesystem;
using webtest::WaitFor;

// SWF fields are packed bits, most significant first.
class TBits {
 public:
  void U(std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back((v >> i) & 1);
  }
  void S(std::int32_t v, int n) { U(static_cast<std::uint32_t>(v) & ((1u << n) - 1), n); }
  std::string Bytes() const {
    std::string out;
    for (std::size_t i = 0; i < bits_.size(); i += 8) {
      int b = 0;
      for (std::size_t j = 0; j < 8; ++j) b = (b << 1) | (i + j < bits_.size() ? bits_[i + j] : 0);
      out += static_cast<char>(b);
    }
    return out;
  }

 private:
  std::vector<int> bits_;
};

std::string Rect(int x0, int x1, int y0, int y1) {
  TBits b;
  b.U(16, 5);
  for (int v : {x0, x1, y0, y1}) b.S(v, 16);
  return b.Bytes();
}

std::string Tag(int code, const std::string& data) {
  if (data.size() < 63) return testsupport::Le16(static_cast<std::uint16_t>(code << 6 | data.size())) + data;
  return testsupport::Le16(static_cast<std::uint16_t>(code << 6 | 63)) +
         testsupport::Le32(static_cast<std::uint32_t>(data.size())) + data;
}

constexpr int kTwips = 20;

// 200 x 150 pixels at 12 frames a second; a blue background and a red
// rectangle from (20, 20) to (120, 100).
std::string Movie(int frames) {
  TBits shape;
  shape.U(1, 4);  // one fill style bit, no line style bits
  shape.U(0, 4);
  shape.U(0b000101, 6);  // a style change: fill style 1, move to
  shape.U(14, 5);
  shape.S(20 * kTwips, 14);
  shape.S(20 * kTwips, 14);
  shape.U(1, 1);
  auto edge = [&shape](int dx, int dy) {
    shape.U(0b11, 2);
    shape.U(12, 4);  // 14-bit deltas
    shape.U(0, 1);   // along one axis
    shape.U(dy ? 1 : 0, 1);
    shape.S(dy ? dy : dx, 14);
  };
  edge(100 * kTwips, 0);
  edge(0, 80 * kTwips);
  edge(-100 * kTwips, 0);
  edge(0, -80 * kTwips);
  shape.U(0, 6);  // the end of the shape
  const std::string define = testsupport::Le16(1) + Rect(20 * kTwips, 120 * kTwips, 20 * kTwips, 100 * kTwips) +
                             std::string("\x01\x00\xff\x00\x00\x00", 6) + shape.Bytes();
  std::string body = Rect(0, 200 * kTwips, 0, 150 * kTwips) + std::string("\x00\x0c", 2) +
                     testsupport::Le16(static_cast<std::uint16_t>(frames));
  body += Tag(9, std::string("\x00\x00\xff", 3));
  body += Tag(2, define);
  body += Tag(26, std::string("\x02", 1) + testsupport::Le16(1) + testsupport::Le16(1));
  for (int i = 0; i < frames; ++i) body += Tag(1, "");
  body += Tag(0, "");
  return "FWS" + std::string(1, '\x08') + testsupport::Le32(static_cast<std::uint32_t>(8 + body.size())) + body;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class FlashOnPage : public actionstest::ActionsBook {
 protected:
  static constexpr std::int32_t kPlayer = 1;
  static constexpr std::int32_t kSmall = 2;
  inline static const TRect kRect{20, 20, 220, 170};

  FlashOnPage() {
    RegisterStandardObjects();
    platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32");
    WriteFile(dir_.Path() / "film.swf", Movie(6));
    // Packed and cut short: the emulator cannot unpack it, its first
    // bytes still name its background.
    const std::string plain = Movie(6);
    const QByteArray packed = qCompress(QByteArray::fromStdString(plain.substr(8)));
    std::string broken = "CWS" + plain.substr(3, 5) + packed.mid(4, (packed.size() - 4) / 2).toStdString();
    WriteFile(dir_.Path() / "kaputt.swf", broken);
  }

  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    const std::string movie = dir_.Win("film.swf");
    plan.fillPage = [movie](int, TBookWriter& w) {
      auto data = std::make_unique<TFlashPlayerData>();
      data->Movie = movie;
      w.AddObject(testsupport::ObjectHeader(TFlashPlayerData::kType, kPlayer, kRect), std::move(data));
      auto small = std::make_unique<TFlashPlayerData>();
      small->Movie = movie;
      w.AddObject(testsupport::ObjectHeader(TFlashPlayerData::kType, kSmall, TRect(300, 20, 310, 70)),
                  std::move(small));
    };
    return plan;
  }

  TFlashPlayer* Player(std::int32_t id) {
    return dynamic_cast<TFlashPlayer*>(book_->ObjectManager()->FindObject(id));
  }
  bool Shows(TFlashPlayer* p, const QPoint& at, QRgb colour) { return webtest::Shows(p->Widget(), at, colour); }
  bool PostedMediaEnd() {
    const std::vector<std::int32_t> kinds = ActiveKinds();
    return std::find(kinds.begin(), kinds.end(), kTimerMediaEnded) != kinds.end();
  }
};

TEST_F(FlashOnPage, AMovieIsChosenInTheMediaFileDialogAndTakenOnlyWhenItsFieldTakesIt) {
  TFlashPlayer* player = Player(kPlayer);
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->CanChooseContentFile());
  platform::DialogAnswers answers;
  answers.AnswerFile(dir_.Win("kaputt.swf"));
  player->ChooseContentFile();
  ASSERT_EQ(answers.FileRequests.size(), 1u);
  EXPECT_EQ(answers.FileRequests[0].filters.at(0), (std::pair<std::string, std::string>{"Shockwave-Flash-Dateien", "*.swf"}));
  // Not bound to a field: the object keeps its movie.
  EXPECT_EQ(player->GetFlashData()->Movie, dir_.Win("film.swf"));
}

TEST_F(FlashOnPage, TheMoviePlaysOnPixelsCountsItsFramesAndEndsWithoutPosting) {
  TFlashPlayer* player = Player(kPlayer);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->FlashWindow, nullptr);
  // Too small a rectangle grows to 20 x 20 once its movie is loaded.
  EXPECT_EQ(Player(kSmall)->Rect(), TRect(300, 20, 320, 40));
  EXPECT_EQ(player->GetMediaLength(), 6);
  EXPECT_EQ(player->GetMediaPosition(), 0);

  player->MediaCommand(0, 0);
  EXPECT_EQ(player->Playing, 1);
  const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  ASSERT_TRUE(WaitFor([&] { return Shows(player, QPoint(70, 60), red) && Shows(player, QPoint(180, 140), blue); },
                      30000)) << (player->Widget()->grab().save("/tmp/c39_flash.png"), "");
  // Six frames at twelve a second: the movie rests on its last frame and
  // the object is not told.
  TFlashPlayerWndLoader& flash = FlashPlayerLoader();
  EXPECT_TRUE(WaitFor([&] { return !flash.IsFlashPlaying(player->FlashWindow); }, 5000));
  EXPECT_EQ(player->GetMediaPosition(), 5);
  Pass();
  EXPECT_FALSE(PostedMediaEnd());
  EXPECT_EQ(player->Playing, 1);

  player->MediaCommand(3, 0);
  EXPECT_EQ(player->GetMediaPosition(), 0);
  player->MediaCommand(7, 3);
  EXPECT_EQ(player->GetMediaPosition(), 3);
  player->MediaCommand(4, 0);
  EXPECT_EQ(player->GetMediaPosition(), 5);
  player->MediaCommand(2, 0);
  EXPECT_EQ(player->Playing, 0);

  // A movie the emulator cannot play shows its background, and the window
  // puts its emulator's view away.
  player->SetContent(dir_.Win("kaputt.swf"));
  player->MediaCommand(0, 0);
  EXPECT_EQ(player->GetMediaLength(), 6);
  TWindow* movie = platform::WindowFromHandle(FlashPlayerLoader().GetFlashpane(player->FlashWindow));
  ASSERT_NE(movie, nullptr);
  QWebEngineView* view = movie->ClientWidget()->findChild<QWebEngineView*>();
  EXPECT_TRUE(WaitFor([&] { return !view || !view->isVisible(); }, 30000));
  EXPECT_TRUE(Shows(player, QPoint(70, 60), blue));
  EXPECT_TRUE(Shows(player, QPoint(180, 140), blue));
  EXPECT_FALSE(flash.IsFlashPlaying(player->FlashWindow));
}

}  // namespace
