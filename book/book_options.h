#pragma once
// The options record of a book, and of a page that has options of its own:
// version bytes, two flag words, caption, window rectangle, quit keys,
// outline file, password block, display mode, order options, scheduler and
// dates. The record starts with its own byte length; a reader always ends
// at start + that length, so parts a newer program appends are skipped.
//
// Optional parts are announced by flag bits that the writer always sets;
// the writer always writes the newest form (version 5.9).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/field_io.h"
#include "base/video_mode.h"
#include "book/action_records.h"
#include "book/background.h"
#include "book/object_records.h"
#include "platform/geometry.h"
#include "platform/system_time.h"
#include "shop/order_options.h"

class TFile;

// The version this program writes, and the newest it opens.
constexpr std::uint8_t kProgramVersionMajor = 5;
constexpr std::uint8_t kProgramVersionMinor = 9;

// The text that a password block enciphers, and the key of a record without
// a password. Both are settings of the build; reader and writer must agree.
std::string_view DefaultBookKey();
std::string_view PasswordCheckText();

// Flags1.
constexpr std::uint32_t kOptReserved1 = 0x1;
constexpr std::uint32_t kOptRuntimeBook = 0x2;
constexpr std::uint32_t kOptSizableFrame = 0x4;
constexpr std::uint32_t kOptCaption = 0x8;
constexpr std::uint32_t kOptHScroll = 0x10;
constexpr std::uint32_t kOptVScroll = 0x20;
constexpr std::uint32_t kOptWorkArea = 0x40;
constexpr std::uint32_t kOptAutoAdvance = 0x100;
constexpr std::uint32_t kOptWrapAround = 0x200;
constexpr std::uint32_t kOptFollowPageOrder = 0x400;
constexpr std::uint32_t kOptDrawDib = 0x1000;
constexpr std::uint32_t kOptTopMost = 0x4000;
constexpr std::uint32_t kOptMinimizeBox = 0x8000;
constexpr std::uint32_t kOptMaximizeBox = 0x10000;
constexpr std::uint32_t kOptSystemMenu = 0x20000;
constexpr std::uint32_t kOptOutlineRegion = 0x40000;
constexpr std::uint32_t kOptDragByPage = 0x80000;
constexpr std::uint32_t kOptScaleToWindow = 0x100000;
constexpr std::uint32_t kOptReservedBlockStored = 0x200000;
constexpr std::uint32_t kOptNoTransitions = 0x400000;
constexpr std::uint32_t kOptPasswordStored = 0x800000;

// Flags2.
constexpr std::uint32_t kOpt2SunkenClient = 0x1;
constexpr std::uint32_t kOpt2LogMissingFiles = 0x2;
constexpr std::uint32_t kOpt2OrderOptionsStored = 0x4;
constexpr std::uint32_t kOpt2DisplayModeStored = 0x8;
constexpr std::uint32_t kOpt2DistributionMask = 0x7F0;  // components left out of the distribution list
constexpr std::uint32_t kOpt2PopupFrame = 0x800;
constexpr std::uint32_t kOpt2SchedulerStored = 0x1000;
constexpr std::uint32_t kOpt2DatesStored = 0x2000;

// Quit keys.
constexpr std::int32_t kQuitReturn = 0x1;
constexpr std::int32_t kQuitEscape = 0x2;
constexpr std::int32_t kQuitCtrlC = 0x4;
constexpr std::int32_t kQuitCtrlX = 0x8;

// The string a caller reports a damaged book with.
constexpr int kDamagedBookString = 1011;

class TSchedulerInfo {
 public:
  static constexpr std::int32_t kVersion = 2;

  // Unknown when the entry's action list cannot be read: action records are
  // not framed, so nothing after it can be found.
  enum class TResult { Ok, Unknown, Damaged };
  TResult Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer);
  // Field by field, the actions by their stored form.
  friend bool operator==(const TSchedulerInfo& a, const TSchedulerInfo& b);

  TSActionStructArrayManager Actions;
  std::int32_t Version = kVersion;
  std::uint8_t UseInterval = 0;
  double IntervalMinutes = 0;
  std::uint8_t RunWithoutTime = 1;
  std::uint8_t OncePerDay = 0;
  std::uint8_t UseTimes = 0;
  std::uint8_t UseExclusions = 0;
  std::string Times;       // comma list of h:m:s
  std::string Exclusions;  // h:m:s times and h:m:s-h:m:s ranges
  std::uint8_t UseOnlyDays = 0;
  std::uint8_t UseSkipDays = 0;
  std::string OnlyDays;  // weekday names or d.m.y dates
  std::string SkipDays;
  std::string SchedulerText3;
  std::string SchedulerText4;
  std::uint8_t Enabled = 1;  // stored from version 2
  std::uint8_t Done = 0;     // ran today; run time only
};

