/*
 * Turns each entry's times, interval and exclusions into one sorted list for the current day and
 * posts an entry's actions once a time on it has passed. CheckSchedulerDue drives this: its first
 * call registers the autostart, and that call and the first one on a new date rebuild the list.
 * Each call then takes the passed times out of the list, so a time fires once. The list, the day
 * and the done marks live in the TScheduler the caller passes; the clock and the registry maker
 * are shared by the whole program.
 */
#include "actions/scheduler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

#include "base/registry.h"
#include "base/shell.h"
#include "book/action_queue.h"
#include "book/book_struct.h"
#include "book/program_title.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text_codec.h"

namespace {

// 86399, the last second of a day. Interval times stay below it, and it also caps the interval
// step.
constexpr std::int32_t kLastTimeOfDay = 23 * 3600 + 59 * 60 + 59;
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr REGSAM kRunKeyAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
constexpr const char* kConnectFailed = "Fehler beim Verbinden mit Registrierdatenbank!";
// The literal is split after \xD6 because a hex escape swallows the hex digits that follow it, and
// the f of the next word is one.
constexpr const char* kOpenFailed = "Fehler beim \xD6" "ffnen des Schl\xFC" "ssels!";
constexpr const char* kSetFailed = "Fehler beim Erzeugen des Eintrags!";
// The order counts: index plus one is the number Weekday returns, 1 for "mo" to 7 for "so".
constexpr const char* kWeekdays[] = {"mo", "di", "mi", "do", "fr", "sa", "so"};

TLocalClock Clock;
TRegistryMaker RegistryMaker;

TLocalTime Now() {
  if (Clock) return Clock();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Packs a date into one number, 5 March 2024 into 20240305. Weekday and MatchesDayList rely on
// this form.
std::int32_t DayNumber(const TLocalTime& t) { return t.Year * 10000 + t.Month * 100 + t.Day; }
// Seconds since midnight, 01:02:03 giving 3723; the times in DayList use the same unit.
std::int32_t TimeOfDay(const TLocalTime& t) { return t.Hour * 3600 + t.Minute * 60 + t.Second; }

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The items of a list text, line ends removed first.
std::vector<std::string> Items(std::string text, char separator) {
  // Lets a list be broken over several lines: "mo,\r\ndi" reads as "mo,di".
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(separator, start);
    // Empty items are kept, so "1..2" yields three parts and an empty text one empty item. Triple
    // counts on that to reject missing numbers.
    items.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return items;
}

// Takes plain digits with blanks around them, so " 08 " gives 8 and "-8" gives nothing. Nine
// digits at most keep std::stoi within int.
std::optional<int> Number(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(t);
}

// Three numbers joined by the separator.
std::optional<std::array<int, 3>> Triple(const std::string& item, char separator) {
  const auto parts = Items(item, separator);
  if (parts.size() != 3) return std::nullopt;
  std::array<int, 3> values{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto n = Number(parts[i]);
    if (!n) return std::nullopt;
    values[i] = *n;
  }
  return values;
}

// All three parts are needed: "8:30:00" gives 30600, while "8:30" gives nothing and its item is
// passed over.
std::optional<std::int32_t> TimeItem(const std::string& item) {
  const auto t = Triple(item, ':');
  if (!t) return std::nullopt;
  return (*t)[0] * 3600 + (*t)[1] * 60 + (*t)[2];
}

// 1 Monday to 7 Sunday.
int Weekday(std::int32_t day) {
  using namespace std::chrono;
  // Unpacks DayNumber's form: 20240305 becomes 2024, 3 and 5, a Tuesday, and so 2.
  const year_month_day date{year{day / 10000}, month{static_cast<unsigned>(day / 100 % 100)},
                            std::chrono::day{static_cast<unsigned>(day % 100)}};
  return static_cast<int>(weekday{sys_days{date}}.iso_encoding());
}

// Keeps DayList sorted by time; upper_bound puts an entry behind those that already have the same
// time.
void Insert(TScheduler& scheduler, std::int32_t time, int entry) {
  auto& list = scheduler.DayList;
  const auto at = std::upper_bound(list.begin(), list.end(), time,
                                   [](std::int32_t t, const TScheduler::TDailyEntry& e) { return t < e.Time; });
  list.insert(at, {time, entry});
}

// One entry holds a given time once, even if its fixed times and its interval both yield it.
// Different entries may share a time.
void InsertNew(TScheduler& scheduler, std::int32_t time, int entry) {
  if (FindDayTime(scheduler, time, entry) == -1) Insert(scheduler, time, entry);
}

// The entry is marked done even when there is no book to post to, so its run without a time is not
// tried again.
void RunEntry(TScheduler& scheduler, int entry, TBookStruct* book) {
  TSchedulerInfo& info = scheduler.Entries[static_cast<std::size_t>(entry)];
  info.Done = 1;
  if (book) PostEventActions(book, info.Actions, TActionStruct::kSentByBook, nullptr, false);
}

void Report(const char* text) { MessageBox(nullptr, text, ProgramTitle, MB_ICONINFORMATION); }

}  // namespace

TLocalClock SetSchedulerClock(TLocalClock clock) {
  TLocalClock before = std::move(Clock);
  Clock = std::move(clock);
  return before;
}

TRegistryMaker SetSchedulerRegistryMaker(TRegistryMaker maker) {
  TRegistryMaker before = std::move(RegistryMaker);
  RegistryMaker = std::move(maker);
  return before;
}

int FindDayTime(const TScheduler& scheduler, std::int32_t time, int entry) {
  const auto& list = scheduler.DayList;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Time == time && list[i].Entry == entry) return static_cast<int>(i);
  return -1;
}

