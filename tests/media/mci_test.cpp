// The MCI devices: the command strings they send (seen by a recording sink
// in place of our media command interpreter), their states and repeats,
// and real playing of clips made by ffmpeg and sox through our interpreter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "media/mci.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "tests/media/recording_mci_sink.h"
#include "tests/players/test_media.h"
#include "tests/support/temp_dir.h"

namespace {

using mcitest::RecordingSink;

using Commands = std::vector<std::string>;

// Builds every expected string from the bare alias, while the device keeps its alias with a blank
// on both sides. That is where the double blanks come from: "seek " + " avi#5 " + "to start wait"
// gives "seek  avi#5 to start wait". The sink compares whole strings, so a blank more or less
// fails the test.
TEST(MciCommands, OpenPlayPauseResumeAndStopSendTheirStringsByteForByte) {
  RecordingSink sink;
  TMCIAviVideo video(nullptr);
  // The counter is static and runs on through the other tests of the process, so the expected
  // number is taken from it before Open uses the next one. With the counter at 4 the device
  // becomes avi#5.
  const std::string alias = "avi#" + std::to_string(TMCIAviVideo::AliasCounter + 1);
  ASSERT_EQ(video.Open("/daten/clip.avi", false), 1);
  EXPECT_EQ(sink.Take(), Commands{"open /daten/clip.avi alias " + alias + "  wait"});
  // OnNotify compares its second argument with this id. That is why the later tests pass 7 for the
  // device's own notify and 8 for a foreign one.
  EXPECT_EQ(video.DeviceId, 7u);
  EXPECT_EQ(video.State, TMCI::kStopped);

  ASSERT_EQ(video.Play(0, 100, false, true), 1);
  // A play with positions is wrapped in time format commands: ask for the format, set
  // milliseconds, play, set the format again. A play with -1, -1 from the stopped state sends just
  // the seek and the play, as the repeat test below shows.
  EXPECT_EQ(sink.Take(), (Commands{"seek  " + alias + " to start wait", "status  " + alias + " time format wait",
                                   "set  " + alias + " time format milliseconds wait",
                                   "play  " + alias + " from 0 to 100 notify",
                                   "set  " + alias + " time format milliseconds wait"}));
  EXPECT_EQ(video.State, TMCI::kPlaying);
  // Already playing: nothing is sent.
  EXPECT_EQ(video.Play(-1, -1, false, true), 1);
  EXPECT_TRUE(sink.Take().empty());

  // Pause asks for the position and stops; the position is kept.
  sink.replies["status " + alias + " position"] = "1234";
  ASSERT_EQ(video.Pause(), 1);
  EXPECT_EQ(sink.Take(), (Commands{"status  " + alias + " time format wait",
                                   "set  " + alias + " time format milliseconds wait",
                                   "status " + alias + " position wait", "stop " + alias + "  wait",
                                   "set  " + alias + " time format milliseconds wait"}));
  EXPECT_EQ(video.State, TMCI::kPaused);
  EXPECT_EQ(video.PausedPosition, 1234u);

  // Resume plays on from the kept position, without seeking to the start.
  ASSERT_EQ(video.Resume(), 1);
  const Commands resumed = sink.Take();
  // By the pattern of Play above the four are the format query, the set, the play and the closing
  // set, which puts the play at index 2. A seek to the start would make it five.
  ASSERT_EQ(resumed.size(), 4u);
  EXPECT_EQ(resumed[2], "play  " + alias + " from 1234 notify");

  ASSERT_EQ(video.Stop(), 1);
  EXPECT_EQ(sink.Take(), Commands{"stop  " + alias + "  wait"});
  EXPECT_EQ(video.State, TMCI::kStopped);
  ASSERT_EQ(video.Close(), 1);
  EXPECT_EQ(sink.Take(), Commands{"close  " + alias + " "});
  EXPECT_EQ(video.State, TMCI::kClosed);
  // A closed device has no alias left to address, so Play answers 0 and no command goes out.
  EXPECT_EQ(video.Play(-1, -1, false, true), 0);
  EXPECT_TRUE(sink.Take().empty());
}

TEST(MciCommands, TheOtherOperationsSendTheirStrings) {
  RecordingSink sink;
  sink.replies["where"] = "0 0 64 48";
  TMCIMpegVideo video(nullptr);
  ASSERT_EQ(video.Open("/daten/film.mpg", false), 1);
  const std::string a = video.Alias;  // " mpg#n "
  // Empties the record, so that the open command does not count towards the first case.
  sink.Take();
  // The operations are kept as functions, because building the table must not send anything yet.
  // Each one runs in the loop, where its command can be taken from the sink alone.
  struct Case {
    std::function<int()> run;
    std::string command;  // empty: nothing is sent
  };
  // Declared before the table, since the Where case captures it by reference and fills it when the
  // loop runs.
  std::int32_t where[4] = {};
  // The alias in a brings its own blanks, so "step" + a needs none in between. A negative step is
  // sent as its absolute value with "reverse", and a null window as "default". The show code 3 and
  // the last Put argument 3 have no command: the call answers 0 and nothing is sent.
  const std::vector<Case> cases = {
      {[&] { return video.Step(-3); }, "step" + a + "by 3 reverse wait"},
      {[&] { return video.Seek(500); }, "seek " + a + "to 500 wait"},
      {[&] { return video.SeekToEnd(); }, "seek " + a + "to end wait"},
      {[&] { return video.SetWindow(nullptr); }, "window " + a + "handle default wait"},
      {[&] { return video.ShowWindow(0); }, "window " + a + "state hide wait"},
      {[&] { return video.ShowWindow(4); }, "window " + a + "state deactivate wait"},
      {[&] { return video.ShowWindow(3); }, ""},
      {[&] { return video.Put(1, 2, 30, 40, 1); }, "put " + a + "destination at 1 2 30 40 wait"},
      {[&] { return video.Put(0, 0, 5, 5, 3); }, ""},
      {[&] { return video.Where(where, 0); }, "where " + a + "source wait"},
      {[&] { return video.SetAudio(false); }, "set" + a + "audio all off wait"},
  };
  for (const Case& c : cases) {
    // Run before Take: the command must be in the record first. Take then also clears it for the
    // next case, so one surplus command would show up in its own case and not in a later one.
    const int result = c.run();
    EXPECT_EQ(result, c.command.empty() ? 0 : 1) << c.command;
    EXPECT_EQ(sink.Take(), c.command.empty() ? Commands{} : Commands{c.command});
  }
  // The answer "0 0 64 48" is split into four numbers, so width and height land at index 2 and 3.
  // The array starts with zeros, which means these values can come from the reply alone.
  EXPECT_EQ(where[2], 64);
  EXPECT_EQ(where[3], 48);
}

TEST(MciCommands, AFailedOpenUsesUpItsNumberAndLeavesTheDeviceClosed) {
  RecordingSink sink;
  sink.errors["open"] = MCIERR_FILE_NOT_FOUND;
  // Read before the failing open, because that open already takes a number. With 5 here the failed
  // device uses 6 and the second one must be " wav#7 ", hence before + 2.
  const std::int32_t before = TMCIWaveAudio::AliasCounter;
  TMCIWaveAudio first(nullptr);
  EXPECT_EQ(first.Open("/fehlt.wav", false), 0);
  EXPECT_EQ(first.State, TMCI::kClosed);
  // The failed open left the state closed, and a closed device refuses Stop with 0.
  EXPECT_EQ(first.Stop(), 0);
  sink.errors.clear();
  TMCIWaveAudio second(nullptr);
  ASSERT_EQ(second.Open("/da.wav", false), 1);
  EXPECT_EQ(second.Alias, " wav#" + std::to_string(before + 2) + " ");
  // Each class counts for itself.
  const std::int32_t sequencers = TMCISequencer::AliasCounter;
  TMCISequencer midi(nullptr);
  ASSERT_EQ(midi.Open("/lied.mid", false), 1);
  EXPECT_EQ(midi.Alias, " mid#" + std::to_string(sequencers + 1) + " ");
}

TEST(MciCommands, FailedCommandsAreShownInABoxOnlyWhenTheDeviceReportsErrors) {
  RecordingSink sink;
  platform::MessageBoxRecorder boxes;
  // The errors are keyed by the command word, so the two opens below still succeed and just the
  // seeks and the stop fail.
  sink.errors["seek"] = MCIERR_DEVICE_NOT_READY;
  sink.errors["stop"] = 12345;  // a code without a text
  TMCIAviVideo quiet(nullptr);
  ASSERT_EQ(quiet.Open("/daten/a.avi", false), 1);
  EXPECT_EQ(quiet.Seek(10), 0);
  EXPECT_TRUE(boxes.Shown().empty());
  TMCIAviVideo loud(nullptr);
  // The second argument of Open is what separates the two devices: with true a failed command puts
  // up a box, with false it merely answers 0.
  ASSERT_EQ(loud.Open("/daten/b.avi", true), 1);
  EXPECT_EQ(loud.Seek(10), 0);
  // A failed seek answers 0 but does not change the state.
  EXPECT_EQ(loud.State, TMCI::kStopped);
  loud.State = TMCI::kPlaying;  // as after a play
  EXPECT_EQ(loud.Stop(), 0);
  // One box from the seek and one from the stop of the loud device. The quiet device's failed
  // seek, already checked above, adds none.
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.TextsUtf8(), (std::vector<std::string>{"Das Ger\u00e4t ist nicht bereit.", "Unbekannter MCI-Fehler!"}));
  EXPECT_EQ(boxes.Shown()[0].caption, "MCI");
  EXPECT_EQ(boxes.Shown()[0].Icon(), MB_ICONWARNING);
}

