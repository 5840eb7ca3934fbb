// The animated-bitmap and FLIC objects on a presented book whose clock the
// test moves: when frames show, when the end of play is told, looping,
// pausing, halting while hidden, damaged files, choosing a new file; and
// their records.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "objects/abp_object.h"
#include "objects/animation_ticks.h"
#include "objects/flx_object.h"
#include "objects/register_objects.h"
#include "platform/window/dialog_answers.h"
#include "tests/book/presentation_fixture.h"
#include "tests/objects/animation_fixtures.h"
#include "tests/support/record_io.h"
#include "tests/support/screen_colours.h"

namespace {

using Timeline = std::vector<std::pair<int, int>>;  // (ms since the start, frame)

// Colour 0 is the background and frame i shows colour i + 1, so the ten FLC frames need at least
// eleven entries. The colours differ so that a pixel tells which frame is on show.
const std::vector<COLORREF> kColours = {RGB(255, 255, 255), RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200),
                                        RGB(200, 200, 0),   RGB(0, 200, 200), RGB(200, 0, 200), RGB(90, 90, 90),
                                        RGB(250, 120, 0),   RGB(120, 0, 250), RGB(20, 20, 20),  RGB(160, 160, 160)};

class AnimationObjects : public presenttest::PresentedBook {
 protected:
  // The object types and the three files must be there before the base class presents the book,
  // because the tests expect the objects to have their frames loaded from the start.
  void SetUp() override {
    RegisterStandardObjects();
    // One pass takes 100 + 200 + 300 = 600 ms, and the file asks for two passes. The unequal
    // delays show that each frame keeps its own.
    ASSERT_TRUE(animtest::WriteGif(dir_.Win("drei.gif"), 20, 10, kColours, {100, 200, 300}, 2));
    ASSERT_TRUE(animtest::WriteGif(dir_.Win("endlos.gif"), 20, 10, kColours, {100, 100}, -1));
    ASSERT_TRUE(animtest::WritePlainFlc(dir_.Win("zehn.flc"), 16, 8, kColours, 10, 50));
    PresentedBook::SetUp();
  }
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    const std::string gif = dir_.Win("drei.gif"), endless = dir_.Win("endlos.gif"), flc = dir_.Win("zehn.flc");
    // The paths are copied into this function because it is called after Plan() has returned. The
    // two helpers inside may use references, since they live no longer than one call.
    plan.fillPage = [=](int, TBookWriter& w) {
      auto abp = [&](std::int32_t id, const std::string& file) {
        auto data = std::make_unique<TABPData>();
        data->FileName = file;
        // The id sets the row: object 1 lies at (10, 40) to (30, 50), which is exactly the 20 x 10
        // of its GIF.
        w.AddObject(testsupport::ObjectHeader(TABPData::kType, id, TRect(10, 10 + 30 * id, 30, 20 + 30 * id)),
                    std::move(data));
      };
      auto flic = [&](std::int32_t id, std::int16_t options, std::uint32_t property = 0) {
        auto data = std::make_unique<TFLXData>();
        data->FileName = flc;
        data->FlicOptions = options;
        TObjectInfo info = testsupport::ObjectHeader(TFLXData::kType, id, TRect(100, 30 * id, 116, 8 + 30 * id));
        info.Property.Flags |= property;
        w.AddObject(info, std::move(data));
      };
      abp(1, gif);
      abp(2, endless);
      // Objects 3 to 5 play the same file and differ in their settings: plain, looping, and
      // looping with a start on appearing.
      flic(3, 0);
      flic(4, TFLXData::kLoop);
      flic(5, TFLXData::kLoop, TProperty::kMediaStartInView);
    };
    return plan;
  }
  // The tests cast the result with dynamic_cast, which passes null on, so one check covers both a
  // missing object and one of the wrong type.
  TObjectElement* Object(std::int32_t id) { return book_->ObjectManager()->FindObject(id); }
  // Looks for the message by its kind and ignores what was found, so it cannot tell which object
  // has ended. Tests that use it should have one animation at a time coming to its end.
  bool MediaEndedWaits() {
    int index = 0;
    TSysTimeManagerMsg found;
    return book_->TimeManager->FindMsg(kTimerMediaEnded, index, found);
  }
  // Moves the clock in 10-ms passes; `frame` tells what is on show, and
  // each change is noted with its time.
  template <class Frame>
  Timeline Run(int ms, Frame frame, int* endedAt = nullptr) {
    Timeline seen;
    // Read before the first pass, so a frame already on show at the start is not noted as a
    // change.
    int last = frame();
    for (int t = 10; t <= ms; t += 10) {
      Pass(10);
      // Goes on counting over several calls until StartClock() resets it, so the noted times are
      // measured from there and not from the start of this call.
      elapsed_ += 10;
      const int now = frame();
      if (now != last) seen.emplace_back(elapsed_, now);
      last = now;
      // Needs -1 on entry to record anything, and keeps the first time at which the message was
      // seen.
      if (endedAt && *endedAt < 0 && MediaEndedWaits()) *endedAt = elapsed_;
    }
    return seen;
  }
  // Resets the measured time alone; the clock of the book runs on.
  void StartClock() { elapsed_ = 0; }
  int elapsed_ = 0;
};

}  // namespace

