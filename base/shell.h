#pragma once
// The program's contact points with the shell.
//
// So far only the error texts the file helpers report.

#include <string>

#include "platform/win_types.h"

// The system's text for an error code; 1000000 is an operation the user
// cancelled. False, with the text empty, when the code has no message.
bool GetSystemErrorText(DWORD code, std::string& text);
