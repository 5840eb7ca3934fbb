/*
 * Drives media devices through MCI command strings: the methods build text commands, and
 * SendCommand passes them on and reports errors. Open gives the device a new alias, by which later
 * commands address it, and State records what the device is doing, so that a call can be refused
 * or skipped without asking it. A play with notify ends in OnNotify, which starts a repeat or, for
 * CD audio, the next track. The functions at the end map a file extension to a code and the code
 * to a class.
 */
#include "media/mci.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/paths.h"

std::uint8_t MusicOff = 0;

namespace {

// The unsigned char parameter matters: std::tolower is undefined for most negative values, which a
// plain char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string HandleText(const void* handle) { return std::to_string(reinterpret_cast<std::uintptr_t>(handle)); }

// Reads the leading digits and stops at the first other character; text without digits gives 0.
std::uint32_t ParseUnsigned(const std::string& text) {
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// The index is the rectangle argument of Put and Where, which both refuse values outside 0 to 2
// before using it.
const char* const kRectangleWords[] = {"source", "destination", "window"};

}  // namespace

// ---- the base --------------------------------------------------------------------

TMCI::TMCI(HWND owner) : Owner(owner) {}

TMCI::~TMCI() {
  // A base destructor calls no overrides: the close is the same for every class.
  if (State != kClosed) TMCI::Close();
}

// Without a reply string the device gets a null buffer of length 0. The reply is written only on
// success, so a caller that must not see an old value after a failure clears it first.
bool TMCI::SendCommand(const std::string& command, std::string* reply, std::size_t replySize) {
  std::vector<char> buffer(reply ? replySize : 0);
  const MCIERROR error =
      mciSendStringA(command.c_str(), reply ? buffer.data() : nullptr, static_cast<UINT>(buffer.size()), Owner);
  if (error) {
    ShowError(error);
    return false;
  }
  if (reply) *reply = buffer.data();
  return true;
}

void TMCI::ShowError(std::uint32_t error) {
  if (!ReportErrors) return;
  char text[256] = {};
  const std::string message = mciGetErrorStringA(error, text, sizeof text) ? text : "Unbekannter MCI-Fehler!";
  MessageBox(Owner, message, "MCI", MB_ICONWARNING);
}

// The reply to an open command is the device id as a number; OnNotify compares it to tell its own
// notifications from others. State changes only once the open has succeeded.
bool TMCI::SendOpen(const std::string& command) {
  std::string reply;
  if (!SendCommand(command + " alias" + Alias + " wait", &reply, kOpenReply)) return false;
  DeviceId = ParseUnsigned(reply);
  State = kStopped;
  return true;
}

int TMCI::Open(const char* path, bool reportErrors) {
  if (!path) return 0;
  // The old device must be closed before NextAlias, since Close addresses it through Alias.
  if (State != kClosed) Close();
  Alias = NextAlias();
  ReportErrors = reportErrors;
  // Linux has no short names: the path goes as it is (the command reader
  // takes blanks in it).
  FilePath = path;
  return SendOpen(std::string("open ") + path) ? 1 : 0;
}

int TMCI::Close() {
  if (State == kClosed) return 1;
  // If the command fails, State stays as it was and the device still counts as open.
  if (!SendCommand("close " + Alias)) return 0;
  FilePath.clear();
  DeviceId = 0;
  State = kClosed;
  return 1;
}

// The bounds are milliseconds, and a negative value leaves that bound out. While playing, the call
// returns 1 at once and ignores a new range. The command has no wait, so it returns without
// waiting for the end. From 0 to 5000 with notify gives "play avi#1 from 0 to 5000 notify", apart
// from a doubled blank.
int TMCI::Play(std::int32_t from, std::int32_t to, bool repeat, bool notify) {
  if (State == kClosed) return 0;
  if (State == kPlaying) return 1;
  // Only a stopped device is rewound; from the paused state playback goes on at the position that
  // Resume passes.
  if (State == kStopped) SeekToStart();
  std::string command = "play " + Alias;
  if (from >= 0) command += "from " + std::to_string(from);
  if (to >= 0) command += " to " + std::to_string(to);
  if (notify) {
    // Repeat is recorded only together with notify, because OnNotify is what starts the next
    // round.
    Repeat = repeat;
    StoppedByUser = 0;
    command += " notify";
  }
  const bool ranged = from != -1 || to != -1;
  std::string saved;
  // The device reads the bounds in its current time format, so that is switched to milliseconds
  // for this command and put back even when the play fails.
  if (ranged) {
    GetTimeFormat(saved);
    SetTimeFormat("milliseconds");
  }
  const bool ok = SendCommand(command);
  if (ranged) SetTimeFormat(saved);
  if (!ok) return 0;
  State = kPlaying;
  return 1;
}

// Refused here; TMCICDAudio has a version that plays a list.
int TMCI::PlayTracks(const std::int32_t*, int, bool) { return 0; }

int TMCI::Stop() {
  if (State == kClosed) return 0;
  // Set even when the device is already stopped, so that a notification arriving late does not
  // start another round.
  if (Repeat) StoppedByUser = 1;
  if (State == kStopped) return 1;
  if (!SendCommand("stop " + Alias + " wait")) return 0;
  State = kStopped;
  return 1;
}

int TMCI::Pause() {
  if (State == kClosed) return 0;
  if (State == kPaused || State == kStopped) return 1;
  std::string saved, position;
  GetTimeFormat(saved);
  SetTimeFormat("milliseconds");
  int result = 0;
  // Pausing is a stop with the position remembered, which Resume hands to Play as its start. The
  // position is read first, so a failed query leaves the playback running.
  if (SendCommand("status" + Alias + "position" + " wait", &position) && SendCommand("stop" + Alias + " wait")) {
    PausedPosition = ParseUnsigned(position);
    State = kPaused;
    result = 1;
  }
  SetTimeFormat(saved);
  return result;
}

int TMCI::Resume() {
  if (State == kClosed || State == kStopped) return 0;
  if (State == kPlaying) return 1;
  return Play(static_cast<std::int32_t>(PausedPosition), -1, Repeat != 0, true);
}

int TMCI::Step(std::int32_t frames) {
  if (State == kClosed) return 0;
  if (State == kPlaying || State == kPaused) Stop();
  // Widened to 64 bits because the lowest 32-bit value has no positive counterpart in 32 bits.
  // Step(-5) asks for 5 frames with reverse added.
  const std::string by = std::to_string(std::abs(static_cast<long long>(frames)));
  if (!SendCommand("step" + Alias + "by " + by + (frames < 0 ? " reverse" : "") + " wait")) return 0;
  State = kStopped;
  return 1;
}

int TMCI::SeekToStart() {
  if (State == kClosed) return 0;
  if (State == kPlaying || State == kPaused) Stop();
  if (!SendCommand("seek " + Alias + "to start" + " wait")) return 0;
  State = kStopped;
  return 1;
}

int TMCI::SeekToEnd() {
  if (State == kClosed) return 0;
  if (State == kPlaying || State == kPaused) Stop();
  if (!SendCommand("seek " + Alias + "to end" + " wait")) return 0;
  State = kStopped;
  return 1;
}

int TMCI::ToggleDoor() { return 0; }

// As in the other seeks of this class, a playing or paused device is stopped first and counts as
// stopped afterwards. The position is in the device's current time format.
int TMCI::Seek(std::uint32_t position) {
  if (State == kClosed) return 0;
  if (State == kPlaying || State == kPaused) Stop();
  if (!SendCommand("seek " + Alias + "to " + std::to_string(position) + " wait")) return 0;
  State = kStopped;
  return 1;
}

int TMCI::SetTimeFormat(const std::string& format) {
  if (State == kClosed) return 0;
  return SendCommand("set " + Alias + "time format " + format + " wait") ? 1 : 0;
}

int TMCI::GetTimeFormat(std::string& format) {
  if (State == kClosed) return 0;
  return SendCommand("status " + Alias + "time format" + " wait", &format) ? 1 : 0;
}

HWND TMCI::GetWindowHandle() {
  if (State == kClosed) return nullptr;
  std::string reply;
  if (!SendCommand("status " + Alias + "window handle" + " wait", &reply)) return nullptr;
  // Read with strtoull, as ParseUnsigned would cut a 64-bit handle to 32 bits.
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(reply.c_str(), nullptr, 10)));
}

