#pragma once
// The action interpreter: performs one action of the open book on a copy
// of its own, by the handler of the action's kind, and ends in the tail
// that queues a repeating action again and removes the action's queue
// entry. Every kind of the kind table (-333 and 0 to 102) has a handler;
// a kind whose work is not there yet has the not-yet handler, which does
// nothing and says so once.

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "book/action_records.h"

class TBookStruct;
class TActionInterpreter;

// One call of the interpreter. The kinds read and change only the copy,
// never the action they were given.
struct TActionCall {
  TActionCall(TBookStruct& book, const TActionStruct& action, std::int32_t key, TActionInterpreter& interpreter)
      : Book(book), Action(action), Key(key), Interpreter(interpreter) {}

  TBookStruct& Book;
  TActionStruct Action;
  std::int32_t Key;  // the queue entry's key; -1: not queued
  TActionInterpreter& Interpreter;
  // The two files once resolved, and a spare.
  std::string Path1;
  std::string Path2;
  std::string Spare;
  // Cleared by a kind that keeps its entry queued: the tail then neither
  // repeats the action nor removes the entry.
  bool FinishEntry = true;
};

// SkipTail: the kind has replaced what the tail would work on.
enum class TActionEnd { Tail, SkipTail };
using TActionHandler = TActionEnd (*)(TActionCall& call);

// The kinds that do nothing (7, 19, 20).
TActionEnd RunNoAction(TActionCall& call);
// The kinds whose work is not there yet.
TActionEnd RunNotYetBuilt(TActionCall& call);

// The handler of a kind; none for a value outside the kind table.
TActionHandler FindActionHandler(int kind);

class TActionInterpreter {
 public:
  // Takes one line without its line end.
  using TTrace = std::function<void(const std::string& line)>;

  // Without a trace the lines go to the standard error.
  explicit TActionInterpreter(TTrace trace = {});

  // Performs the action; key is its queue entry's, or -1.
  void Run(TBookStruct& book, const TActionStruct& action, std::int32_t key);
  // The first time for a kind: a trace line that it does nothing yet.
  void TraceNotYetBuilt(int kind);

 private:
  TTrace trace_;
  std::set<int> traced_;
};