TEST(MciCommands, ARepeatingMediumRestartsAtItsEndUntilItIsStopped) {
  RecordingSink sink;
  TMCIAviVideo video(nullptr);
  ASSERT_EQ(video.Open("/daten/schleife.avi", false), 1);
  // The third argument asks for the repeat. The record is then emptied, so that what follows holds
  // just the commands caused by the notifies.
  ASSERT_EQ(video.Play(-1, -1, true, true), 1);
  sink.Take();
  // Another device's end is not this one's.
  video.OnNotify(MCI_NOTIFY_SUCCESSFUL, 8);
  EXPECT_TRUE(sink.Take().empty());
  // The sink plays nothing and so reports no end by itself; the test calls OnNotify by hand with
  // the code and the device id.
  video.OnNotify(MCI_NOTIFY_SUCCESSFUL, 7);
  // The restart seeks to the start, and the play from the stopped state once more.
  EXPECT_EQ(sink.Take(), (Commands{"seek " + video.Alias + "to start wait", "seek " + video.Alias + "to start wait",
                                   "play " + video.Alias + " notify"}));
  EXPECT_EQ(video.State, TMCI::kPlaying);
  ASSERT_EQ(video.Stop(), 1);
  sink.Take();
  // A notify may still arrive after Stop. Neither an aborted nor a successful one may start the
  // medium again, although it was played as repeating.
  video.OnNotify(MCI_NOTIFY_ABORTED, 7);
  video.OnNotify(MCI_NOTIFY_SUCCESSFUL, 7);
  EXPECT_TRUE(sink.Take().empty());
  EXPECT_EQ(video.State, TMCI::kStopped);
}

