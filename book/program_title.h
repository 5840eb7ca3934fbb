#pragma once
// The program title: the caption of every message box of the book
// machinery and the frame's title. The start-up replaces it by the runtime
// ini's TASKNAME.

#include <string>

extern std::string ProgramTitle;
