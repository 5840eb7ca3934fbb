#include "tests/support/program_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

namespace testsupport {

QImage ProgramScreenshot(const std::filesystem::path& book, const std::filesystem::path& shot) {
  std::filesystem::remove(shot);
  const std::string command = "QT_QPA_PLATFORM=offscreen ZAV_SCREENSHOT='" + shot.string() + "' timeout 60 '" +
                              std::string(ZAV_TEST_BIN_DIR) + "/zavrun32' '" + book.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
}

}  // namespace testsupport