TEST(MciCommands, CdAudioPlaysItsTrackListInOrderAndTogglesTheDoor) {
  RecordingSink sink;
  TMCICDAudio cd(nullptr);
  // A CD has no file name, so Open takes null and names the device type "cdaudio" in the command
  // instead.
  ASSERT_EQ(cd.Open(nullptr, false), 1);
  const std::string a = cd.Alias;
  EXPECT_EQ(sink.Take(), Commands{"open cdaudio alias" + a + "shareable wait"});
  const std::int32_t tracks[] = {3, 5};
  ASSERT_EQ(cd.PlayTracks(tracks, 2, false), 1);
  Commands sent = sink.Take();
  // The play sits between format commands again, but a CD counts in tmsf: track, minute, second,
  // frame. Track 3 from its beginning is therefore "03:00:00:00".
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1], "set " + a + "time format tmsf wait");
  EXPECT_EQ(sent[2], "play " + a + " from 03:00:00:00 notify");
  // The end of one entry starts the next one of the list, here from track 3 to track 5. The order
  // comes from the array and not from the disc.
  cd.OnNotify(MCI_NOTIFY_SUCCESSFUL, 7);
  sent = sink.Take();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2], "play " + a + " from 05:00:00:00 notify");
  // After the last track the device stops.
  cd.OnNotify(MCI_NOTIFY_SUCCESSFUL, 7);
  EXPECT_TRUE(sink.Take().empty());
  EXPECT_EQ(cd.State, TMCI::kStopped);
  // Next on the last entry goes to the first; previous on the first stays.
  EXPECT_EQ(cd.SeekToEnd(), 1);
  EXPECT_EQ(sink.Take()[2], "play " + a + " from 03:00:00:00 notify");
  EXPECT_EQ(cd.SeekToStart(), 1);
  // One more command precedes the play here than in the step before, so it is found at index 3
  // instead of 2.
  EXPECT_EQ(sink.Take()[3], "play " + a + " from 03:00:00:00 notify");
  cd.OnNotify(MCI_NOTIFY_ABORTED, 7);

  for (const auto& [mode, door] : std::vector<std::pair<std::string, std::string>>{
           {"not ready", "door closed"}, {"open", "door open"}, {"stopped", "door open"}}) {
    sink.replies["status " + a + "mode"] = mode;
    EXPECT_EQ(cd.ToggleDoor(), 1);
    // The mode is asked for before the door is moved, so the door command is the last one in the
    // record.
    EXPECT_EQ(sink.Take().back(), "set " + a + door + " wait") << mode;
  }
}

