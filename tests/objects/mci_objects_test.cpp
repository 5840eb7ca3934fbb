// The media objects on a presented page: their records, the commands their
// media commands become (seen by a recording sink), the media-ended
// message that releases waiting chains, the control bar's buttons and
// slider, and the DirectShow object on a real clip.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "actions/action_services.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "media/mci.h"
#include "objects/dxshow_object.h"
#include "objects/mci_bar.h"
#include "objects/mci_object.h"
#include "objects/register_objects.h"
#include "platform/mci/mci.h"
#include "platform/paths.h"
#include "platform/window/dialog_answers.h"
#include "tests/book/presentation_fixture.h"
#include "tests/media/recording_mci_sink.h"
#include "tests/players/test_media.h"
#include "tests/support/record_io.h"

namespace {

using Commands = std::vector<std::string>;

constexpr std::int32_t kSoundId = 10, kBarId = 20, kVideoId = 30, kClipId = 40;
// The bar starts 60 pixels high and fits its height to the slider and buttons; its left and top
// edges serve the click positions below.
const TRect kBarRect(100, 200, 300, 260);

std::string WinPath(const std::filesystem::path& path) { return platform::ToWindowsPath(path.string()); }

std::unique_ptr<TMCIData> SoundRecord(const std::string& file, std::int16_t options = TMCIData::kOptionSound) {
  auto data = std::make_unique<TMCIData>();
  data->MediaFile = file;
  data->Options = options;
  return data;
}

// Services that install the program's action interpreter for the test.
struct RealActions {
  RealActions() : previous(SetActionServices(&services)) { RegisterStandardObjects(); }
  ~RealActions() { SetActionServices(previous); }
  TBookActionServices services;
  TActionServices* previous;
};

// A page with a sound object (repeating or not) and a bar that drives it;
// every command goes to the sink.
class MciPage : public presenttest::PresentedBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    // The lambda takes a copy of the flag, so it needs no pointer to the fixture.
    const bool repeat = repeat_;
    plan.fillPage = [repeat](int, TBookWriter& w) {
      w.AddObject(testsupport::ObjectHeader(TMCIData::kSoundType, kSoundId, TRect(10, 10, 20, 20)),
                  SoundRecord("C:\\ton\\klang.wav",
                              TMCIData::kOptionSound | (repeat ? TMCIData::kOptionRepeat : 0)));
      auto bar = std::make_unique<TMCIBarData>();
      // The bar finds the object it drives by this id, not by its place on the page.
      bar->ControlledId = kSoundId;
      w.AddObject(testsupport::ObjectHeader(TMCIBarData::kType, kBarId, kBarRect), std::move(bar));
    };
    return plan;
  }
  TMCIObject* Sound() { return dynamic_cast<TMCIObject*>(book_->ObjectManager()->FindObject(kSoundId)); }
  TMCIBar* Bar() { return dynamic_cast<TMCIBar*>(book_->ObjectManager()->FindObject(kBarId)); }
  // The sound and its device must exist, as neither is checked; tests fetch the alias to build the
  // commands they expect.
  std::string Alias() { return Sound()->Device()->Alias; }
  // How many media-ended messages of the sound wait in the timer manager.
  int MediaEndedPosted() {
    Pass();
    int count = 0, index = 0;
    TSysTimeManagerMsg found;
    while (book_->TimeManager->FindMsg(kTimerMediaEnded, index, found))
      if (found.Value1 == kSoundId) ++count;
    return count;
  }

  // Built with the fixture and so before SetUp presents the page; that way the sink already sees
  // the page open its device.
  RealActions actions_;
  mcitest::RecordingSink sink_;
  bool repeat_ = false;
};

