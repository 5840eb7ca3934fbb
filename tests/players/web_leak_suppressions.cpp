// The web engine keeps its one-time set-up (its context, threads, fonts
// and GL state) until the process ends; the leak checker of the sanitizer
// build is told to pass over it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore\n"
         "leak:libQt6WebEngineWidgets\n"
         "leak:libQt6Quick\n"
         "leak:libQt6Qml\n"
         "leak:libQt6Gui\n"
         "leak:libQt6Core\n"
         "leak:libQt6Widgets\n"
         "leak:libfontconfig\n"
         "leak:libglib-2.0\n"
         "leak:libnss3\n"
         "leak:libdbus-1\n"
         "leak:libqoffscreen\n"
         "leak:libEGL\n"
         "leak:libGLX\n";
}

// The web engine frees some of its objects through a base class of another
// size; not ours to fix.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}

#include <typeinfo>

#include "platform/window/printer.h"

// The web plug-in prints through the program's printer; the program has
// it, and so must this test program, which hands the plug-in its window
// layer the same way.
__attribute__((used)) const std::type_info* const webKeepsPrinter = &typeid(TPrintout);
__attribute__((used)) bool (TPrinter::*const webKeepsPrint)(TWindow*, TPrintout&, bool) = &TPrinter::Print;