// A null window goes back to the device's default window.
int TMCI::SetWindow(HWND window) {
  if (State == kClosed) return 0;
  return SendCommand("window " + Alias + "handle " + (window ? HandleText(window) : "default") + " wait") ? 1 : 0;
}

int TMCI::ShowWindow(int showCommand) {
  if (State == kClosed) return 0;
  const char* word = showCommand == 0 ? "hide" : showCommand == 4 ? "deactivate" : showCommand == 5 ? "show" : nullptr;
  if (!word) return 0;
  return SendCommand("window " + Alias + "state " + word + " wait") ? 1 : 0;
}

int TMCI::Put(int x, int y, int width, int height, int rectangle) {
  if (State == kClosed || rectangle < 0 || rectangle > 2) return 0;
  const std::string where = rectangle == 2 ? "window at" : std::string(kRectangleWords[rectangle]) + " at";
  return SendCommand("put " + Alias + where + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(width) + " " + std::to_string(height) + " wait")
             ? 1
             : 0;
}

int TMCI::Where(std::int32_t out[4], int rectangle) {
  if (State == kClosed || rectangle < 0 || rectangle > 2) return 0;
  std::string reply;
  if (!SendCommand("where " + Alias + kRectangleWords[rectangle] + " wait", &reply)) return 0;
  std::istringstream in(reply);
  // Stops at the first missing number and returns 0; the output may then be partly filled.
  for (int i = 0; i < 4; ++i) {
    long long v = 0;
    if (!(in >> v)) return 0;
    out[i] = static_cast<std::int32_t>(v);
  }
  return 1;
}