TEST_F(MciPage, TheSoundObjectOpensItsFileUnderAWaveAliasAndIsAnIconsSize) {
  TMCIObject* sound = Sound();
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->Device(), nullptr);
  EXPECT_NE(dynamic_cast<TMCIWaveAudio*>(sound->Device()), nullptr);
  // The record's rectangle is 10 by 10; the object takes its own fixed size instead.
  EXPECT_EQ(sound->Rect().Width(), 33);
  EXPECT_EQ(sound->Rect().Height(), 34);
  EXPECT_EQ(sound->GetHandle(), nullptr);
  // The last open is the page's (the book's writer opened one too).
  const Commands& all = sink_.commands;
  // Searches from the back for the last open command.
  auto open = std::find_if(all.rbegin(), all.rend(), [](const std::string& c) { return c.rfind("open ", 0) == 0; });
  ASSERT_NE(open, all.rend());
  const std::string tail = "klang.wav alias" + Alias() + " wait";
  // Compares the end of the command alone, since the path in front of it depends on how the book
  // resolves the file. The min keeps the start of substr from wrapping round when the command is
  // shorter than the expected tail.
  EXPECT_EQ(open->substr(open->size() - std::min(open->size(), tail.size())), tail) << *open;
  // A wave device has neither window nor audio switch: nothing is sent for them.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& c) { return c.rfind("window", 0) == 0; }), 0);
}

TEST_F(MciPage, MusicOffTurnsAStartIntoAnImmediateEnd) {
  sink_.Take();
  // A global switch, so it is set back before the first check and can't leak into other tests when
  // one fails.
  MusicOff = 1;
  Sound()->MediaCommand(0, 0);
  MusicOff = 0;
  // Nothing reaches the device, yet one media-ended message is posted, so a chain waiting for the
  // sound goes on instead of hanging.
  EXPECT_TRUE(sink_.Take().empty());
  EXPECT_EQ(MediaEndedPosted(), 1);
}

TEST_F(MciPage, StopPauseAndFailurePostMediaEndedAndSoDoesAnEndWithoutRepeat) {
  TMCIObject* sound = Sound();
  sound->MediaCommand(0, 0);
  EXPECT_EQ(sound->Device()->State, TMCI::kPlaying);
  EXPECT_EQ(MediaEndedPosted(), 0);
  // The sink plays nothing, so the notifications are delivered by hand. Every outcome has to post
  // exactly one message; a normal end does so here because the sound does not repeat.
  for (WPARAM flag : {MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_FAILURE, MCI_NOTIFY_SUCCESSFUL}) {
    sound->EvMCINotify(flag, 7);
    EXPECT_EQ(MediaEndedPosted(), 1) << flag;
    // Counting leaves the message in the timer manager; without this the second round would find
    // two.
    book_->TimeManager->RemoveMsgsById(kTimerMediaEnded);
  }
  // A start that fails releases the waiting chain at once.
  sound->MediaCommand(1, 0);
  sink_.errors["play"] = MCIERR_DEVICE_NOT_READY;
  sound->MediaCommand(0, 0);
  EXPECT_EQ(MediaEndedPosted(), 1);
}

class RepeatingMciPage : public MciPage {
 protected:
  void SetUp() override {
    repeat_ = true;
    // The flag has to be set before this call, because the plan reads it while the page is being
    // built.
    MciPage::SetUp();
  }
};

TEST_F(RepeatingMciPage, ARepeatingSoundPostsNothingAtItsEndsButItsStopDoes) {
  TMCIObject* sound = Sound();
  sound->MediaCommand(0, 0);
  sink_.Take();
  // A normal end of a repeating sound is answered with another play, and a chain waiting for it
  // stays held. A stop reaches the object as an aborted notification and does release it.
  sound->EvMCINotify(MCI_NOTIFY_SUCCESSFUL, 7);
  EXPECT_EQ(MediaEndedPosted(), 0);
  // It started again.
  EXPECT_EQ(sink_.Take().back(), "play " + Alias() + " notify");
  sound->MediaCommand(1, 0);
  sound->EvMCINotify(MCI_NOTIFY_ABORTED, 7);
  EXPECT_EQ(MediaEndedPosted(), 1);
}

