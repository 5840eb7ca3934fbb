#pragma once

// The program title, the caption of every message box until a runtime ini names another.
inline constexpr const char* kProgramTitle = "ZAV V5.93";