// Removes every passed time of the entry at once. With 28800 and 30600 listed and a check at
// 31000, both go and the result is a single true, so missed times lead to one run.
bool TakeDueTimes(TScheduler& scheduler, std::int32_t time, int entry) {
  const auto before = scheduler.DayList.size();
  std::erase_if(scheduler.DayList, [&](const auto& e) { return e.Entry == entry && e.Time <= time; });
  return scheduler.DayList.size() != before;
}

// An item matches as a weekday in either case or as day.month.year: "24.12.2024" is compared as
// 20241224. Other items are ignored and an empty list matches no day. Day must be set before the
// call.
bool MatchesDayList(const TScheduler& scheduler, const std::string& list) {
  const int weekday = Weekday(scheduler.Day);
  for (const std::string& raw : Items(list, ',')) {
    const std::string item = platform::Cp1252Lower(Trimmed(raw));
    for (int i = 0; i < 7; ++i)
      if (item == kWeekdays[i] && weekday == i + 1) return true;
    if (const auto date = Triple(item, '.'); date && (*date)[2] * 10000 + (*date)[1] * 100 + (*date)[0] == scheduler.Day)
      return true;
  }
  return false;
}

// Adds to DayList without clearing it, so the caller empties it first. The exclusions come last
// because they must also strike out times the interval has just added.
void BuildEntryTimes(TScheduler& scheduler, int entry) {
  const TSchedulerInfo& info = scheduler.Entries[static_cast<std::size_t>(entry)];
  if (!info.Enabled) return;
  if (info.UseOnlyDays && !MatchesDayList(scheduler, info.OnlyDays)) return;
  if (info.UseSkipDays && MatchesDayList(scheduler, info.SkipDays)) return;
  if (info.UseTimes)
    for (const std::string& item : Items(info.Times, ','))
      if (const auto time = TimeItem(item)) InsertNew(scheduler, *time, entry);
  if (info.UseInterval && info.IntervalMinutes > 0) {
    // Whole seconds; a period under a second adds nothing.
    const double seconds = info.IntervalMinutes * 60;
    // The cap is applied before the cast, as a double too large for the integer type must not be
    // converted. 90 minutes give a step of 5400.
    const std::int64_t step = seconds < kLastTimeOfDay ? static_cast<std::int64_t>(seconds) : kLastTimeOfDay;
    // A zero step would loop forever. Times count from the moment of building: at 08:00:00 a step
    // of 5400 gives 09:30:00, then 11:00:00.
    if (step > 0)
      for (std::int64_t t = TimeOfDay(Now()) + step; t < kLastTimeOfDay; t += step)
        InsertNew(scheduler, static_cast<std::int32_t>(t), entry);
  }
  if (info.UseExclusions)
    for (const std::string& item : Items(info.Exclusions, ',')) {
      // A range removes both its ends too: "12:00:00-13:00:00" strikes this entry's times from
      // 43200 to 46800. If either end can't be read, the whole item is ignored.
      if (const auto dash = item.find('-'); dash != std::string::npos) {
        const auto from = TimeItem(item.substr(0, dash));
        const auto to = TimeItem(item.substr(dash + 1));
        if (from && to)
          std::erase_if(scheduler.DayList,
                        [&](const auto& e) { return e.Entry == entry && e.Time >= *from && e.Time <= *to; });
      } else if (const auto time = TimeItem(item)) {
        if (const int at = FindDayTime(scheduler, *time, entry); at != -1)
          scheduler.DayList.erase(scheduler.DayList.begin() + at);
      }
    }
}

