// The book's scheduler on a clock of the test's own: which entries run at
// which tick (at start, at their times, every n minutes, on their days,
// not at their excluded times), the day's rebuilding after midnight, and
// the autostart registration of the first tick with its failure messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "actions/scheduler.h"
#include "base/registry.h"
#include "base/shell.h"
#include "book/program_title.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "tests/actions/actions_fixture.h"

namespace {

// Drives CheckSchedulerDue by hand, one tick at a time. A test fills scheduler_.Entries, TickAt
// sets the clock and runs the check, and the target ids of the actions then waiting in
// PendingActionQueue tell which entries ran. Done and DayList live on from tick to tick, so the
// ticks of a test depend on their order, and loops over cases start each round with a new
// TScheduler. The autostart tests use the same ticks but look at the registry, the startup folder
// and the message boxes.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Seconds since midnight, the unit of the times in DayList: At(10, 0, 30) is 36000 + 0 + 30 =
// 36030.
std::int32_t At(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// An entry whose one action names it by its target id.
TSchedulerInfo SchedulerEntry(int id) {
  // The remaining fields keep their defaults, and the tests lean on them: such an entry is enabled
  // and runs at the first tick without any time. A test that wants only timed runs has to clear
  // RunWithoutTime.
  TSchedulerInfo e;
  TActionStruct a = actionstest::Action(7);
  a.TargetId = id;
  a.StartDelay = 100000;  // stays queued, to be counted
  e.Actions.Add(std::make_unique<TActionStruct>(a));
  return e;
}

class SchedulerTest : public actionstest::ActionsBook {
 protected:
  void SetUp() override {
    ActionsBook::SetUp();
    // The lambda holds this, so the clock must not outlive the fixture; TearDown puts the former
    // one back before the base class is torn down.
    previous_ = SetSchedulerClock([this] { return now_time_; });
    Today(2026, 12, 15);  // a Tuesday
  }
  void TearDown() override {
    SetSchedulerClock(previous_);
    ActionsBook::TearDown();
  }
  // Sets the date alone and leaves the time, so a test passes midnight by calling this between two
  // ticks.
  void Today(int y, int m, int d) {
    now_time_.Year = y;
    now_time_.Month = m;
    now_time_.Day = d;
  }
  void Clock(int h, int m, int s) {
    now_time_.Hour = h;
    now_time_.Minute = m;
    now_time_.Second = s;
  }
  // The ids of the entries that ran at a tick at the time.
  std::vector<int> TickAt(int h, int m, int s) {
    Clock(h, m, s);
    CheckSchedulerDue(scheduler_, book_);
    std::vector<int> ran;
    for (const auto& e : PendingActionQueue->Entries())
      if (e->Action) ran.push_back(e->Action->TargetId);
    // The delayed actions would otherwise still be waiting at the next tick and be counted a
    // second time.
    PendingActionQueue->Flush();
    return ran;
  }
  // The number is compared with the Entry field of the list's items, not with a target id. Ticks
  // take passed times out of DayList, so the result holds those still to come and shrinks during a
  // test.
  std::vector<std::int32_t> TimesOf(int entry) const {
    std::vector<std::int32_t> times;
    for (const auto& e : scheduler_.DayList)
      if (e.Entry == entry) times.push_back(e.Time);
    return times;
  }

  TScheduler scheduler_;
  // Read through the lambda whenever the scheduler asks for the time, so a change here counts from
  // the next check on.
  TLocalTime now_time_;

 private:
  TLocalClock previous_;
};

using Ran = std::vector<int>;

TEST_F(SchedulerTest, AnAtStartEntryRunsOnceAtTheFirstTick) {
  scheduler_.Entries.push_back(SchedulerEntry(0));
  TSchedulerInfo off = SchedulerEntry(1);
  off.Enabled = 0;
  scheduler_.Entries.push_back(std::move(off));
  // Neither entry has a time; the enabled one runs because RunWithoutTime is on by default. Its
  // Done mark is set by the run, while the disabled entry stays unmarked.
  EXPECT_EQ(TickAt(10, 0, 0), Ran{0});
  EXPECT_EQ(TickAt(10, 0, 1), Ran{});
  EXPECT_EQ(TickAt(18, 30, 0), Ran{});
  EXPECT_EQ(scheduler_.Entries[0].Done, 1);
  EXPECT_EQ(scheduler_.Entries[1].Done, 0);
}

TEST_F(SchedulerTest, TimesThatHavePassedRunAtTheFirstTickAndLaterOnesWhenTheyCome) {
  for (std::uint8_t once : {0, 1}) {
    SCOPED_TRACE(once ? "once" : "every time");
    scheduler_ = TScheduler();
    TSchedulerInfo e = SchedulerEntry(0);
    e.RunWithoutTime = 0;
    // The only difference between the two rounds: with it set, the run for 08:00 is the entry's
    // one run of the day and noon passes without it.
    e.OncePerDay = once;
    e.UseTimes = 1;
    // The line break and the blanks around 12:00:00 do no harm, as the run at noon in the second
    // case shows.
    e.Times = "08:00:00,\r\n 12:00:00 , 7:30, x:1:2";  // two items of three parts
    scheduler_.Entries.push_back(std::move(e));
    // A second entry keeps its own times.
    TSchedulerInfo other = SchedulerEntry(1);
    other.RunWithoutTime = 0;
    other.UseTimes = 1;
    other.Times = "12:00:00";
    scheduler_.Entries.push_back(std::move(other));
    EXPECT_EQ(TickAt(10, 0, 0), Ran{0});  // 08:00, once
    EXPECT_EQ(TickAt(11, 59, 59), Ran{});
    // The other entry runs at noon in both rounds, so the limit holds back only the entry that has
    // it. The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(TickAt(12, 0, 0), once ? Ran{1} : (Ran{0, 1}));
    EXPECT_EQ(TickAt(12, 0, 1), Ran{});
  }
}

TEST_F(SchedulerTest, APeriodicEntryRunsEveryPeriodFromOneStepAfterBuilding) {
  TSchedulerInfo e = SchedulerEntry(0);
  e.RunWithoutTime = 0;
  e.UseInterval = 1;
  // Half a minute gives steps of 30 seconds. They count from the tick that builds the day, so
  // 10:00:00 itself is not a time, and the last one is 23:59:30 because the next step would be
  // 24:00:00.
  e.IntervalMinutes = 0.5;
  scheduler_.Entries.push_back(std::move(e));
  EXPECT_EQ(TickAt(10, 0, 0), Ran{});
  const auto times = TimesOf(0);
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.front(), At(10, 0, 30));
  EXPECT_EQ(times.back(), At(23, 59, 30));
  // (86370 - 36030) / 30 + 1 = 1679 times, the 1 counting the first of them; a gap or a doubled
  // time would change the number.
  EXPECT_EQ(times.size(), static_cast<std::size_t>((At(23, 59, 30) - At(10, 0, 30)) / 30 + 1));
  EXPECT_EQ(TickAt(10, 0, 29), Ran{});
  EXPECT_EQ(TickAt(10, 0, 30), Ran{0});
  EXPECT_EQ(TickAt(10, 0, 45), Ran{});
  EXPECT_EQ(TickAt(10, 1, 0), Ran{0});
  // A late tick takes every passed time in one run.
  EXPECT_EQ(TickAt(10, 5, 0), Ran{0});
  // The eight times from 10:01:30 to 10:05:00 went into that single run, which leaves 10:05:30 as
  // the next.
  EXPECT_EQ(TimesOf(0).front(), At(10, 5, 30));
}

TEST_F(SchedulerTest, ExcludedRangesAndTimesAreTakenOutBothEndsIncluded) {
  TSchedulerInfo e = SchedulerEntry(0);
  e.UseInterval = 1;
  e.IntervalMinutes = 0.5;
  e.UseTimes = 1;
  e.Times = "12:00:00,13:00:00,13:00:01,14:10:10";
  e.UseExclusions = 1;
  // A range with both ends, a single time, and a range whose start lacks its seconds.
  e.Exclusions = "12:00:00-13:00:00, 14:10:10, 15:00-16:00:00";
  scheduler_.Entries.push_back(std::move(e));
  Clock(10, 0, 0);
  // Builds the day's list without checking for due entries, so it can be read before a tick takes
  // times out of it.
  RebuildSchedulerDay(scheduler_);
  const auto times = TimesOf(0);
  for (std::int32_t t : times) {
    EXPECT_FALSE(t >= At(12, 0, 0) && t <= At(13, 0, 0)) << t;
    EXPECT_NE(t, At(14, 10, 10));
  }
  // The nearest times on either side of the range must survive: 11:59:30 and 13:00:30 come from
  // the half-minute steps, 13:00:01 from the list of times. 12:00:00 and 13:00:00 fall out
  // although the list names them.
  EXPECT_NE(std::find(times.begin(), times.end(), At(11, 59, 30)), times.end());
  EXPECT_NE(std::find(times.begin(), times.end(), At(13, 0, 1)), times.end());
  EXPECT_NE(std::find(times.begin(), times.end(), At(13, 0, 30)), times.end());
  // The malformed range excludes nothing.
  EXPECT_NE(std::find(times.begin(), times.end(), At(15, 30, 0)), times.end());
  // Times from both sources have to be merged in order: 13:00:01 belongs before 13:00:30. Equal
  // times would pass this check.
  EXPECT_TRUE(std::is_sorted(scheduler_.DayList.begin(), scheduler_.DayList.end(),
                             [](const auto& a, const auto& b) { return a.Time < b.Time; }));
}

// Days are given as two-letter German names or as dates. The row with colons shows that a date
// needs its dots: 15:12:2026 does not match 15 December, and the entry gets no times that day.
TEST_F(SchedulerTest, DayListsDecideWhetherAnEntryHasTimesToday) {
  const struct {
    const char* name;
    int day;  // of December 2026: 14 Monday, 15 Tuesday, 16 Wednesday
    bool onlyOn;
    const char* only;
    bool skipOn;
    const char* skip;
    bool timed;
  } cases[] = {
      {"mo,mi on a Tuesday", 15, true, "mo,mi", false, "", false},
      {"mo,mi on a Wednesday, any case and blanks", 16, true, " Mo , MI ", false, "", true},
      {"the date itself", 15, true, "1.1.2026, 15.12.2026", false, "", true},
      {"a date with colons", 15, true, "15:12:2026", false, "", false},
      {"not on Tuesdays", 15, false, "", true, "di", false},
      {"not on Mondays, on a Tuesday", 15, false, "", true, "mo", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The Done mark and the day built for the previous case would otherwise carry over into this
    // one.
    scheduler_ = TScheduler();
    Today(2026, 12, c.day);
    TSchedulerInfo e = SchedulerEntry(0);
    e.UseTimes = 1;
    e.Times = "11:00:00";
    e.UseOnlyDays = c.onlyOn;
    e.OnlyDays = c.only;
    e.UseSkipDays = c.skipOn;
    e.SkipDays = c.skip;
    scheduler_.Entries.push_back(std::move(e));
    // The at-start run happens on any day.
    EXPECT_EQ(TickAt(10, 0, 0), Ran{0});
    // The run at 10:00 does not use up the time at 11:00: on a fitting day the entry runs a second
    // time.
    EXPECT_EQ(TickAt(11, 0, 0), c.timed ? Ran{0} : Ran{});
  }
}

TEST_F(SchedulerTest, TheFirstTickAfterMidnightBuildsTheNewDay) {
  TSchedulerInfo e = SchedulerEntry(0);
  e.RunWithoutTime = 0;
  e.UseTimes = 1;
  e.Times = "23:00:00, 06:00:00";
  scheduler_.Entries.push_back(std::move(e));
  // 06:00 has passed and runs now, 23:00 stays in the list.
  EXPECT_EQ(TickAt(7, 0, 0), Ran{0});
  EXPECT_EQ(TickAt(22, 0, 0), Ran{});
  Today(2026, 12, 16);
  // 23:00 of the day before is gone; today's 06:00 has passed.
  EXPECT_EQ(TickAt(6, 30, 0), Ran{0});
  // The date as one number: 2026 * 10000 + 12 * 100 + 16.
  EXPECT_EQ(scheduler_.Day, 20261216);
  // The tick has used up 06:00, so only the new day's 23:00 is left.
  EXPECT_EQ(TimesOf(0), std::vector<std::int32_t>{At(23, 0, 0)});
}

// --- autostart ---

std::string ProgramPath() {
  char module[260] = {};
  // A null module means the running executable, here the test program, so that is the path the
  // scheduler registers in these tests.
  GetModuleFileName(nullptr, module, sizeof module);
  return module;
}

// The result stays empty when connecting or opening the key fails, so an empty string does not
// tell a missing value from an unreadable key.
std::string RunValue(const std::string& name) {
  CRegistry registry;
  std::string value;
  if (registry.Connect(HKEY_CURRENT_USER) && registry.OpenKey(kRunKey, KEY_READ)) registry.GetStringValue(name.c_str(), value);
  return value;
}

void DeleteRunValue(const std::string& name) {
  CRegistry registry;
  if (registry.Connect(HKEY_CURRENT_USER) && registry.OpenKey(kRunKey, KEY_SET_VALUE)) registry.DeleteValue(name.c_str());
}

// Fails at one of its three steps.
class TFailingRegistry : public CRegistry {
 public:
  // Step 0 is connecting, 1 reaching the key, 2 writing the value. The steps before the failing
  // one go through to the real registry.
  explicit TFailingRegistry(int step) : step_(step) {}
  bool Connect(HKEY root, const char* computer) override { return step_ != 0 && CRegistry::Connect(root, computer); }
  bool OpenKey(const char* key, REGSAM access) override { return step_ != 1 && CRegistry::OpenKey(key, access); }
  bool CreateKey(const char* key, const char* keyClass, DWORD options, REGSAM access,
                 const SECURITY_ATTRIBUTES* security, DWORD* disposition) override {
    // Fails together with OpenKey, so step 1 fails whether the key is opened or created.
    return step_ != 1 && CRegistry::CreateKey(key, keyClass, options, access, security, disposition);
  }
  bool SetStringValue(const char* name, const std::string& value) override {
    return step_ != 2 && CRegistry::SetStringValue(name, value);
  }

 private:
  int step_;
};

std::filesystem::path StartupLink(const std::string& name) {
  std::string folder;
  // An ASSERT would not compile here, since it returns without a value and this function returns a
  // path.
  EXPECT_TRUE(GetSpecialFolderPath(folder, CSIDL_STARTUP));
  return platform::ShellLinkFile(folder + "\\" + name + ".lnk");
}

TEST_F(SchedulerTest, TheRunValueIsRegisteredOnceAtTheFirstTick) {
  scheduler_.AutostartRunKey = 1;
  scheduler_.AutostartShortcut = 1;
  scheduler_.TaskName = "ZavDemoStart";
  // A value left by an earlier run would satisfy the check below without any registration.
  DeleteRunValue(scheduler_.TaskName);
  TickAt(9, 0, 0);
  // The quotes keep a path with blanks together as one program name.
  EXPECT_EQ(RunValue(scheduler_.TaskName), "\"" + ProgramPath() + "\"");
  // The shortcut is not made beside it.
  EXPECT_FALSE(std::filesystem::exists(StartupLink(scheduler_.TaskName)));
  // Taken away so that a second registration would show: the value has to stay missing after the
  // next tick.
  DeleteRunValue(scheduler_.TaskName);
  TickAt(9, 0, 1);
  EXPECT_EQ(RunValue(scheduler_.TaskName), "");
  EXPECT_TRUE(answers_.Boxes.Shown().empty());
}

TEST_F(SchedulerTest, EachRegistryFailureIsReportedOnceAndMakesNoShortcut) {
  // In the order of the failing steps. The umlauts are single Windows-1252 bytes, and the literal
  // is broken after \xD6 because the f's that follow are hex digits and would be read into the
  // escape.
  const char* texts[] = {"Fehler beim Verbinden mit Registrierdatenbank!",
                         "Fehler beim \xD6" "ffnen des Schl\xFC" "ssels!", "Fehler beim Erzeugen des Eintrags!"};
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    const TRegistryMaker before =
        SetSchedulerRegistryMaker([step] { return std::make_unique<TFailingRegistry>(step); });
    // A new scheduler has not tried its autostart yet; the old one would stay silent after its
    // first attempt.
    scheduler_ = TScheduler();
    scheduler_.AutostartRunKey = 1;
    scheduler_.AutostartShortcut = 1;
    scheduler_.TaskName = "ZavFehler";
    scheduler_.Entries.push_back(SchedulerEntry(0));
    answers_.Boxes.Clear();
    // The check goes on after the message.
    EXPECT_EQ(TickAt(9, 0, 0), Ran{0});
    TickAt(9, 0, 1);
    // Put back before the ASSERT, which may leave the test and would let the failing registry
    // loose on later ones.
    SetSchedulerRegistryMaker(before);
    ASSERT_EQ(answers_.Boxes.Shown().size(), 1u);
    const auto& box = answers_.Boxes.Shown()[0];
    EXPECT_EQ(box.text, texts[step]);
    EXPECT_EQ(box.caption, ProgramTitle);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.Icon(), static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_FALSE(std::filesystem::exists(StartupLink(scheduler_.TaskName)));
  }
}

TEST_F(SchedulerTest, WithoutTheRunValueAStartupLauncherIsMade) {
  scheduler_.AutostartShortcut = 1;
  scheduler_.TaskName = "ZavLauncher";
  const auto link = StartupLink(scheduler_.TaskName);
  // Does nothing when the file is missing, and otherwise makes sure that the one found below is
  // new.
  std::filesystem::remove(link);
  TickAt(9, 0, 0);
  ASSERT_TRUE(std::filesystem::exists(link));
  const std::string entry = testsupport::ReadFileBytes(link);
  EXPECT_NE(entry.find("Comment=ZavLauncher"), std::string::npos) << entry;
  // The launcher carries the Linux form of the path, unlike the Run value, which holds the Windows
  // form.
  EXPECT_NE(entry.find(platform::ToLinuxPath(ProgramPath())), std::string::npos) << entry;
  // Removed so that a launcher made again at the second tick would be noticed.
  std::filesystem::remove(link);
  TickAt(9, 0, 1);
  EXPECT_FALSE(std::filesystem::exists(link));
}

}  // namespace