TEST(MciCommands, MediaTypeCodesComeFromTheExtension) {
  const std::vector<std::pair<std::string, std::int16_t>> cases = {
      {"Clip.AVI", 1}, {"film.mov", 2}, {"clip.vpg", 3}, {"x.dat", 3}, {"a.flc", 0},
      {"ton.wav", 4},  {"lied.RMI", 5}, {"clip.mp3", -1}, {"ohne", -1}};
  for (const auto& [file, code] : cases) {
    // Starts with a value that is no code, so that the -1 for an unknown extension is seen to be
    // written by the call. The return value has to tell a hit, because 0 is a real code (a.flc).
    std::int16_t found = 99;
    EXPECT_EQ(GetMediaTypeCode(PathExtension(file), found), code != -1) << file;
    EXPECT_EQ(found, code) << file;
  }
  EXPECT_TRUE(IsVideoExtension(".dat"));
  EXPECT_TRUE(IsAnimationExtension(".FLI"));
  EXPECT_TRUE(IsSoundExtension(".mid"));
  EXPECT_FALSE(IsSoundExtension(".avi"));
}

// ---- the real interpreter --------------------------------------------------------

class NotifyWindow : public TWindow {
 public:
  // Style and size have to be set before Create, which uses them. Creating the window right here
  // means its handle can be given to a device as soon as the object exists.
  NotifyWindow() : TWindow(nullptr) {
    Attr.Style = WS_OVERLAPPEDWINDOW;
    Attr.W = 320;
    Attr.H = 240;
    Create();
  }
  // Keeps the notify and still passes it on to the base class. In a pair, first is the notify code
  // and second carries the device id.
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == MM_MCINOTIFY) notes.push_back({w, l});
    return TWindow::WindowProc(msg, w, l);
  }
  std::vector<std::pair<WPARAM, LPARAM>> notes;
};

