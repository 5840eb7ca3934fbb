#include "base/system_info.h"

#include "platform/system_language.h"

bool IsGermanSystem() {
  switch (GetSystemDefaultLangID()) {
    case 1031:  // Germany
    case 2055:  // Switzerland
    case 3079:  // Austria
    case 4103:  // Luxembourg
    case 5127:  // Liechtenstein
      return true;
    default:
      return false;
  }
}
