#pragma once
// The built program presenting a book on Qt's offscreen platform until it
// has taken the picture of its window (ZAV_SCREENSHOT), as the tests that
// check what a book shows on screen run it.

#include <QImage>
#include <filesystem>
#include <string>

namespace testsupport {

// Runs bin/zavrun32 on the book (a Linux path), writing the picture to
// `shot`; the picture in RGB32, null when the program wrote none. The
// program must end by itself with exit code 0.
QImage ProgramScreenshot(const std::filesystem::path& book, const std::filesystem::path& shot);

}  // namespace testsupport
