#include "platform/plugin.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/paths.h"

namespace fs = std::filesystem;
using namespace platform;

TEST(PluginLoading, LoadsByNameFromTheProgramFolder) {
  const fs::path testBin = fs::path(std::getenv("ZAV_TEST_BIN")) / "tests";
  SetProgramFileForTests(testBin / "zavrun32");

  EXPECT_EQ(PluginFile("test_plugin.dll"), testBin / "test_plugin.so");
  EXPECT_TRUE(PluginExists("test_plugin"));
  HMODULE module = LoadLibrary("test_plugin.dll");
  ASSERT_NE(module, nullptr) << PluginError();
  auto answer = ResolveEntry<int (*)(int)>(module, "PLUGIN_ANSWER");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(21), 42);
  EXPECT_EQ(GetProcAddress(module, "NO_SUCH_ENTRY"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  EXPECT_EQ(LoadLibrary("mediapane.dll"), nullptr);  // not there: no library, no error box
  EXPECT_FALSE(FreeLibrary(nullptr));
  SetProgramFileForTests(ProgramFile());
}
