#include "tests/support/program_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

extern char** environ;

namespace testsupport {

QImage ProgramScreenshot(const std::filesystem::path& book, const std::filesystem::path& shot) {
  std::filesystem::remove(shot);
  const std::string command = "QT_QPA_PLATFORM=offscreen ZAV_SCREENSHOT='" + shot.string() + "' timeout 60 '" +
                              std::string(ZAV_TEST_BIN_DIR) + "/zavrun32' '" + book.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
}

std::vector<std::string> EnvironmentOnX(const std::string& display, const std::filesystem::path& folder,
                                        const std::vector<std::string>& extra) {
  const std::filesystem::path suppressions = folder / "lsan.supp";
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  std::string lsan = "LSAN_OPTIONS=suppressions=" + suppressions.string();
  if (const char* given = std::getenv("LSAN_OPTIONS"); given && *given) lsan += std::string(":") + given;
  std::vector<std::string> vars{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", lsan};
  vars.insert(vars.end(), extra.begin(), extra.end());
  auto replaced = [&](const std::string& entry) {
    for (const std::string& v : vars)
      if (entry.compare(0, v.find('=') + 1, v, 0, v.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) vars.emplace_back(*e);
  return vars;
}

}  // namespace testsupport
