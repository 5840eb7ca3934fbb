// The installed program: `cmake --install` of this build into a folder of
// its own, then the program from there prints its version and presents the
// installed demo book as the built program does.
#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace {

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
  ::pclose(pipe);
  return out;
}

QImage Screenshot(const std::string& program, const std::string& book, const std::filesystem::path& shot) {
  EXPECT_EQ(RunShell("ZAV_SCREENSHOT='" + shot.string() + "' '" + program + "' '" + book + "' >/dev/null 2>&1"), 0);
  return QImage(QString::fromStdString(shot.string()));
}

TEST(Install, TheInstalledProgramRunsAsTheBuiltOne) {
  testsupport::TempDir dir;
  const std::filesystem::path prefix = dir.Path() / "prefix";
  ASSERT_EQ(RunShell("'" ZAV_CMAKE_COMMAND "' --install '" ZAV_BUILD_DIR "' --prefix '" + prefix.string() + "' >/dev/null"),
            0);
  const std::string program = (prefix / "bin/zavrun32").string();
  const std::filesystem::path book = prefix / "share/zavrun32/demo/demo.zrt";
  ASSERT_TRUE(std::filesystem::exists(program));
  ASSERT_TRUE(std::filesystem::exists(book));
  EXPECT_EQ(Output("'" + program + "' --version"), "ZAV V5.93\n");

  const QImage installed = Screenshot(program, book.string(), dir.Path() / "installed.png");
  const QImage built = Screenshot(std::string(ZAV_TEST_BIN_DIR) + "/zavrun32",
                                  std::string(ZAV_TEST_BIN_DIR) + "/demo/demo.zrt", dir.Path() / "built.png");
  ASSERT_FALSE(installed.isNull());
  ASSERT_FALSE(built.isNull());
  EXPECT_EQ(installed.size(), built.size());
  EXPECT_TRUE(installed == built);
}

}  // namespace
