#include <cstdio>
#include <cstring>

#include "book/application.h"
#include "book/program_title.h"

namespace {

void PrintUsage() {
  std::printf(
      "%s\n"
      "Aufruf: zavrun32 [Buch.zrt]\n"
      "        zavrun32 -loadexternal_file=<Container>?<Buch>?<Fenster>\n"
      "  --help     diese Hilfe\n"
      "  --version  Programmversion\n",
      ProgramTitle.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", ProgramTitle.c_str());
      return 0;
    }
  }
  return OwlMain(argc, argv);
}