// Fills the entries in order: path, file size in bytes, length in ms, source rectangle, length in
// frames, frame rate. Both lengths come from the same query under two time formats, so the order
// of the SetTimeFormat calls decides what each reply means.
int TMCI::GetInfo(MCI_INFO_STRUCT& info) {
  if (State == kClosed) return 0;
  for (std::string& e : info.Entry) e.clear();
  info.Entry[0] = FilePath;
  if (!FilePath.empty()) {
    std::error_code ec;
    std::string path = FilePath;
    if (path[0] != '/') path = platform::ToLinuxPath(FilePath);
    // This overload reports through the error code and does not throw; a file that cannot be
    // measured gives a size of 0.
    const auto size = std::filesystem::file_size(path, ec);
    info.Entry[1] = ec ? "0" : std::to_string(size);
  }
  std::string saved;
  GetTimeFormat(saved);
  SetTimeFormat("milliseconds");
  SendCommand("status " + Alias + "length" + " wait", &info.Entry[2]);
  std::int32_t r[4] = {0, 0, 0, 0};
  if (Where(r, 0)) info.Entry[3] = std::to_string(r[2] - r[0]) + " x " + std::to_string(r[3] - r[1]);
  SetTimeFormat("frames");
  SendCommand("status " + Alias + "length" + " wait", &info.Entry[4]);
  SetTimeFormat(saved);
  // The frame rate rounded half up; none for a length of 0 ms.
  const double ms = std::atof(info.Entry[2].c_str());
  // For 299 frames in 10000 ms, 299 / 10 + 0.5 is 30.4, which is cut to 30.
  if (ms > 0 && !info.Entry[4].empty())
    info.Entry[5] = std::to_string(static_cast<long>(std::atof(info.Entry[4].c_str()) / (ms * 0.001) + 0.5));
  return 1;
}

int TMCI::SetAudio(bool on) {
  if (State == kClosed) return 0;
  return SendCommand("set" + Alias + "audio all " + (on ? "on" : "off") + " wait") ? 1 : 0;
}

void TMCI::Update(HDC dc) {
  // A repaint is asked for only at rest; while playing or closed nothing is sent.
  if (State != kPaused && State != kStopped) return;
  SendCommand("update " + Alias + "paint hdc " + HandleText(dc) + " wait");
}

int TMCI::OnNotify(WPARAM flags, LPARAM deviceId) {
  // Only the low 16 bits are compared, so an id of 0x10003 matches 3.
  if ((static_cast<std::uint32_t>(deviceId) & 0xFFFF) != (DeviceId & 0xFFFF)) return 0;
  if (flags == MCI_NOTIFY_SUCCESSFUL) {
    // Must come before the restart: with kPlaying still in place, SeekToStart would first send a
    // stop to a device that has already finished. Other notification codes leave State alone.
    State = kStopped;
    if (Repeat && !StoppedByUser) {
      SeekToStart();
      Play(-1, -1, Repeat != 0, true);
    }
  }
  return 0;
}