// Puts answer and failure into one string, so that a test needs a single comparison. A command
// that succeeds without an answer gives "", a failing one "error " and its number.
std::string Reply(const std::string& command) {
  char reply[128] = {};
  const MCIERROR error = mciSendStringA(command.c_str(), reply, sizeof reply, nullptr);
  return error ? "error " + std::to_string(error) : std::string(reply);
}

// A type-0 MIDI file: one second of a few notes at 120 beats a minute.
void WriteMidi(const std::string& path) {
  std::vector<unsigned char> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00};
  for (int note : {60, 64, 67, 72}) {
    for (int b : {0x00, 0x90, note, 0x60}) track.push_back(static_cast<unsigned char>(b));
    for (int b : {0x60, 0x80, note, 0x40}) track.push_back(static_cast<unsigned char>(b));  // a quarter second
  }
  for (unsigned char b : {0x00, 0xFF, 0x2F, 0x00}) track.push_back(b);
  std::ofstream out(path, std::ios::binary);
  const unsigned char head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 192, 'M', 'T', 'r', 'k'};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  // The length is taken after the last byte was added: 10 at the start, 8 for each of the four
  // notes and 4 at the end make 46. It is written with the high byte first, as MIDI files want it,
  // so the four bytes are 0, 0, 0, 46.
  const auto n = static_cast<std::uint32_t>(track.size());
  const unsigned char size[] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
  out.write(reinterpret_cast<const char*>(size), 4);
  out.write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(track.size()));
}

// Plays the file through a device of the class to its end; the device's
// information record afterwards.
void PlaysToItsEnd(TMCI& device, const std::string& path, MCI_INFO_STRUCT& info) {
  NotifyWindow window;
  // The owner must be set before Play, since the interpreter posts the notify to this window.
  device.Owner = window.GetHandle();
  ASSERT_EQ(device.Open(platform::ToWindowsPath(path).c_str(), false), 1) << path;
  // Video goes into the window (sound devices have none and answer 0).
  EXPECT_EQ(device.SetWindow(window.GetHandle()), dynamic_cast<TMCIAviVideo*>(&device) ? 1 : 0);
  if (device.SetWindow(window.GetHandle())) {
    EXPECT_EQ(device.GetWindowHandle(), window.GetHandle());
  }
  ASSERT_EQ(device.Play(-1, -1, false, true), 1);
  // Real time, on a machine that may be busy.
  ASSERT_TRUE(mediatest::WaitFor([&] { return !window.notes.empty(); }, 30000)) << path;
  // The first notify has to be the successful one. An aborted one would mean that the clip was cut
  // off before its end.
  EXPECT_EQ(window.notes[0].first, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(static_cast<std::uint32_t>(window.notes[0].second), device.DeviceId);
  // The window merely collects the notify. The device learns of its end through this call, which
  // takes it from playing to stopped.
  device.OnNotify(window.notes[0].first, window.notes[0].second);
  EXPECT_EQ(device.State, TMCI::kStopped);
  // Read while the device is still open, because the values belong to the opened medium.
  EXPECT_EQ(device.GetInfo(info), 1);
  device.Close();
}

TEST(RealMci, AWaveSoundPlaysToItsEndAndPostsTheNotify) {
  const auto& clips = mediatest::Clips::Get();
  TMCIWaveAudio wave(nullptr);
  MCI_INFO_STRUCT info;
  PlaysToItsEnd(wave, clips.wav.string(), info);
  // The entries are texts, and atoi takes the number at their start. The tolerance lets 1050 to
  // 1350 pass.
  EXPECT_NEAR(std::atoi(info.Entry[2].c_str()), 1200, 150);
  EXPECT_EQ(info.Entry[3], "1");
  // Bits per sample as the file's format chunk states them.
  std::ifstream file(clips.wav, std::ios::binary);
  // 36 bytes reach just past the field at offset 34, where it lies when the format chunk comes
  // first in the file. The low byte is enough for sample sizes below 256, and the cast to unsigned
  // char keeps it from turning negative.
  char head[36] = {};
  file.read(head, sizeof head);
  EXPECT_EQ(info.Entry[4], std::to_string(static_cast<unsigned char>(head[34])));
  EXPECT_EQ(info.Entry[5], "22050");
}

TEST(RealMci, AVideoPlaysToItsEndInAWindowAndTellsItsSizeAndRate) {
  const auto& clips = mediatest::Clips::Get();
  TMCIAviVideo video(nullptr);
  MCI_INFO_STRUCT info;
  PlaysToItsEnd(video, clips.greenAvi.string(), info);
  EXPECT_EQ(info.Entry[3], "64 x 48");
  EXPECT_NEAR(std::atoi(info.Entry[4].c_str()), 12, 2);
  EXPECT_EQ(info.Entry[5], "10");
}

TEST(RealMci, AMidiFilePlaysThroughTheSynthesizer) {
  // Declared before the device and so destroyed after it: the folder outlives the device that
  // plays from it.
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "lied.mid").string();
  WriteMidi(path);
  TMCISequencer midi(nullptr);
  MCI_INFO_STRUCT info;
  PlaysToItsEnd(midi, path, info);
  EXPECT_EQ(info.Entry[3], "PPQN");
  // The tempo comes from the file that WriteMidi wrote.
  EXPECT_EQ(info.Entry[4], "120");
  EXPECT_GT(std::atoi(info.Entry[2].c_str()), 500);
}

