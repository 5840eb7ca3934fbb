#pragma once
// The built program presenting a book on Qt's offscreen platform until it
// has taken the picture of its window (ZAV_SCREENSHOT), as the tests that
// check what a book shows on screen run it.

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Runs bin/zavrun32 on the book (a Linux path), writing the picture to
// `shot`; the picture in RGB32, null when the program wrote none. The
// program must end by itself with exit code 0.
QImage ProgramScreenshot(const std::filesystem::path& book, const std::filesystem::path& shot);

// The environment ("NAME=value" entries) for the program on the X server
// `display` instead of the offscreen platform: this process's environment
// with DISPLAY, QT_QPA_PLATFORM and LSAN_OPTIONS replaced and `extra` added.
// On X the D-Bus library keeps its session bus buffer to the end; a
// sanitizer build of the program is not to count it, so a suppression file
// is written into `folder`.
std::vector<std::string> EnvironmentOnX(const std::string& display, const std::filesystem::path& folder,
                                        const std::vector<std::string>& extra = {});

}  // namespace testsupport