class TScheduler {
 public:
  static constexpr std::int32_t kVersion = 2;

  TScheduler();
  TSchedulerInfo::TResult Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer);
  // The stored fields; the run-time day is not compared.
  friend bool operator==(const TScheduler& a, const TScheduler& b) {
    return a.Entries == b.Entries && a.Version == b.Version && a.AutostartShortcut == b.AutostartShortcut &&
           a.AutostartRunKey == b.AutostartRunKey && a.TaskName == b.TaskName;
  }

  std::vector<TSchedulerInfo> Entries;
  std::int32_t Version = kVersion;
  std::uint8_t AutostartShortcut = 0;
  std::uint8_t AutostartRunKey = 0;
  std::string TaskName;  // stored from version 2
  // Run time only.
  std::int32_t Day = 0;  // YYYYMMDD of the day the times were worked out for
  std::uint8_t CheckedOnce = 0;
  // The day's pending times (seconds of the day) of every entry, ascending.
  struct TDailyEntry {
    std::int32_t Time = 0;
    std::int32_t Entry = 0;
    bool operator==(const TDailyEntry&) const = default;
  };
  std::vector<TDailyEntry> DayList;
};

class TBookStructOptions {
 public:
  static constexpr std::size_t kCopyrightSize = 80;
  static constexpr std::size_t kCaptionSize = 64;
  static constexpr std::size_t kReservedSize = 6;

  // The defaults of a new book: version 5.9, the copyright notice of this
  // year, caption "Meine Anwendung", an 800 x 600 window.
  TBookStructOptions();
  TBookStructOptions(const TBookStructOptions& other) { *this = other; }
  // The stored fields and Password; the order options through CopyFrom.
  TBookStructOptions& operator=(const TBookStructOptions& other);
  void Assign(const TBookStructOptions& other) { *this = other; }

  // Reads one record at the current position and ends at its stored end.
  // `interactive` allows the password dialog; `sessionId` names the
  // password session entry (kBookSessionId for a book's options, the page
  // id for a page's, kNoSessionId when not interactive).
  TReadStatus Read(TFieldReader& reader, bool interactive, std::int32_t sessionId);
  TReadStatus Read(TFile& file, bool interactive, std::int32_t sessionId);
  // Writes one record at the current position in the newest form.
  bool Write(TFieldWriter& writer);
  bool Write(TFile& file);

  // Version bytes as one number, compared in single precision.
  float VersionValue() const;
  bool IsNewerThan(int major, int minor) const;
  bool IsOlderThan(int major, int minor) const;

  std::uint32_t RecordLength = 0;
  std::uint32_t Flags1 = kOptDrawDib;
  std::uint8_t WriterStamp1 = 32;
  std::int16_t WriterStamp2 = 1;
  std::uint8_t VersionMajor = kProgramVersionMajor;
  std::uint8_t VersionMinor = kProgramVersionMinor;
  std::string CopyrightText;  // at most 79 characters
  std::string Caption;        // at most 63; empty: the program title
  TObjectPlacement WindowPlacement{TRect(0, 0, 800, 600), 6};
  std::int16_t DefaultFileMode = 1;
  std::string DataFolder = "\\DATA\\";
  TBackground Background;
  TLongArray PageOrder;  // page ids
  std::int32_t QuitKeys = kQuitEscape;
  std::string OutlineFile;
  std::uint32_t Flags2 = 0;
  std::array<std::uint8_t, kReservedSize> ReservedBytes{};
  std::unique_ptr<TBestellArten> OrderOptions;
  std::uint8_t DisplayModeSwitch = 0;  // not 0: switch to DisplayMode at start
  CVideoMode DisplayMode{0, 1024, 768, 0};
  TScheduler Scheduler;
  SYSTEMTIME CreatedAt;
  SYSTEMTIME DateBlock1;
  SYSTEMTIME DateBlock2;

  // The password text; stored only as the password block. Empty: none.
  std::string Password;
};