TEST(RealMci, TheInterpreterAnswersStatusQueriesAndRefusesWhatItCannotDo) {
  const auto& clips = mediatest::Clips::Get();
  const std::string file = platform::ToWindowsPath(clips.greenAvi.string());
  ASSERT_EQ(Reply("open " + file + " alias frage wait").empty(), false);
  EXPECT_EQ(Reply("status frage mode wait"), "stopped");
  // Set before the length and the seek, because the numbers that follow count in this format: 5
  // means the sixth frame, and the clip is about 12 long.
  EXPECT_EQ(Reply("set frage time format frames wait"), "");
  EXPECT_NEAR(std::atoi(Reply("status frage length wait").c_str()), 12, 2);
  EXPECT_EQ(Reply("seek frage to 5 wait"), "");
  EXPECT_EQ(Reply("status frage position wait"), "5");
  EXPECT_EQ(Reply("where frage source wait"), "0 0 64 48");
  EXPECT_EQ(Reply("set frage time format furlongs wait"), "error " + std::to_string(MCIERR_BAD_TIME_FORMAT));
  // An alias can be given once as long as its device is open. After the close below the same name
  // is unknown, which is a different error.
  EXPECT_EQ(Reply("open " + file + " alias frage wait"), "error " + std::to_string(MCIERR_DUPLICATE_ALIAS));
  EXPECT_EQ(Reply("close frage"), "");
  EXPECT_EQ(Reply("status frage mode wait"), "error " + std::to_string(MCIERR_INVALID_DEVICE_NAME));
  EXPECT_EQ(Reply("open C:\\gibt\\es\\nicht.avi alias weg wait"), "error " + std::to_string(MCIERR_FILE_NOT_FOUND));
  char text[256];
  EXPECT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, text, sizeof text));
  EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof text));
}

TEST(RealMci, WithoutACdDriveTheCdIsNotReady) {
  // The expectations below hold just for a machine without a drive, so the test is skipped where
  // one is found.
  if (std::filesystem::exists("/dev/cdrom") || std::filesystem::exists("/dev/sr0")) GTEST_SKIP() << "a CD drive";
  TMCICDAudio cd(nullptr);
  // Opening succeeds even without a drive. The lack shows afterwards: no medium, no tracks, and
  // PlayTracks answers 0.
  ASSERT_EQ(cd.Open(nullptr, false), 1);
  EXPECT_FALSE(cd.IsMediaPresent());
  EXPECT_EQ(cd.GetTrackCount(), 0);
  const std::int32_t tracks[] = {1};
  EXPECT_EQ(cd.PlayTracks(tracks, 1, false), 0);
  EXPECT_EQ(Reply("status" + cd.Alias + "mode wait"), "not ready");
}

}  // namespace
