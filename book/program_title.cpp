#include "book/program_title.h"

std::string ProgramTitle = "ZAV V5.93";