TEST_F(AnimationObjects, AGifPlaysItsPassesWithEachFramesDelayAndEndsOnItsLastFrame) {
  auto* gif = dynamic_cast<TABPObject*>(Object(1));
  ASSERT_NE(gif, nullptr);
  ASSERT_NE(gif->Frames, nullptr);
  ASSERT_EQ(gif->Frames->Count(), 3);
  EXPECT_EQ(gif->Frames->Header.LoopCount, 2);
  // The length is counted in frames, not in milliseconds or passes.
  EXPECT_EQ(gif->GetMediaLength(), 3);
  StartClock();
  // The first argument picks the command: 0 starts, 1 stops, 2 pauses, 3 rewinds and 4 goes
  // forward to the end.
  gif->MediaCommand(0, 0);
  int ended = -1;
  const Timeline seen = Run(1600, [&] { return gif->Frames->ShownFrame; }, &ended);
  // The first frame comes 100 ms after the start, and then each stays for its own delay: 100 + 100
  // = 200, + 200 = 400, + 300 = 700, where the second pass begins.
  EXPECT_EQ(seen, (Timeline{{100, 0}, {200, 1}, {400, 2}, {700, 0}, {800, 1}, {1000, 2}}));
  // The last frame also stays for its full 300 ms before the end is told: 1000 + 300, or 100 + 2 *
  // 600.
  EXPECT_EQ(ended, 1300);
  EXPECT_FALSE(gif->Playing);
  EXPECT_EQ(gif->GetMediaPosition(), 2);
  EXPECT_EQ(gif->Frames->ShownFrame, 2);

  // Without a looping block it goes on.
  auto* endless = dynamic_cast<TABPObject*>(Object(2));
  ASSERT_NE(endless, nullptr);
  EXPECT_EQ(endless->Frames->Header.LoopCount, -1);
  StartClock();
  endless->MediaCommand(0, 0);
  ended = -1;
  // Both frames stay 100 ms, so there is a change at 100, 200 and so on up to 3000, thirty in all.
  EXPECT_EQ(Run(3000, [&] { return endless->Frames->ShownFrame; }, &ended).size(), 30u);
  EXPECT_EQ(ended, -1);
  EXPECT_TRUE(endless->Playing);
}

