#include "book/book_options.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <ctime>

#include "base/blowfish.h"
#include "base/mem_stream.h"
#include "book/open_book.h"
#include "book/password_dialog.h"
#include "book/password_sessions.h"
#include "book/path_resolver.h"
#include "platform/file.h"
#include "platform/resource_strings.h"

#ifndef ZAV_DEFAULT_BOOK_KEY
#error "ZAV_DEFAULT_BOOK_KEY is a setting of the build"
#endif
#ifndef ZAV_PASSWORD_CHECK_TEXT
#error "ZAV_PASSWORD_CHECK_TEXT is a setting of the build"
#endif

namespace {

constexpr int kCopyrightString = 2449;
constexpr int kCaptionString = 2467;

constexpr std::uint8_t kWriterStamp1 = 32;
constexpr std::int16_t kWriterStamp2 = 1;

// The least a scheduler entry takes: an empty action list, the version,
// the scalars and six empty strings.
constexpr std::uint64_t kMinSchedulerEntryBytes = 2 + 4 + 1 + 8 + 4 + 2 + 2 + 2 + 2 + 2 + 2 + 2;

std::string CopyrightNotice() {
  std::string text = platform::LoadResString(kCopyrightString);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (const auto at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(local.tm_year + 1900));
  return text;
}

// A text field of fixed size: up to its first zero.
bool ReadFixedText(TFieldReader& r, std::size_t size, std::string& text) {
  std::string bytes(size, '\0');
  if (!r.Bytes(bytes.data(), size)) return false;
  text = bytes.substr(0, bytes.find('\0'));
  return true;
}

bool WriteFixedText(TFieldWriter& w, std::size_t size, std::string_view text) {
  std::string bytes(size, '\0');
  text = text.substr(0, std::min(text.find('\0'), size - 1));
  std::copy(text.begin(), text.end(), bytes.begin());
  return w.Bytes(bytes.data(), size);
}

bool ReadTime(TFieldReader& r, SYSTEMTIME& t) {
  SYSTEMTIME read;
  for (WORD* f : {&read.wYear, &read.wMonth, &read.wDayOfWeek, &read.wDay, &read.wHour, &read.wMinute, &read.wSecond,
                  &read.wMilliseconds})
    if (!r.UInt16(*f)) return false;
  t = read;
  return true;
}

bool WriteTime(TFieldWriter& w, const SYSTEMTIME& t) {
  for (WORD f : {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds}) w.UInt16(f);
  return w.Ok();
}

// Whether a password block deciphers to the check text under the key.
bool Unlocks(const std::vector<std::uint8_t>& block, const std::string& key) {
  std::vector<std::uint8_t> plain;
  if (BlowfishDecryptBuffer(block.data(), static_cast<std::uint32_t>(block.size()), plain, key.data(),
                            static_cast<std::int32_t>(key.size())) != kBlowfishOk)
    return false;
  std::string_view text(reinterpret_cast<const char*>(plain.data()), plain.size());
  text = text.substr(0, text.find('\0'));
  return text == PasswordCheckText();
}

void Wipe(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

std::string StoredForm(const TSActionStructArrayManager& actions) {
  TSActionStructArrayManager copy(actions);
  TMemStream stream;
  stream.Open();
  TFieldWriter w(stream);
  copy.Write(w);
  return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

// The book whose own options are being read: no book is open yet, so the
// action records of its scheduler are read in the form of this record's
// version, with its default file mode and the names as stored.
class TOptionsBook : public TOpenBook {
 public:
  explicit TOptionsBook(const TBookStructOptions& options) : options_(options) {}
  bool IsFileNewerThan(int major, int minor) const override { return options_.IsNewerThan(major, minor); }
  std::int16_t DefaultPathMode() const override { return options_.DefaultFileMode; }
  void ResolvePath(std::string&, int, bool) override {}

 private:
  const TBookStructOptions& options_;
};

}  // namespace

std::string_view DefaultBookKey() { return ZAV_DEFAULT_BOOK_KEY; }
std::string_view PasswordCheckText() { return ZAV_PASSWORD_CHECK_TEXT; }

// --- scheduler -------------------------------------------------------------

bool operator==(const TSchedulerInfo& a, const TSchedulerInfo& b) {
  return a.Version == b.Version && a.UseInterval == b.UseInterval && a.IntervalMinutes == b.IntervalMinutes &&
         a.RunWithoutTime == b.RunWithoutTime && a.OncePerDay == b.OncePerDay && a.UseTimes == b.UseTimes &&
         a.UseExclusions == b.UseExclusions && a.Times == b.Times && a.Exclusions == b.Exclusions &&
         a.UseOnlyDays == b.UseOnlyDays && a.UseSkipDays == b.UseSkipDays && a.OnlyDays == b.OnlyDays &&
         a.SkipDays == b.SkipDays && a.SchedulerText3 == b.SchedulerText3 && a.SchedulerText4 == b.SchedulerText4 &&
         a.Enabled == b.Enabled && a.Done == b.Done && StoredForm(a.Actions) == StoredForm(b.Actions);
}

TSchedulerInfo::TResult TSchedulerInfo::Read(TFieldReader& r) {
  if (r.Remaining() < 2) return TResult::Damaged;
  if (!Actions.Read(r)) return TResult::Unknown;
  r.Int32(Version);
  r.UInt8(UseInterval);
  r.Double(IntervalMinutes);
  r.UInt8(RunWithoutTime);
  r.UInt8(OncePerDay);
  r.UInt8(UseTimes);
  r.UInt8(UseExclusions);
  r.String(Times);
  r.String(Exclusions);
  r.UInt8(UseOnlyDays);
  r.UInt8(UseSkipDays);
  r.String(OnlyDays);
  r.String(SkipDays);
  r.String(SchedulerText3);
  r.String(SchedulerText4);
  if (Version > 1) r.UInt8(Enabled);
  Done = 0;
  return r.Ok() ? TResult::Ok : TResult::Damaged;
}

bool TSchedulerInfo::Write(TFieldWriter& w) {
  Actions.Write(w);
  Version = kVersion;
  w.Int32(Version);
  w.UInt8(UseInterval);
  w.Double(IntervalMinutes);
  w.UInt8(RunWithoutTime);
  w.UInt8(OncePerDay);
  w.UInt8(UseTimes);
  w.UInt8(UseExclusions);
  w.String(Times);
  w.String(Exclusions);
  w.UInt8(UseOnlyDays);
  w.UInt8(UseSkipDays);
  w.String(OnlyDays);
  w.String(SkipDays);
  w.String(SchedulerText3);
  w.String(SchedulerText4);
  w.UInt8(Enabled);
  return w.Ok();
}

TScheduler::TScheduler() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  Day = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

TSchedulerInfo::TResult TScheduler::Read(TFieldReader& r) {
  Entries.clear();
  r.Int32(Version);
  r.UInt8(AutostartShortcut);
  r.UInt8(AutostartRunKey);
  if (Version > 1) r.String(TaskName);
  std::int32_t count = 0;
  if (!r.Int32(count)) return TSchedulerInfo::TResult::Damaged;
  if (count < 0 || static_cast<std::uint64_t>(count) * kMinSchedulerEntryBytes > r.Remaining())
    return TSchedulerInfo::TResult::Damaged;
  for (std::int32_t i = 0; i < count; ++i) {
    TSchedulerInfo entry;
    if (const auto result = entry.Read(r); result != TSchedulerInfo::TResult::Ok) return result;
    Entries.push_back(std::move(entry));
  }
  return TSchedulerInfo::TResult::Ok;
}

bool TScheduler::Write(TFieldWriter& w) {
  Version = kVersion;
  w.Int32(Version);
  w.UInt8(AutostartShortcut);
  w.UInt8(AutostartRunKey);
  w.String(TaskName);
  w.Int32(static_cast<std::int32_t>(Entries.size()));
  for (TSchedulerInfo& entry : Entries) entry.Write(w);
  return w.Ok();
}

// --- options ---------------------------------------------------------------

TBookStructOptions::TBookStructOptions()
    : CopyrightText(CopyrightNotice()),
      Caption(platform::LoadResString(kCaptionString)),
      OrderOptions(std::make_unique<TBestellArten>()) {}

TBookStructOptions& TBookStructOptions::operator=(const TBookStructOptions& o) {
  if (&o == this) return *this;
  RecordLength = o.RecordLength;
  Flags1 = o.Flags1;
  WriterStamp1 = o.WriterStamp1;
  WriterStamp2 = o.WriterStamp2;
  VersionMajor = o.VersionMajor;
  VersionMinor = o.VersionMinor;
  CopyrightText = o.CopyrightText;
  Caption = o.Caption;
  WindowPlacement = o.WindowPlacement;
  DefaultFileMode = o.DefaultFileMode;
  DataFolder = o.DataFolder;
  Background = o.Background;
  PageOrder = o.PageOrder;
  QuitKeys = o.QuitKeys;
  OutlineFile = o.OutlineFile;
  Flags2 = o.Flags2;
  ReservedBytes = o.ReservedBytes;
  if (!OrderOptions) OrderOptions = std::make_unique<TBestellArten>();
  OrderOptions->CopyFrom(o.OrderOptions.get());
  DisplayModeSwitch = o.DisplayModeSwitch;
  DisplayMode = o.DisplayMode;
  Scheduler = o.Scheduler;
  CreatedAt = o.CreatedAt;
  DateBlock1 = o.DateBlock1;
  DateBlock2 = o.DateBlock2;
  Password = o.Password;
  return *this;
}

float TBookStructOptions::VersionValue() const {
  return static_cast<float>(VersionMajor) + static_cast<float>(VersionMinor) * 0.1f;
}

bool TBookStructOptions::IsNewerThan(int major, int minor) const {
  return VersionValue() > static_cast<float>(major) + static_cast<float>(minor) * 0.1f;
}

bool TBookStructOptions::IsOlderThan(int major, int minor) const {
  return VersionValue() < static_cast<float>(major) + static_cast<float>(minor) * 0.1f;
}

TReadStatus TBookStructOptions::Read(TFile& file, bool interactive, std::int32_t sessionId) {
  TFieldReader reader(file);
  return Read(reader, interactive, sessionId);
}

TReadStatus TBookStructOptions::Read(TFieldReader& r, bool interactive, std::int32_t sessionId) {
  const std::int64_t start = r.Position();
  std::uint32_t length = 0;
  if (start < 0 || !r.UInt32(length)) return TReadStatus::Damaged;
  if (length < 4 || length - 4 > r.Remaining()) return TReadStatus::Damaged;
  const std::int64_t end = start + length;
  RecordLength = length;

  // Ends every path through the record at its stored end; parts after the
  // fields read so far are not read.
  auto finish = [&](TReadStatus status) {
    if (status == TReadStatus::Damaged) return status;
    if (!r.Ok() || r.Position() > end) return TReadStatus::Damaged;
    return r.SeekTo(end) ? status : TReadStatus::Damaged;
  };

  r.UInt32(Flags1);
  r.UInt8(WriterStamp1);
  r.Int16(WriterStamp2);
  r.UInt8(VersionMajor);
  r.UInt8(VersionMinor);
  ReadFixedText(r, kCopyrightSize, CopyrightText);
  ReadFixedText(r, kCaptionSize, Caption);
  if (VersionMajor <= 2 && VersionMinor < 5) {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    if (r.Int16(left) && r.Int16(top) && r.Int16(right) && r.Int16(bottom))
      WindowPlacement.Rect = TRect(left, top, right, bottom);
    r.Int16(WindowPlacement.Layer);
  } else {
    r.Int16(WindowPlacement.Layer);
    r.Rect(WindowPlacement.Rect);
  }
  r.Int16(DefaultFileMode);
  r.String(DataFolder);
  if (!r.Ok() || Background.Read(r) != TReadStatus::Ok) return TReadStatus::Damaged;

  if (!PageOrder.Read(r)) return TReadStatus::Damaged;

  r.Int32(QuitKeys);
  r.String(OutlineFile);
  if (r.Ok()) {
    // Before the book is open its own options give the rules.
    if (TOpenBook* book = OpenBook())
      book->ResolvePath(OutlineFile, -1, false);
    else
      ResolveProjectFilePath(nullptr, *this, OutlineFile, nullptr, nullptr);
  }
  r.UInt32(Flags2);
  r.Bytes(ReservedBytes.data(), ReservedBytes.size());
  if (!r.Ok()) return TReadStatus::Damaged;

  if (Flags1 & kOptReservedBlockStored) {
    std::uint16_t present = 0;
    r.UInt16(present);
    if (present != 0) {
      std::string dropped;
      std::uint32_t blockLength = 0;
      r.String(dropped);
      if (!r.UInt32(blockLength) || blockLength > r.Remaining()) return TReadStatus::Damaged;
      if (!r.SeekTo(r.Position() + blockLength)) return TReadStatus::Damaged;
    }
    if (!r.Ok()) return TReadStatus::Damaged;
  }

  if (Flags1 & kOptPasswordStored) {
    std::uint32_t blockLength = 0;
    if (!r.UInt32(blockLength) || blockLength > r.Remaining()) return TReadStatus::Damaged;
    if (blockLength != 0) {
      if (blockLength < kBlowfishMinBlob) return TReadStatus::Damaged;
      std::vector<std::uint8_t> block(blockLength);
      if (!r.Bytes(block.data(), block.size())) return TReadStatus::Damaged;

      std::string key(DefaultBookKey());
      bool sessionTried = false;
      while (!Unlocks(block, key) && interactive) {
        if (!sessionTried) {
          sessionTried = true;
          std::string stored;
          if (PassWordSessions.Lookup(sessionId, stored) >= 0) {
            Wipe(key);
            key = stored;
            Wipe(stored);
            continue;
          }
        }
        std::string entered;
        if (!AskPassword(entered)) {
          Wipe(key);
          return finish(TReadStatus::Refused);
        }
        Wipe(key);
        key = entered;
        Wipe(entered);
      }
      if (key == DefaultBookKey()) {
        Password.clear();
      } else {
        Password = key;
        PassWordSessions.Store(sessionId, key);
      }
      Wipe(key);
    }
  }

  if (Flags2 & kOpt2OrderOptionsStored) {
    if (!OrderOptions) OrderOptions = std::make_unique<TBestellArten>();
    if (!OrderOptions->Read(r)) return TReadStatus::Damaged;
  }
  if (Flags2 & kOpt2DisplayModeStored) {
    r.UInt8(DisplayModeSwitch);
    r.UInt32(DisplayMode.BitsPerPixel);
    r.UInt32(DisplayMode.Width);
    r.UInt32(DisplayMode.Height);
    r.UInt32(DisplayMode.RefreshRate);
    if (!r.Ok()) return TReadStatus::Damaged;
  }
  if (Flags2 & kOpt2SchedulerStored) {
    TOptionsBook self(*this);
    TOpenBook* previous = OpenBook() ? nullptr : SetOpenBook(&self);
    const TSchedulerInfo::TResult scheduler = Scheduler.Read(r);
    if (OpenBook() == &self) SetOpenBook(previous);
    switch (scheduler) {
      case TSchedulerInfo::TResult::Ok:
        break;
      case TSchedulerInfo::TResult::Unknown:
        // An action list that cannot be read: the rest of the record stays
        // unread and the reader goes on at its stored end.
        return r.SeekTo(end) ? TReadStatus::Ok : TReadStatus::Damaged;
      case TSchedulerInfo::TResult::Damaged:
        return TReadStatus::Damaged;
    }
  }
  if (Flags2 & kOpt2DatesStored) {
    if (!ReadTime(r, CreatedAt) || !ReadTime(r, DateBlock1) || !ReadTime(r, DateBlock2)) return TReadStatus::Damaged;
  }
  return finish(TReadStatus::Ok);
}

bool TBookStructOptions::Write(TFile& file) {
  TFieldWriter writer(file);
  return Write(writer);
}

bool TBookStructOptions::Write(TFieldWriter& w) {
  const std::int64_t start = w.Position();
  VersionMajor = kProgramVersionMajor;
  VersionMinor = kProgramVersionMinor;
  WriterStamp1 = kWriterStamp1;
  WriterStamp2 = kWriterStamp2;
  Flags1 = (Flags1 & ~kOptReserved1) | kOptReservedBlockStored | kOptPasswordStored;
  Flags2 |= kOpt2OrderOptionsStored | kOpt2DisplayModeStored | kOpt2SchedulerStored | kOpt2DatesStored;

  w.UInt32(RecordLength);
  w.UInt32(Flags1);
  w.UInt8(WriterStamp1);
  w.Int16(WriterStamp2);
  w.UInt8(VersionMajor);
  w.UInt8(VersionMinor);
  WriteFixedText(w, kCopyrightSize, CopyrightText);
  WriteFixedText(w, kCaptionSize, Caption);
  w.Int16(WindowPlacement.Layer);
  w.Rect(WindowPlacement.Rect);
  w.Int16(DefaultFileMode);
  w.String(DataFolder);
  Background.Write(w);
  PageOrder.Write(w);
  w.Int32(QuitKeys);
  w.String(OutlineFile);
  w.UInt32(Flags2);
  w.Bytes(ReservedBytes.data(), ReservedBytes.size());
  w.UInt16(0);  // reserved block: none

  std::string key = Password.empty() ? std::string(DefaultBookKey()) : Password;
  std::vector<std::uint8_t> block;
  const std::string_view check = PasswordCheckText();
  BlowfishEncryptBuffer(check.data(), static_cast<std::uint32_t>(check.size()), block, key.data(),
                        static_cast<std::int32_t>(key.size()));
  Wipe(key);
  w.UInt32(static_cast<std::uint32_t>(block.size()));
  w.Bytes(block.data(), block.size());
  if (Password == DefaultBookKey()) Password.clear();

  if (!OrderOptions) OrderOptions = std::make_unique<TBestellArten>();
  OrderOptions->Write(w);
  w.UInt8(DisplayModeSwitch);
  w.UInt32(DisplayMode.BitsPerPixel);
  w.UInt32(DisplayMode.Width);
  w.UInt32(DisplayMode.Height);
  w.UInt32(DisplayMode.RefreshRate);
  Scheduler.Write(w);
  if (CreatedAt.wDay == 0) GetLocalTime(&CreatedAt);
  WriteTime(w, CreatedAt);
  WriteTime(w, DateBlock1);
  WriteTime(w, DateBlock2);

  const std::int64_t end = w.Position();
  if (start < 0 || end < 0 || !w.Ok()) return false;
  RecordLength = end > start ? static_cast<std::uint32_t>(end - start) : 0;
  w.SeekTo(start);
  w.UInt32(RecordLength);
  w.SeekTo(end);
  return w.Ok();
}
