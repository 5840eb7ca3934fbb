#pragma once
// The calling thread's last-error code, as Win32 keeps it: routines that fail
// or are cancelled leave a code here for the caller's error-text lookup.

#include "platform/win_types.h"

DWORD GetLastError();
void SetLastError(DWORD code);