TEST_F(AnimationObjects, AChosenFileIsTakenOnlyWhenItsBoundFieldTakesIt) {
  // Eight frames instead of the ten in the file of object 3, so the length shows which of the two
  // is loaded.
  ASSERT_TRUE(animtest::WritePlainFlc(dir_.Win("acht.flc"), 16, 8, kColours, 8, 50));
  presenttest::TLentDatabase database(*book_, "Film", 2);
  const struct {
    std::int32_t id;
    std::pair<std::string, std::string> filter;
    std::string file;
    int frames;
  } cases[] = {{1, {"Vibro Animationen", "*.gif;*.abp;*.flx"}, dir_.Win("endlos.gif"), 2},
               {3, {"AutoDesk Animationen", "*.fli;*.flc"}, dir_.Win("acht.flc"), 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TObjectElement* object = Object(c.id);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->CanChooseContentFile());
    // Kept to show below that an unbound object still has its old file and its old length after
    // the dialog was answered.
    const std::string before = object->MediaFile();
    const int frames = object->GetMediaLength();
    platform::DialogAnswers answers;
    answers.AnswerFile(c.file);
    object->ChooseContentFile();
    ASSERT_EQ(answers.FileRequests.size(), 1u);
    EXPECT_EQ(answers.FileRequests[0].filters.at(0), c.filter);
    // Not bound: the choice is dropped.
    EXPECT_EQ(object->MediaFile(), before);
    EXPECT_EQ(object->GetMediaLength(), frames);

    // Binding needs both the flag and a name that matches the field of the lent database. The
    // chosen path is then stored in the field and the object shows that file.
    object->Property().Flags2 |= TProperty::kBoundToField;
    object->Property().Name = "Film";
    answers.AnswerFile(c.file);
    object->ChooseContentFile();
    EXPECT_EQ(database.Value(), c.file);
    EXPECT_EQ(object->MediaFile(), c.file);
    EXPECT_EQ(object->GetMediaLength(), c.frames);
    // Cancelled: nothing changes.
    database.Values.clear();
    answers.CancelCommon(platform::CommonDialogKind::File);
    object->ChooseContentFile();
    EXPECT_TRUE(database.Values.empty());
    EXPECT_EQ(object->MediaFile(), c.file);
  }
}

TEST_F(AnimationObjects, PauseThenStartGoesOnWithTheNextFrameAtOnce) {
  auto* gif = dynamic_cast<TABPObject*>(Object(1));
  ASSERT_NE(gif, nullptr);
  StartClock();
  gif->MediaCommand(0, 0);
  // The frames change at 100 and 200 ms, so 250 ms stops in the middle of the stay of frame 1.
  Run(250, [&] { return gif->Frames->ShownFrame; });
  ASSERT_EQ(gif->Frames->ShownFrame, 1);
  gif->MediaCommand(2, 0);  // pause
  EXPECT_TRUE(gif->Paused);
  EXPECT_TRUE(Run(1000, [&] { return gif->Frames->ShownFrame; }).empty());
  gif->MediaCommand(0, 0);
  // The rest of the delay of frame 1 is not waited for: frame 2 shows within the command itself,
  // before the clock moves.
  EXPECT_EQ(gif->Frames->ShownFrame, 2);
  StartClock();
  // Frame 2 stays its full 300 ms from the restart, then the second pass begins with frame 0.
  // Frame 1 would follow at 400, after this run.
  EXPECT_EQ(Run(350, [&] { return gif->Frames->ShownFrame; }), (Timeline{{300, 0}}));

  // Forward while stopped: the last frame, at once.
  gif->MediaCommand(1, 0);
  gif->MediaCommand(3, 0);
  EXPECT_EQ(gif->GetMediaPosition(), 0);
  gif->MediaCommand(4, 0);
  EXPECT_EQ(gif->GetMediaPosition(), 2);
  EXPECT_EQ(gif->Frames->ShownFrame, 2);
  EXPECT_TRUE(Run(500, [&] { return gif->Frames->ShownFrame; }).empty());
}