TEST_F(MciPage, GoingToAPositionWhilePlayingIsStopSeekPlayAndOnlyASeekWhenStopped) {
  TMCIObject* sound = Sound();
  const std::string a = Alias();
  sound->MediaCommand(7, 500);
  // Looks at the last command alone, since those from opening the page are still in the sink.
  // Later checks empty it first with Take and compare the whole list.
  EXPECT_EQ(sink_.Take().back(), "seek " + a + " to 500 wait");
  sound->MediaCommand(0, 0);
  sink_.Take();
  sound->MediaCommand(7, 500);
  // The order matters: the stop comes before the seek, and the play after it asks for a
  // notification again. A device at rest gets the seek alone and is not started.
  EXPECT_EQ(sink_.Take(), (Commands{"stop " + a, "seek " + a + " to 500 wait", "play " + a + " notify"}));
  EXPECT_EQ(sound->Device()->State, TMCI::kPlaying);
}

TEST_F(MciPage, TheBarsButtonsRunTheirActionsAndItsSliderSeeksAndFollows) {
  TMCIBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  const TMCIBarData* data = bar->GetMCIBarData();
  // Start and stop, small buttons in a row under the slider.
  EXPECT_EQ(data->AreaWidth, 32);
  EXPECT_EQ(data->AreaHeight, 11);
  const int s = bar->Slider.GetBounds().Height();
  // The height is that of the slider, a gap of 2 and the buttons, whatever the record's rectangle
  // says.
  EXPECT_EQ(bar->Rect().Height(), 11 + s + 2);
  const std::string a = Alias();
  // Five pixels into the button row, about the middle of its 11.
  const int y = kBarRect.top + s + 2 + 5;
  sink_.Take();
  // Press start, release far away: it still runs.
  bar->LButtonDown(0, TPoint(kBarRect.left + 4, y));
  // The state is 1 while the button is held and falls back on release, wherever the mouse is by
  // then.
  EXPECT_EQ(data->States[0], 1);
  bar->LButtonUp(0, TPoint(600, 600));
  EXPECT_EQ(data->States[0], 0);
  const Commands started = sink_.Take();
  ASSERT_FALSE(started.empty());
  EXPECT_NE(std::find(started.begin(), started.end(), "play " + a + " notify"), started.end());
  EXPECT_EQ(Sound()->Device()->State, TMCI::kPlaying);
  bar->LButtonDown(0, TPoint(kBarRect.left + 20, y));
  bar->LButtonUp(0, TPoint(kBarRect.left + 20, y));
  EXPECT_EQ(sink_.Take(), Commands{"stop " + a + " wait"});

  // The poll moves the slider without seeking; a move by the user seeks.
  bar->Slider.Range = 1200;
  // No blank is put around the alias here, so the blanks that part the words belong to the alias
  // itself.
  sink_.replies["status" + a + "position"] = "250";
  bar->Timer(kBarId);
  EXPECT_EQ(bar->Slider.Position, 250);
  // One status query and no seek: if the poll's own move counted as one by the user, every tick
  // would send the sound back to the position just read.
  EXPECT_EQ(sink_.Take(), Commands{"status" + a + "position wait"});
  bar->Slider.SetPosition(300, 5);
  EXPECT_EQ(sink_.Take(), Commands{"seek " + a + " to 300 wait"});
}

TEST_F(MciPage, AChosenSoundIsTakenOnlyWhenItsBoundFieldTakesIt) {
  presenttest::TLentDatabase database(*book_, "Ton", 1);
  TMCIObject* sound = Sound();
  ASSERT_NE(sound, nullptr);
  const std::string before = sound->MediaFile();
  platform::DialogAnswers answers;
  // The answer is prepared before the dialog opens. This first choice is made unbound, so the
  // dialog does appear but its file is dropped.
  answers.AnswerFile("C:\\ton\\neu.wav");
  sound->ChooseContentFile();
  EXPECT_EQ(sound->MediaFile(), before);
  // Both are needed: the flag makes the object bound, and the name picks the field, here the one
  // the lent database has.
  sound->Property().Flags2 |= TProperty::kBoundToField;
  sound->Property().Name = "Ton";
  answers.AnswerFile("C:\\ton\\neu.wav");
  sound->ChooseContentFile();
  EXPECT_EQ(database.Value(), "C:\\ton\\neu.wav");
  // Taken as the book resolves it.
  EXPECT_NE(sound->MediaFile().find("\\ton\\neu.wav"), std::string::npos) << sound->MediaFile();
  ASSERT_EQ(answers.FileRequests.size(), 2u);
  EXPECT_EQ(answers.FileRequests[1].filters.at(0).first, "Audio-Formate");
}

