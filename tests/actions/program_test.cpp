// The built program as a child process: the actions of a book's first page
// are posted and run through the interpreter that the program installs
// at start-up.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "book/book_writer.h"
#include "tests/actions/actions_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kProgram = std::string(ZAV_TEST_BIN_DIR) + "/zavrun32";

// Runs the program until it has shown its book for a while; its lines on
// the standard error.
std::string RunShowing(const testsupport::TempDir& dir, const std::string& book) {
  const std::string shot = (dir.Path() / "bild.png").string();
  const std::string command = "ZAV_SCREENSHOT='" + shot + "' '" + kProgram + "' '" + book + "' 2>&1 >/dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  return out;
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ProgramActions, TheFirstPagesRepeatingStartActionRunsInTheProgram) {
  testsupport::TempDir dir;
  testsupport::BookBuilder book;
  book.Page(1, [](TBookWriter& w) { w.Objects().PageActions[0][0] = actionstest::Repeating(42, 100); });
  ASSERT_TRUE(book.Write(dir.Win("buch.zrt")));
  const std::string out = RunShowing(dir, (dir.Path() / "buch.zrt").string());
  // Repeated every 100 ms while the page is shown, the kind says once
  // that it does nothing yet.
  EXPECT_EQ(CountOf(out, "zavrun32: action kind 42 "), 1) << out;
  EXPECT_EQ(CountOf(out, "does nothing yet"), 1) << out;
}

}  // namespace