TEST_F(AnimationObjects, AFlcShowsItsFirstFrameAtOnceAndEndsWithItsLastOne) {
  auto* flc = dynamic_cast<TFLXObject*>(Object(3));
  ASSERT_NE(flc, nullptr);
  ASSERT_NE(flc->Reader, nullptr);
  EXPECT_EQ(flc->GetMediaLength(), 10);
  StartClock();
  flc->MediaCommand(0, 0);
  // Unlike the GIF, which waits for its first delay, the FLC shows frame 0 within the start
  // command.
  EXPECT_EQ(flc->GetMediaPosition(), 0);
  int ended = -1;
  const Timeline seen = Run(900, [&] { return flc->GetMediaPosition(); }, &ended);
  Timeline expected;
  for (int f = 1; f < 10; ++f) expected.emplace_back(50 * f, f);
  EXPECT_EQ(seen, expected);
  // The end is told together with the last frame, at 9 * 50 = 450 ms, without waiting for that
  // frame's own 50 ms.
  EXPECT_EQ(ended, 450);
  EXPECT_FALSE(flc->Playing);

  // With looping the first picture follows the last one, round and round.
  auto* loop = dynamic_cast<TFLXObject*>(Object(4));
  ASSERT_NE(loop, nullptr);
  StartClock();
  loop->MediaCommand(0, 0);
  ended = -1;
  const Timeline looped = Run(600, [&] { return loop->GetMediaPosition(); }, &ended);
  // Guards the two look-ups below. Entry 0 is frame 1 at 50 ms, so entry 9 is the change at 500 ms
  // and entry 10 the one at 550.
  ASSERT_GE(looped.size(), 11u);
  EXPECT_EQ(looped[9], (std::pair<int, int>{500, 10}));  // the ring frame: the first picture
  // The ring frame has already shown the first picture, so the next round goes on with frame 1 and
  // not with frame 0.
  EXPECT_EQ(looped[10], (std::pair<int, int>{550, 1}));
  EXPECT_EQ(ended, -1);
  EXPECT_TRUE(loop->Playing);
}

TEST_F(AnimationObjects, AHiddenFlcHaltsUntilItIsStoppedAndPauseGoesOnWithTheNextFrame) {
  auto* flc = dynamic_cast<TFLXObject*>(Object(3));
  ASSERT_NE(flc, nullptr);
  StartClock();
  flc->MediaCommand(0, 0);
  Run(120, [&] { return flc->GetMediaPosition(); });
  ASSERT_EQ(flc->GetMediaPosition(), 2);
  flc->Hide(false, false);
  EXPECT_TRUE(Run(500, [&] { return flc->GetMediaPosition(); }).empty());
  // Being halted is not the same as being stopped: no frames come, but the object still counts as
  // playing.
  EXPECT_TRUE(flc->Playing);  // halted
  flc->Show(false, false);
  flc->MediaCommand(0, 0);  // start alone does not wake it
  EXPECT_TRUE(Run(300, [&] { return flc->GetMediaPosition(); }).empty());
  // The stop clears the halted state, so the start after it plays again from frame 0.
  flc->MediaCommand(1, 0);
  flc->MediaCommand(0, 0);
  EXPECT_EQ(flc->GetMediaPosition(), 0);
  StartClock();
  Run(200, [&] { return flc->GetMediaPosition(); });
  ASSERT_EQ(flc->GetMediaPosition(), 4);
  flc->MediaCommand(2, 0);  // pause after frame 4
  EXPECT_TRUE(Run(300, [&] { return flc->GetMediaPosition(); }).empty());
  flc->MediaCommand(0, 0);
  EXPECT_EQ(flc->GetMediaPosition(), 4);  // the first frame is not drawn again
  StartClock();
  // The frame at the pause stays on show for a full 50 ms after the restart, and then frame 5
  // follows.
  EXPECT_EQ(Run(50, [&] { return flc->GetMediaPosition(); }), (Timeline{{50, 5}}));

  flc->MediaCommand(4, 0);  // forward
  EXPECT_FALSE(flc->Playing);
  // Positions count from 0, so the last of ten frames is 9.
  EXPECT_EQ(flc->GetMediaPosition(), 9);
  flc->MediaCommand(3, 0);  // rewind
  EXPECT_EQ(flc->GetMediaPosition(), 0);
}