// ---- the classes -----------------------------------------------------------------

namespace {

// The blank on each side lets commands join words directly to Alias: "status" + Alias + "position"
// gives "status avi#1 position". The counter rises before use, so numbering starts at 1.
std::string Numbered(const char* prefix, std::int32_t& counter) { return prefix + std::to_string(++counter) + " "; }

}  // namespace

// Each class counts for itself; the prefixes differ, so aliases of two classes cannot collide.
std::int32_t TMCIAnimation::AliasCounter = 0;
std::int32_t TMCIAviVideo::AliasCounter = 0;
std::int32_t TMCIQtwVideo::AliasCounter = 0;
std::int32_t TMCIMpegVideo::AliasCounter = 0;
std::int32_t TMCIWaveAudio::AliasCounter = 0;
std::int32_t TMCISequencer::AliasCounter = 0;
std::int32_t TMCICDAudio::AliasCounter = 0;

const std::string& TMCIAnimation::GetDeviceType() const {
  static const std::string name = "animation1";
  return name;
}
const std::string& TMCIAviVideo::GetDeviceType() const {
  static const std::string name = "avivideo";
  return name;
}
const std::string& TMCIQtwVideo::GetDeviceType() const {
  static const std::string name = "qtwvideo";
  return name;
}
const std::string& TMCIMpegVideo::GetDeviceType() const {
  static const std::string name = "mpegvideo";
  return name;
}
const std::string& TMCIWaveAudio::GetDeviceType() const {
  static const std::string name = "waveaudio";
  return name;
}
const std::string& TMCISequencer::GetDeviceType() const {
  static const std::string name = "sequencer";
  return name;
}
const std::string& TMCICDAudio::GetDeviceType() const {
  static const std::string name = "cdaudio";
  return name;
}

std::string TMCIAnimation::NextAlias() { return Numbered(" ani#", AliasCounter); }
std::string TMCIAviVideo::NextAlias() { return Numbered(" avi#", AliasCounter); }
std::string TMCIQtwVideo::NextAlias() { return Numbered(" qtw#", AliasCounter); }
std::string TMCIMpegVideo::NextAlias() { return Numbered(" mpg#", AliasCounter); }
std::string TMCIWaveAudio::NextAlias() { return Numbered(" wav#", AliasCounter); }
std::string TMCISequencer::NextAlias() { return Numbered(" mid#", AliasCounter); }
std::string TMCICDAudio::NextAlias() { return Numbered(" cda#", AliasCounter); }

// Moves both bounds up by one: 0 becomes 1, while a negative value passes unchanged and still
// means no bound.
int TMCIQtwVideo::Play(std::int32_t from, std::int32_t to, bool repeat, bool notify) {
  return TMCI::Play(from >= 0 ? from + 1 : from, to >= 0 ? to + 1 : to, repeat, notify);
}

int TMCIAnimation::Play(std::int32_t from, std::int32_t to, bool repeat, bool notify) {
  return TMCI::Play(from >= 0 ? from + 1 : from, to >= 0 ? to + 1 : to, repeat, notify);
}

int TMCIAnimation::SetAudio(bool) { return 1; }

int TMCIWaveAudio::GetInfo(MCI_INFO_STRUCT& info) {
  if (!TMCI::GetInfo(info)) return 0;
  const char* items[] = {"channels", "bitspersample", "samplespersec"};
  for (int i = 0; i < 3; ++i) {
    // The base may have filled entries 3 to 5 with picture and frame data. Clearing them first
    // makes a failed query leave an empty entry and not the old value.
    info.Entry[3 + i].clear();
    SendCommand("status " + Alias + items[i] + " wait", &info.Entry[3 + i]);
  }
  return 1;
}

int TMCISequencer::GetInfo(MCI_INFO_STRUCT& info) {
  if (!TMCI::GetInfo(info)) return 0;
  // Entries 3 and 4 are reused for division type and tempo, and entry 5, the frame rate in the
  // base, is emptied.
  info.Entry[3].clear();
  info.Entry[4].clear();
  SendCommand("status " + Alias + "division type" + " wait", &info.Entry[3]);
  SendCommand("status " + Alias + "tempo" + " wait", &info.Entry[4]);
  info.Entry[5].clear();
  return 1;
}

// ---- CD audio --------------------------------------------------------------------

