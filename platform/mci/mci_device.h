#pragma once
// The devices behind our media command strings (inside platform/mci).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mci/mci.h"

namespace platform::mci {

// One word of a command with where it starts in the command.
struct TWord {
  std::string Text;  // lower case
  std::string Raw;
  std::size_t Begin = 0;
  std::size_t End = 0;
};

// A command split into words, with the flags every command may carry.
struct TCommand {
  std::vector<TWord> Words;  // after the device name, without wait and notify
  bool Notify = false;
  HWND Callback = nullptr;
  // Whether the words from `at` on begin with the given ones.
  bool Is(std::size_t at, std::initializer_list<std::string_view> words) const;
  const std::string& Word(std::size_t at) const;
};

class TDevice {
 public:
  virtual ~TDevice();
  // Runs a command other than open and close; the reply is written.
  virtual MCIERROR Run(const TCommand& command, std::string& reply) = 0;

  // Posts the pending notification with the flag (none pending: nothing).
  void Notify(WPARAM flag);
  // A new notification replaces a pending one, which is superseded.
  void ExpectNotify(HWND window);
  bool NotifyPending() const { return notifyWindow_ != nullptr; }
  void DropNotify() { notifyWindow_ = nullptr; }

  std::string Alias;
  UINT Id = 0;
  std::string TimeFormat = "milliseconds";

 protected:
  // The answer to "set ... time format <f>" for the formats the device knows.
  MCIERROR SetTimeFormat(const std::string& format, std::initializer_list<std::string_view> known);

 private:
  HWND notifyWindow_ = nullptr;
};

// Parses a decimal number; false when the text is not one.
bool ParseNumber(const std::string& text, long long& value);

}  // namespace platform::mci