TEST_F(AnimationObjects, DamagedFilesEndTheirAnimationsWithAMessage) {
  // Cut in the middle of the delta frames.
  const std::string path = (dir_.Path() / "zehn.flc").string();
  std::size_t second = 0;
  {
    // The probe lives in a block of its own so that it is gone before the file is written again
    // below.
    TFLX probe(dir_.Win("zehn.flc"), false);
    ASSERT_TRUE(probe.Ok);
    second = probe.SecondFrameOffset;
  }
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Keeps everything up to the second frame and half of the rest: with the second frame at 200 and
  // a size of 1000, the first 600 bytes. The file therefore still loads, and the damage is met
  // during play. The stream is a temporary, so the data is written out when the statement ends.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, second + (bytes.size() - second) / 2);
  auto* flc = dynamic_cast<TFLXObject*>(Object(3));
  ASSERT_NE(flc, nullptr);
  ASSERT_TRUE(flc->LoadFlic());
  flc->MediaCommand(0, 0);
  int ended = -1;
  StartClock();
  Run(600, [&] { return flc->GetMediaPosition(); }, &ended);
  EXPECT_GT(ended, 0);
  // An undamaged file would end at 450 ms, so an earlier end shows that play broke off at the cut.
  EXPECT_LT(ended, 450);
  EXPECT_FALSE(flc->Playing);
  ASSERT_EQ(answers_.Boxes.Shown().size(), 1u);
  EXPECT_NE(answers_.Boxes.TextsUtf8()[0].find("beschädigt"), std::string::npos);
  EXPECT_NE(answers_.Boxes.TextsUtf8()[0].find("zehn.flc"), std::string::npos);

  // An animated-bitmap file whose only frame record is cut short.
  TAnimatedBmpHeader header;
  std::memcpy(header.Magic.data(), "ABP", 3);
  // Promises one frame, but just ten bytes follow the header, so the object ends up with a frame
  // list whose count is 0.
  header.FrameCount = 1;
  header.Width = header.Height = 8;
  std::uint8_t head[kAnimatedBmpHeaderSize];
  header.Encode(head);
  // The length is passed along because the header may hold zero bytes, which would end a plain C
  // string early.
  std::ofstream(dir_.Path() / "kaputt.abp", std::ios::binary)
      << std::string(reinterpret_cast<char*>(head), sizeof head) << std::string(10, '\0');
  auto* gif = dynamic_cast<TABPObject*>(Object(1));
  ASSERT_NE(gif, nullptr);
  gif->SetContent(dir_.Win("kaputt.abp"));
  ASSERT_NE(gif->Frames, nullptr);
  EXPECT_EQ(gif->Frames->Count(), 0);
  gif->MediaCommand(0, 0);
  EXPECT_FALSE(gif->Playing);
  // The boxes add up over the test: the first is from the FLC, this second one from the start of
  // the empty animation.
  ASSERT_EQ(answers_.Boxes.Shown().size(), 2u);
  EXPECT_NE(answers_.Boxes.TextsUtf8()[1].find("kaputt.abp"), std::string::npos);
}

TEST(AnimationRecords, RecordsRoundTripByteForByte) {
  using namespace testsupport;
  // The leading size counts the whole record with itself: 16 for the four numbers, 2 + 8 for the
  // length and text of the name, and 16 closing bytes, 42 in all.
  const std::string abp = Le32(16 + 2 + 8 + 16) + Le32(0x3000) + Le32(0xFFFFFFFF) + Le32(0xFFFFFFFF) +
                          Str("bild.gif") + std::string(15, '\0') + "\x07";
  TABPData a;
  ASSERT_TRUE(ReadFrom(abp, [&](TFieldReader& r) { return a.Read(r); }));
  EXPECT_EQ(a.FileName, "bild.gif");
  // Comparing the bytes also covers the closing 16, of which the last is not zero, so a reader
  // that dropped them would be noticed.
  EXPECT_EQ(Written(a), abp);
  TABPData defaults;
  EXPECT_EQ(defaults.Flags, 0x3000u);

  // Here the size is 16 + 4 for the two short words + 2 + 8 for the name + 16 closing bytes = 46.
  const std::string flx = Le32(16 + 4 + 10 + 16) + Le32(0x1000) + Le32(5) + Le32(6) + Le16(0x1234) + Le16(0x24) +
                          Str("film.flc") + std::string(16, '\x09');
  TFLXData f;
  ASSERT_TRUE(ReadFrom(flx, [&](TFieldReader& r) { return f.Read(r); }));
  EXPECT_EQ(f.ReservedWord, 0x1234);
  EXPECT_EQ(f.FlicOptions, 0x24);
  EXPECT_EQ(Written(f), flx);
  TFLXData copy;
  copy.Assign(&f);
  EXPECT_EQ(Written(copy), flx);
}

