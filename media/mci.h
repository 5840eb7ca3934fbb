#pragma once
// The MCI devices: one open device of the media command interface each,
// driven by command strings addressed to an alias of its own (a blank on
// either side, " avi#1 "). The page objects create one per medium, choose
// its class by the file's extension and map their media commands onto it.
// A device keeps its state (closed, playing, paused, stopped), reports
// failed commands in a box when asked to and restarts a repeating medium
// at its end. GUI thread only.

#include <array>
#include <cstdint>
#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/win_types.h"

// Set by the music-off action, cleared by music-on: a start plays nothing
// and counts as an immediate end of play.
extern std::uint8_t MusicOff;

// What GetInfo fills: path, size in bytes, length in ms, then three
// entries that depend on the kind (see GetInfo).
struct MCI_INFO_STRUCT {
  std::array<std::string, 6> Entry;
};

class TMCI {
 public:
  static constexpr std::int32_t kClosed = 0, kPlaying = 1, kPaused = 2, kStopped = 3;
  static constexpr std::size_t kOpenReply = 512, kReply = 128;

  explicit TMCI(HWND owner);
  virtual const std::string& GetDeviceType() const = 0;
  virtual ~TMCI();
  // A null path only for the CD drive.
  virtual int Open(const char* path, bool reportErrors);
  virtual int Close();
  // Milliseconds; -1 for none.
  virtual int Play(std::int32_t from, std::int32_t to, bool repeat, bool notify);
  virtual int PlayTracks(const std::int32_t* tracks, int count, bool repeat);
  virtual int Stop();
  virtual int Pause();
  virtual int Resume();
  virtual int Step(std::int32_t frames);
  virtual int SeekToStart();
  virtual int SeekToEnd();
  virtual int ToggleDoor();
  virtual int Seek(std::uint32_t position);
  virtual int SetTimeFormat(const std::string& format);
  virtual int GetTimeFormat(std::string& format);
  virtual HWND GetWindowHandle();
  virtual int SetWindow(HWND window);
  virtual int ShowWindow(int showCommand);
  // rectangle: 0 source, 1 destination, 2 window.
  virtual int Put(int x, int y, int width, int height, int rectangle);
  virtual int Where(std::int32_t out[4], int rectangle);
  virtual int GetInfo(MCI_INFO_STRUCT& info);
  virtual int SetAudio(bool on);
  virtual void Update(HDC dc);
  // The MM_MCINOTIFY of the owner window: wParam and lParam.
  virtual int OnNotify(WPARAM flags, LPARAM deviceId);

  // Sends one command (the owner window is the callback window); on an
  // MCI error it is reported (when asked to) and the result is false.
  bool SendCommand(const std::string& command, std::string* reply = nullptr, std::size_t replySize = kReply);
  void ShowError(std::uint32_t error);

  HWND Owner = nullptr;
  std::uint32_t DeviceId = 0;
  std::string Alias;
  std::string FilePath;
  std::int32_t StoppedByUser = 0;
  std::int32_t Repeat = 0;
  std::int32_t ReportErrors = 0;
  std::int32_t State = kClosed;
  std::uint32_t PausedPosition = 0;

 protected:
  // The prefix (" avi#") and the class's next number.
  virtual std::string NextAlias() = 0;
  // The open command without its alias part ("open <path>").
  bool SendOpen(const std::string& command);
};

// Each class has its device type name and its alias counter (0 at the
// start, counted up before every open of the class, never reset).
class TMCIAviVideo : public TMCI {
 public:
  explicit TMCIAviVideo(HWND owner) : TMCI(owner) {}
  const std::string& GetDeviceType() const override;
  static std::int32_t AliasCounter;

 protected:
  std::string NextAlias() override;
};

class TMCIQtwVideo : public TMCI {
 public:
  explicit TMCIQtwVideo(HWND owner) : TMCI(owner) {}
  const std::string& GetDeviceType() const override;
  int Play(std::int32_t from, std::int32_t to, bool repeat, bool notify) override;
  static std::int32_t AliasCounter;

