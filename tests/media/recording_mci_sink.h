#pragma once
// Takes every media command in place of our interpreter and records it:
// each answers success (or the error given for commands beginning with a
// text) with the reply given for the longest matching beginning.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mci/mci.h"

namespace mcitest {

class RecordingSink {
 public:
  RecordingSink() {
    previous_ = platform::SetMciSink([this](const std::string& command, std::string& reply, HWND) {
      commands.push_back(command);
      for (const auto& [start, error] : errors)
        if (command.rfind(start, 0) == 0) return std::optional<MCIERROR>(error);
      std::size_t best = 0;
      for (const auto& [start, answer] : replies)
        if (command.rfind(start, 0) == 0 && start.size() >= best) {
          best = start.size();
          reply = answer;
        }
      return std::optional<MCIERROR>(0);
    });
  }
  ~RecordingSink() { platform::SetMciSink(previous_); }
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;

  // The commands since the last call.
  std::vector<std::string> Take() { return std::exchange(commands, {}); }

  std::vector<std::string> commands;
  std::map<std::string, std::string> replies{{"open", "7"}, {"status", "milliseconds"}};
  std::map<std::string, MCIERROR> errors;

 private:
  platform::TMciSink previous_;
};

}  // namespace mcitest