TEST_F(AnimationObjects, AnObjectThatStartsOnAppearingPlaysWithoutAnAction) {
  auto* own = dynamic_cast<TFLXObject*>(Object(5));
  // Serves as the counter-check: it plays the same looping film but lacks the property, so it must
  // stay still.
  auto* other = dynamic_cast<TFLXObject*>(Object(4));
  ASSERT_TRUE(own && other);
  StartClock();
  // Longer than the 450 ms of one pass, so an object still playing afterwards must also be
  // looping.
  Run(800, [&] { return own->GetMediaPosition(); });
  EXPECT_TRUE(own->Playing);
  EXPECT_GT(own->GetMediaPosition(), 0);
  EXPECT_FALSE(other->Playing);
}

TEST_F(AnimationObjects, NewContentSizesTheObjectAndAMovedAnimationStartsAgainAtItsNewPlace) {
  ASSERT_TRUE(animtest::WriteGif(dir_.Win("neu.gif"), 24, 14, kColours, {100, 100}, 0));
  ASSERT_TRUE(animtest::WritePlainFlc(dir_.Win("gross.flc"), 32, 12, kColours, 3, 50));
  auto* gif = dynamic_cast<TABPObject*>(Object(1));
  auto* flc = dynamic_cast<TFLXObject*>(Object(3));
  ASSERT_TRUE(gif && flc);
  gif->SetContent(dir_.Win("neu.gif"));
  // The top left corner stays at (10, 40) and the size becomes that of the new file: 10 + 24 = 34
  // and 40 + 14 = 54.
  EXPECT_EQ(gif->Rect(), TRect(10, 40, 34, 54));
  EXPECT_FALSE(gif->Playing);
  // Must be set before the new content is given, since taking the content is what starts the play.
  flc->Property().Flags |= TProperty::kMediaStartInView;
  flc->SetContent(dir_.Win("gross.flc"));
  EXPECT_EQ(flc->Rect(), TRect(100, 90, 132, 102));
  EXPECT_TRUE(flc->Playing);  // the property starts it

  // Painted while it plays, the animation shows the frame its last tick showed.
  TBitmap surface(300, 200);
  surface.Image().fill(qRgb(255, 255, 255));
  // The device context ends with each call, so the pixels are read after the drawing is over.
  auto paint = [&] {
    TMemoryDC dc(surface);
    PaintInfo info;
    info.PaintDC = &dc;
    info.PaintRect = TRect(0, 0, 300, 200);
    gif->Paint(info);
  };
  // The mask removes the alpha byte, leaving the colour alone to be compared.
  auto colourAt = [&](int x, int y) { return surface.Image().pixel(x, y) & 0xFFFFFF; };
  gif->MediaCommand(0, 0);
  Run(200, [&] { return gif->Frames->ShownFrame; });
  ASSERT_EQ(gif->Frames->ShownFrame, 1);
  paint();
  // At 200 ms frame 1 is on show, which has colour 2. The second point lies right of the object's
  // edge at 34 and must still be white.
  EXPECT_EQ(colourAt(12, 42), testsupport::Rgb(kColours[2]) & 0xFFFFFF);
  EXPECT_EQ(colourAt(40, 42), 0xFFFFFFu);

  // The rectangle is changed directly, with no call that tells the object. The next paint finds
  // that the place differs from the one held by the frames, moves them and starts play again.
  gif->Info.Placement.Rect = TRect(60, 40, 84, 54);
  paint();
  EXPECT_EQ(gif->Frames->Position, TPoint(60, 40));
  EXPECT_TRUE(gif->Playing);
  EXPECT_EQ(gif->GetMediaPosition(), 0);
  StartClock();
  // After the restart the first frame again waits for its delay of 100 ms, as it does after a
  // start command.
  EXPECT_EQ(Run(100, [&] { return gif->Frames->ShownFrame; }), (Timeline{{100, 0}}));
  paint();
  EXPECT_EQ(colourAt(62, 42), testsupport::Rgb(kColours[1]) & 0xFFFFFF);
}