int TMCICDAudio::Open(const char*, bool reportErrors) {
  // The path is ignored: the device is opened by its type and shared, so FilePath is not set here.
  if (State != kClosed) Close();
  ReportErrors = reportErrors;
  Alias = NextAlias();
  std::string reply;
  if (!SendCommand("open " + GetDeviceType() + " alias" + Alias + "shareable" + " wait", &reply, kOpenReply))
    return 0;
  DeviceId = ParseUnsigned(reply);
  State = kStopped;
  return 1;
}

int TMCICDAudio::PlayTracks(const std::int32_t* tracks, int count, bool repeat) {
  if (State == kClosed || !tracks) return 0;
  if (State == kPlaying) return 1;
  // At most kMaxTracks tracks are kept, each cut to its low byte. A count of 0 or less leaves an
  // empty list, for which PlayTrack(0) returns 0.
  const int n = std::clamp(count, 0, kMaxTracks);
  TrackCount = static_cast<std::uint8_t>(n);
  for (int i = 0; i < n; ++i) Tracks[i] = static_cast<std::uint8_t>(tracks[i] & 0xFF);
  Current = 0;
  Repeat = repeat;
  return PlayTrack(n > 0 ? Tracks[0] : 0);
}

// Track 0 stands for no track. The tmsf format must be set first because the start is written as
// track:minute:second:frame; track 3 starts at 03:00:00:00. The old format is put back even when
// the play fails.
int TMCICDAudio::PlayTrack(int track) {
  if (track == 0) return 0;
  std::string saved;
  GetTimeFormat(saved);
  SetTimeFormat("tmsf");
  char command[160];
  std::snprintf(command, sizeof command, "play %s from %02u:00:00:00 notify", Alias.c_str(),
                static_cast<unsigned>(track));
  const bool ok = SendCommand(command);
  if (ok) State = kPlaying;
  SetTimeFormat(saved);
  return ok ? 1 : 0;
}

// Goes to the previous track of the list, not to the start of the medium; on the first track it
// plays that one again. SkipPrevious keeps OnNotify from moving on to another track because of
// this stop.
int TMCICDAudio::SeekToStart() {
  if (State == kClosed) return 0;
  if (State == kPlaying) {
    SkipPrevious = 1;
    Stop();
  }
  if (Current > 0) --Current;
  return PlayTrack(Current < TrackCount ? Tracks[Current] : 0);
}

// Goes to the next track and wraps: with three tracks, Current 2 becomes 3 and then 0. An empty
// list ends in PlayTrack(0), which returns 0.
int TMCICDAudio::SeekToEnd() {
  if (State == kClosed) return 0;
  if (State == kPlaying) {
    SkipNext = 1;
    Stop();
  }
  if (++Current >= TrackCount) Current = 0;
  return PlayTrack(Current < TrackCount ? Tracks[Current] : 0);
}

int TMCICDAudio::ToggleDoor() {
  if (State == kClosed) return 0;
  Stop();
  std::string mode;
  // The variable names the command to send, not the state of the door: a mode of "not ready" is
  // taken as an open door, which is then closed. A failed query leads to "door open".
  const bool closed = SendCommand("status " + Alias + "mode" + " wait", &mode) && Lower(mode) == "not ready";
  return SendCommand("set " + Alias + (closed ? "door closed" : "door open") + " wait") ? 1 : 0;
}

int TMCICDAudio::OnNotify(WPARAM flags, LPARAM deviceId) {
  // A notification while paused is dropped here, before the skip flags are looked at or cleared.
  if ((static_cast<std::uint32_t>(deviceId) & 0xFFFF) != (DeviceId & 0xFFFF) || State == kPaused) return 0;
  if (flags == MCI_NOTIFY_SUCCESSFUL && !SkipNext && !SkipPrevious) {
    State = kStopped;
    // With three tracks, Current runs 0, 1, 2; after the last one only Repeat starts again at 0.
    // If PlayTrack fails, the state stays kStopped.
    if (TrackCount > 0 && Current < TrackCount - 1) {
      PlayTrack(Tracks[++Current]);
    } else if (Repeat) {
      Current = 0;
      PlayTrack(TrackCount > 0 ? Tracks[0] : 0);
    }
  }
  // A notification that gets this far uses up the skip flags, even when it does not report
  // success.
  SkipNext = SkipPrevious = 0;
  return 0;
}

