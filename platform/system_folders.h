#pragma once
// The Windows and system folders the system's code asks for. They live on
// drive C: and are made when first asked for, as a Windows machine has them.

#include <string>

namespace platform {

std::string WindowsFolder();  // "C:\WINDOWS", no trailing backslash
std::string SystemFolder();   // "C:\WINDOWS\SYSTEM32"

}  // namespace platform
