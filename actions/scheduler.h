#pragma once
// The book's scheduler at run time: on every periodic tick it posts the
// actions of each entry that is due (at the first tick when it runs at
// start, then at its times of the day and every n minutes, on the days it
// may), and on its first tick of the run it registers the program for the
// desktop's autostart when the book asks for it (a Run value of the
// registry, else a launcher in the autostart folder).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "book/book_options.h"

class CRegistry;
class TBookStruct;

// Local date and time of day.
struct TLocalTime {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

using TLocalClock = std::function<TLocalTime()>;
// The clock the scheduler reads (the system's unless set); returns the one
// before. An empty one is the system's.
TLocalClock SetSchedulerClock(TLocalClock clock);
// How the autostart reaches the registry (a new CRegistry unless set).
using TRegistryMaker = std::function<std::unique_ptr<CRegistry>()>;
TRegistryMaker SetSchedulerRegistryMaker(TRegistryMaker maker);

// The periodic check: posts the due entries' actions into the book's
// queue (CurrentBook when none is given).
void CheckSchedulerDue(TScheduler& scheduler, TBookStruct* book = nullptr);

// The parts of the check, for its users and tests.
void RebuildSchedulerDay(TScheduler& scheduler);
void BuildEntryTimes(TScheduler& scheduler, int entry);
bool MatchesDayList(const TScheduler& scheduler, const std::string& list);
int FindDayTime(const TScheduler& scheduler, std::int32_t time, int entry);
bool TakeDueTimes(TScheduler& scheduler, std::int32_t time, int entry);
// Once per run, at the first check.
void RegisterAutostart(const TScheduler& scheduler);

// A launcher of the target in the autostart folder (else on the desktop);
// negative when it cannot be made.
int CreateStartupShortcut(HWND owner, bool startupFolder, const std::string& target, const std::string& description,
                          const std::string& linkFileName);