TEST(MciObjects, EachObjectChoosesFromItsOwnKindsAndCdAudioChoosesNothing) {
  RegisterStandardObjects();
  auto header = [](std::int16_t type) { return testsupport::ObjectHeader(type, 1, TRect(0, 0, 40, 30)); };
  // The objects are built without a book or a record, which is enough to ask for their file kinds.
  TMCIVideoObject video(nullptr, header(TMCIData::kVideoType), nullptr);
  TMCISoundObject sound(nullptr, header(TMCIData::kSoundType), nullptr);
  TMCICDAudioObject cd(nullptr, header(TMCIData::kCDAudioType), nullptr);
  TDXShowObject clip(nullptr, header(TDXShowData::kType), nullptr);
  const struct {
    TObjectElement* object;
    // A null label marks the object that must refuse; for it neither an offer to choose nor a file
    // request may come.
    const char* label;  // none: no dialog
  } cases[] = {{&video, "Video-Formate"}, {&sound, "Audio-Formate"}, {&cd, nullptr}, {&clip, "Unterst\xFCtzte Formate"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label ? c.label : "CD");
    platform::DialogAnswers answers;
    answers.AnswerFile("C:\\neu.avi");
    EXPECT_EQ(c.object->CanChooseContentFile(), c.label != nullptr);
    c.object->ChooseContentFile();
    if (!c.label) {
      EXPECT_TRUE(answers.FileRequests.empty());
      continue;
    }
    ASSERT_EQ(answers.FileRequests.size(), 1u);
    EXPECT_EQ(answers.FileRequests[0].filters.at(0).first, c.label);
    // Not bound: the object keeps its file.
    EXPECT_EQ(c.object->MediaFile(), "");
  }
}

TEST(MciRecords, RecordsRoundTripByteForByte) {
  using namespace testsupport;
  TMCIData sound;
  sound.MediaFile = "C:\\TON\\klang.wav";
  sound.MediaType = 4;
  const std::string head = Le32(0);
  const std::string soundBytes = Written(sound);
  // The first four bytes, the record's length, are skipped. Then follow the head, the media type
  // and options with two bytes each, the file name with its length in front, and 16 zero bytes.
  EXPECT_EQ(soundBytes.substr(4), Le32(0x1004) + Le32(-1) + Le32(-1) + Le16(4) + Le16(0x10) +
                                      Str("C:\\TON\\klang.wav") + Zeros(16));
  TMCIData cd;
  cd.MediaType = TMCIData::kCDMedia;
  cd.TrackCount = 2;
  cd.Tracks[0] = 3;
  cd.Tracks[1] = 5;
  const std::string cdBytes = Written(cd);
  // Behind the 16 bytes of the head a CD record has its track count and just that many tracks in
  // place of a file name.
  EXPECT_EQ(cdBytes.substr(16), Le16(6) + Le16(0x10) + Le16(2) + Le16(3) + Le16(5) + Zeros(16));

  TMCIBarData bar;
  bar.ButtonSet = 0x3F;
  bar.ButtonStyle = 0x201;
  // Layout works out the area from the button set and style, so it has to run after these are
  // changed and before the record is written.
  bar.Layout();
  EXPECT_EQ(bar.AreaWidth, 22);
  EXPECT_EQ(bar.AreaHeight, 108);
  const std::string barBytes = Written(bar);
  EXPECT_EQ(barBytes.size(), 16u + 2 + 2 + 4 + 16 + 1 + TNLT_Scroller::kStoredSettingsSize);

  TDXShowData clip;
  // 300 characters do not fit a length of one byte, so this shows that the name is stored with
  // two.
  clip.FileName = std::string(300, 'x');
  const std::string clipBytes = Written(clip);
  EXPECT_EQ(clipBytes.size(), 54u + 300);
  EXPECT_EQ(clipBytes.substr(16, 2), Le16(300));

  // The address tells which record type reads the bytes back. Writing the result again must give
  // the same bytes, so a field lost or changed on reading would show.
  for (const std::string* bytes : {&soundBytes, &cdBytes, &barBytes, &clipBytes}) {
    std::unique_ptr<TData> back;
    if (bytes == &soundBytes || bytes == &cdBytes) back = std::make_unique<TMCIData>();
    if (bytes == &barBytes) back = std::make_unique<TMCIBarData>();
    if (bytes == &clipBytes) back = std::make_unique<TDXShowData>();
    ASSERT_TRUE(ReadFrom(*bytes, [&](TFieldReader& r) { return back->Read(r); }));
    EXPECT_EQ(Written(*back), *bytes);
  }
  // An older clip record without range and volume reads the defaults.
  const std::string old = Le32(16 + 2 + 1 + 16) + Le32(0x1002) + Le32(-1) + Le32(-1) + Str("a") + Zeros(16);
  TDXShowData read;
  // A value that is neither the default nor in the record: InitDefaults must clear it, and Read
  // must leave the default where the record ends early.
  read.StartPosition = 5.0;
  read.InitDefaults();
  ASSERT_TRUE(ReadFrom(old, [&](TFieldReader& r) { return read.Read(r); }));
  EXPECT_EQ(read.StartPosition, 0.0);
  EXPECT_EQ(read.EndPosition, -1.0);
  // Written again, the old record of 35 bytes takes the full present form of 54 bytes and the one
  // character.
  EXPECT_EQ(Written(read).size(), 54u + 1);
}