 protected:
  std::string NextAlias() override;
};

class TMCIMpegVideo : public TMCI {
 public:
  explicit TMCIMpegVideo(HWND owner) : TMCI(owner) {}
  const std::string& GetDeviceType() const override;
  static std::int32_t AliasCounter;

 protected:
  std::string NextAlias() override;
};

// FLIC animations: the window and the picture go through the same
// strings as video.
class TMCIAnimation : public TMCI {
 public:
  explicit TMCIAnimation(HWND owner) : TMCI(owner) {}
  const std::string& GetDeviceType() const override;
  int Play(std::int32_t from, std::int32_t to, bool repeat, bool notify) override;
  int SetAudio(bool on) override;
  static std::int32_t AliasCounter;

 protected:
  std::string NextAlias() override;
};

// The sound devices have no window and no audio switch.
class TMCISoundDevice : public TMCI {
 public:
  using TMCI::TMCI;
  HWND GetWindowHandle() override { return nullptr; }
  int SetWindow(HWND) override { return 0; }
  int ShowWindow(int) override { return 0; }
  int Put(int, int, int, int, int) override { return 0; }
  int Where(std::int32_t[4], int) override { return 0; }
  int SetAudio(bool) override { return 0; }
};

class TMCIWaveAudio : public TMCISoundDevice {
 public:
  explicit TMCIWaveAudio(HWND owner) : TMCISoundDevice(owner) {}
  const std::string& GetDeviceType() const override;
  int GetInfo(MCI_INFO_STRUCT& info) override;
  static std::int32_t AliasCounter;

 protected:
  std::string NextAlias() override;
};

class TMCISequencer : public TMCISoundDevice {
 public:
  explicit TMCISequencer(HWND owner) : TMCISoundDevice(owner) {}
  const std::string& GetDeviceType() const override;
  int GetInfo(MCI_INFO_STRUCT& info) override;
  static std::int32_t AliasCounter;

 protected:
  std::string NextAlias() override;
};

class TMCICDAudio : public TMCISoundDevice {
 public:
  static constexpr int kMaxTracks = 99;

  explicit TMCICDAudio(HWND owner) : TMCISoundDevice(owner) {}
  const std::string& GetDeviceType() const override;
  int Open(const char* path, bool reportErrors) override;
  int PlayTracks(const std::int32_t* tracks, int count, bool repeat) override;
  int SeekToStart() override;
  int SeekToEnd() override;
  int ToggleDoor() override;
  int OnNotify(WPARAM flags, LPARAM deviceId) override;

  int PlayTrack(int track);
  bool IsMediaPresent();
  int GetTrackCount();
  // " Track 03 - mm:ss:ff"; empty on failure. packed: track, minutes,
  // seconds, frames in its four bytes from the lowest.
  std::string GetTrackLengthText(int track, std::uint32_t* packed = nullptr);

  static std::int32_t AliasCounter;
  std::uint8_t Current = 0;
  std::array<std::uint8_t, kMaxTracks> Tracks{};
  std::uint8_t TrackCount = 0;
  std::uint32_t SkipNext = 0;
  std::uint32_t SkipPrevious = 0;

 protected:
  std::string NextAlias() override;
};


// The media type code of an extension with its dot (any case): 0 FLIC,
// 1 ".avi", 2 ".mov", 3 MPEG, 4 ".wav", 5 MIDI; 6 is CD audio and -1 not
// known. False (code -1) for an extension without a class.
bool GetMediaTypeCode(const std::string& extension, std::int16_t& code);
bool IsVideoExtension(const std::string& extension);
bool IsAnimationExtension(const std::string& extension);
bool IsSoundExtension(const std::string& extension);
// The extension of a path with its dot; empty without one.
std::string PathExtension(const std::string& path);
// A new device of the class of a media type code 0-6; none for another.
TMCI* NewMCIDevice(std::int16_t code, HWND owner);
