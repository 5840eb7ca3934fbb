// The built program as a child process: the options that print and end
// before anything else, a quiet end with exit code 0, and what its start-up
// and its end do outside it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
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

// The program binds the Photo CD library from its own folder before it
// does anything else and frees it (its palettes, then the library) at its
// end: a copy of the program beside the stand-in library that logs calls.
TEST(Program, BindsAndReleasesThePhotoCdLibraryOfItsFolder) {
  testsupport::TempDir dir;
  const std::filesystem::path program = dir.Path() / "zavrun32";
  std::error_code ec;
  std::filesystem::create_hard_link(kProgram, program, ec);
  if (ec) std::filesystem::copy_file(kProgram, program);
  std::filesystem::copy_file(std::string(ZAV_TEST_BIN_DIR) + "/tests/fake_pcd/pcdlib32.so", dir.Path() / "pcdlib32.so");
  const auto book = dir.Write("kein_buch.zrt", std::string(100, 'x'));
  const auto log = dir.Path() / "pcd.log";
  const std::string line = "ZAV_FAKE_PCD_LOG='" + log.string() + "' '" + program.string() + "' '" + book.string() +
                           "' >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string calls = testsupport::ReadFileBytes(log);
  EXPECT_NE(calls.find("create none 0 0 256 0 3 3 2 1 1 1 -> 4097\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find(" 1 3 16 0 4 4 3 0 0 1 -> 4098\nfree 4098\nfree 4097\nunload\n"), std::string::npos)
      << calls;
}

}  // namespace