void RebuildSchedulerDay(TScheduler& scheduler) {
  // Day has to be set before the entries are built, because MatchesDayList compares against it.
  scheduler.Day = DayNumber(Now());
  scheduler.DayList.clear();
  for (std::size_t i = 0; i < scheduler.Entries.size(); ++i) BuildEntryTimes(scheduler, static_cast<int>(i));
  scheduler.CheckedOnce = 1;
}

void RegisterAutostart(const TScheduler& scheduler) {
  char module[260] = {};
  GetModuleFileName(nullptr, module, sizeof module);
  const std::string program = Trimmed(module);
  // The Run value is a command line, so a path with blanks needs the quotes.
  const std::string quoted = "\"" + program + "\"";
  // The Run key goes before the shortcut when both are asked for. The first step that fails is
  // reported and ends the chain.
  if (scheduler.AutostartRunKey) {
    std::unique_ptr<CRegistry> registry = RegistryMaker ? RegistryMaker() : std::make_unique<CRegistry>();
    if (!registry->Connect(HKEY_CURRENT_USER))
      Report(kConnectFailed);
    // A fresh registry store has no Run key yet: it is made then.
    else if (!registry->OpenKey(kRunKey, kRunKeyAccess) &&
             !registry->CreateKey(kRunKey, nullptr, REG_OPTION_NON_VOLATILE, kRunKeyAccess))
      Report(kOpenFailed);
    else if (!registry->SetStringValue(scheduler.TaskName.c_str(), quoted))
      Report(kSetFailed);
  } else if (scheduler.AutostartShortcut) {
    // The launcher quotes the program itself.
    CreateStartupShortcut(nullptr, true, program, scheduler.TaskName, scheduler.TaskName + ".lnk");
  }
}

int CreateStartupShortcut(HWND, bool startupFolder, const std::string& target, const std::string& description,
                          const std::string& linkFileName) {
  std::string folder;
  if (!GetSpecialFolderPath(folder, startupFolder ? CSIDL_STARTUP : CSIDL_DESKTOP)) return -1;
  const auto slash = target.find_last_of('\\');
  // Keeps the trailing backslash: "C:\Book\book.exe" gives "C:\Book\". A target without a folder
  // gives an empty working folder.
  const std::string workingFolder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string link = folder + linkFileName;
  // A Windows path has room for 260 characters with its terminator, so 259 is the longest
  // accepted.
  if (link.size() >= 260) return -1;
  return platform::WriteShellLink(link, target, workingFolder, description) ? 0 : -1;
}

void CheckSchedulerDue(TScheduler& scheduler, TBookStruct* book) {
  if (!book) book = CurrentBook;
  // Read before RebuildSchedulerDay sets CheckedOnce, which would hide that this is the first
  // check.
  const bool first = !scheduler.CheckedOnce;
  // Tried once a run, whatever came of it.
  if (first) RegisterAutostart(scheduler);
  if (first || scheduler.Day != DayNumber(Now())) RebuildSchedulerDay(scheduler);
  for (std::size_t i = 0; i < scheduler.Entries.size(); ++i) {
    const TSchedulerInfo& info = scheduler.Entries[i];
    if (!info.Enabled) continue;
    if (info.Done && info.OncePerDay) continue;
    const int entry = static_cast<int>(i);
    // TakeDueTimes is called first whatever the flags say, so an entry that runs at the start also
    // uses up its passed times in that check and is not posted again for them.
    if (!TakeDueTimes(scheduler, TimeOfDay(Now()), entry) && (info.Done || !info.RunWithoutTime)) continue;
    RunEntry(scheduler, entry, book);
  }
}