bool TMCICDAudio::IsMediaPresent() {
  std::string reply;
  return State != kClosed && SendCommand("status " + Alias + "media present" + " wait", &reply) &&
         Lower(reply) == "true";
}

// A result of 0 also stands for a closed device or a failed query.
int TMCICDAudio::GetTrackCount() {
  std::string reply;
  if (State == kClosed || !SendCommand("status " + Alias + "number of tracks" + " wait", &reply)) return 0;
  return static_cast<int>(ParseUnsigned(reply));
}

std::string TMCICDAudio::GetTrackLengthText(int track, std::uint32_t* packed) {
  if (State == kClosed) return {};
  std::string saved, reply, result;
  GetTimeFormat(saved);
  SetTimeFormat("tmsf");
  if (SendCommand("status " + Alias + "length track " + std::to_string(track) + " wait", &reply)) {
    char head[32];
    std::snprintf(head, sizeof head, " Track %02u - ", static_cast<unsigned>(track));
    result = head + reply;
    if (packed) {
      // Reads the two digits at a position, or 0 past the end of the reply. For track 2 and a
      // reply of 03:25:40 the bytes from low to high are 2, 3, 25 and 40, so the packed value is
      // 0x28190302.
      auto two = [&](std::size_t at) {
        return at + 1 < reply.size() ? static_cast<std::uint32_t>(std::atoi(reply.substr(at, 2).c_str())) : 0u;
      };
      *packed = (static_cast<std::uint32_t>(track) & 0xFF) | (two(0) << 8) | (two(3) << 16) | (two(6) << 24);
    }
  }
  SetTimeFormat(saved);
  return result;
}

// ---- choosing a class ------------------------------------------------------------

namespace {

// Code picks the class in NewMCIDevice; the position in the table, not the code, decides the
// video, animation and sound groups.
struct TExtensionCode {
  const char* Extension;
  std::int16_t Code;
};

// In this order: five video extensions, two animations, three sounds.
constexpr TExtensionCode kExtensionCodes[] = {
    {".avi", 1}, {".mov", 2}, {".mpg", 3}, {".vpg", 3}, {".dat", 3},
    {".fli", 0}, {".flc", 0}, {".wav", 4}, {".mid", 5}, {".rmi", 5},
};

// The extension is given with its dot and matched without regard to case.
int ExtensionIndex(const std::string& extension) {
  const std::string e = Lower(extension);
  for (int i = 0; i < static_cast<int>(std::size(kExtensionCodes)); ++i)
    if (e == kExtensionCodes[i].Extension) return i;
  return -1;
}

}  // namespace

bool GetMediaTypeCode(const std::string& extension, std::int16_t& code) {
  // Set before the lookup, so an unknown extension leaves -1, for which NewMCIDevice returns null.
  code = -1;
  const int i = ExtensionIndex(extension);
  if (i < 0) return false;
  code = kExtensionCodes[i].Code;
  return true;
}

// This test and the next two depend on table positions: 0 to 4 are video, 5 and 6 animation, 7 and
// up sound. A new entry before the sounds moves these bounds.
bool IsVideoExtension(const std::string& extension) {
  const int i = ExtensionIndex(extension);
  return i >= 0 && i < 5;
}

bool IsAnimationExtension(const std::string& extension) {
  const int i = ExtensionIndex(extension);
  return i >= 5 && i < 7;
}

bool IsSoundExtension(const std::string& extension) { return ExtensionIndex(extension) >= 7; }

std::string PathExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("\\/");
  // A dot before the last separator belongs to a folder name, so "v1.2/clip" has no extension. The
  // result keeps the dot, as the table expects.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

// The caller owns the new object. Code 6 belongs to no extension in the table, so CD audio has to
// be asked for directly.
TMCI* NewMCIDevice(std::int16_t code, HWND owner) {
  switch (code) {
    case 0:
      return new TMCIAnimation(owner);
    case 1:
      return new TMCIAviVideo(owner);
    case 2:
      return new TMCIQtwVideo(owner);
    case 3:
      return new TMCIMpegVideo(owner);
    case 4:
      return new TMCIWaveAudio(owner);
    case 5:
      return new TMCISequencer(owner);
    case 6:
      return new TMCICDAudio(owner);
    default:
      return nullptr;
  }
}
