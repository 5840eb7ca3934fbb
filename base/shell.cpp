#include "base/shell.h"

#include "base/system_info.h"
#include "platform/last_error.h"

bool GetSystemErrorText(DWORD code, std::string& text) {
  if (code == 1000000) {
    text = IsGermanSystem() ? "Die Aktion wurde abgebrochen!" : "The action was cancelled!";
    return true;
  }
  text = platform::SystemErrorMessage(code);
  return !text.empty();
}