// A page with a sound clip in a DirectShow object whose start waits for
// its end, and a quit after it.
class ClipPage : public presenttest::PresentedBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    // Long enough to pause and resume it on a busy machine.
    const std::filesystem::path wav = dir_.Path() / "lang.wav";
    // Without sox the plan comes back with no clip on the page, and the test stops at its check
    // for a null object.
    if (std::system(("sox -n -r 22050 -c 1 '" + wav.string() + "' synth 4 sine 330").c_str()) != 0) return plan;
    plan.fillPage = [wav](int, TBookWriter& w) {
      auto clip = std::make_unique<TDXShowData>();
      clip->FileName = WinPath(wav);
      clip->Flags = TData::kLinkedContent;  // sound only, no controller
      w.AddObject(testsupport::ObjectHeader(TDXShowData::kType, kClipId, TRect(0, 0, 64, 48)), std::move(clip));
      auto& start = w.Objects().PageActions[kPageStartActions];
      start[0].Kind = 0;
      start[0].TargetId = kClipId;
      // The first action starts the clip and holds the chain, so the quit in the second slot runs
      // only after the clip's media-ended message.
      start[0].Wait = 1;
      start[0].Flags = TActionStruct::kEnabled;
      start[1].Kind = 8;
      start[1].Flags = TActionStruct::kEnabled;
    };
    return plan;
  }
  RealActions actions_;
};

TEST_F(ClipPage, TheClipResumesWhenPausedAndItsEndReleasesTheWaitingChain) {
  auto* clip = dynamic_cast<TDXShowObject*>(book_->ObjectManager()->FindObject(kClipId));
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->IsAudioFileName());
  // The start action runs and keeps the quit waiting.
  ASSERT_TRUE(mediatest::WaitFor(
      [&] {
        // The passes run the page's timers and messages while waiting; without them the start
        // action would never be carried out.
        Pass(10);
        return clip->IsPlaying();
      },
      10000));
  clip->MediaCommand(2, 0);
  EXPECT_TRUE(clip->IsPaused());
  // Command 0 serves both as start and as resume: after the pause by command 2 it lets the clip
  // play on.
  clip->MediaCommand(0, 0);
  EXPECT_TRUE(clip->IsPlaying());
  EXPECT_FALSE(clip->IsPaused());
  Pass(10);
  // The chain is still held: neither the pause nor the resume may count as an end.
  EXPECT_FALSE(DropQuit());
  // Real time, on a machine that may be busy.
  bool quit = false;
  mediatest::WaitFor(
      [&] {
        Pass(10);
        // Keeps the result once a quit has been seen, so a later call that finds none can't undo
        // it.
        quit = quit || DropQuit();
        return quit;
      },
      30000);
  EXPECT_TRUE(quit);
  EXPECT_FALSE(clip->IsPlaying());
}

}  // namespace
