// The built program as a child process: the options that print and end
// before anything else, and a quiet end with exit code 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace {

const std::string kProgram = std::string(ZAV_TEST_BIN_DIR) + "/zavrun32";

struct Ran {
  int exitCode = -1;
  std::string out;
};

Ran RunProgram(const std::string& arguments) {
  Ran ran;
  FILE* pipe = ::popen(("'" + kProgram + "' " + arguments + " 2>/dev/null").c_str(), "r");
  if (!pipe) return ran;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) ran.out += buffer.data();
  const int status = ::pclose(pipe);
  ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

TEST(Program, PrintsItsVersionAndHelpAndEnds) {
  Ran ran = RunProgram("--version");
  EXPECT_EQ(ran.exitCode, 0);
  EXPECT_EQ(ran.out, "ZAV V5.93\n");
  ran = RunProgram("--help");
  EXPECT_EQ(ran.exitCode, 0);
  EXPECT_NE(ran.out.find("-loadexternal_file="), std::string::npos);
}

TEST(Program, AFileThatIsNoBookEndsTheProgramQuietly) {
  testsupport::TempDir dir;
  const auto file = dir.Write("kein_buch.zrt", std::string(100, 'x'));
  const Ran ran = RunProgram("'" + file.string() + "'");
  EXPECT_EQ(ran.exitCode, 0);
  EXPECT_EQ(ran.out, "");
}

}  // namespace
