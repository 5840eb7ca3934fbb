// The base library's start-up and clean-up. This program runs alone so that
// the state before the start-up is seen before any test touches it.
#include "base/base_statics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "platform/plugin.h"
#include "tests/base/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool AllEntriesNull(const TPhotoCdLibrary& l) {
  const void* entries[] = {reinterpret_cast<const void*>(l.PCDcreatePalette),
                           l.PCDfreeBitmap,
                           reinterpret_cast<const void*>(l.PCDfreePalette),
                           l.PCDclose,
                           l.PCDopen,
                           l.PCDgetRotation,
                           l.PCDsetTransform,
                           l.PCDsetResolution,
                           l.PCDsetFormat,
                           l.PCDsetPalette,
                           l.PCDloadImage,
                           l.PCDgetCount};
  for (const void* e : entries)
    if (e) return false;
  return true;
}

// Runs first (tests run in the order they are written). Nothing is made
// before the program's start-up asks for it.
TEST(BaseStartUp, WithoutThePhotoCdLibraryEverythingElseIsThere) {
  EXPECT_EQ(UtilVarMan.Block(), nullptr);
  BaseLibraryStartup();
  EXPECT_FALSE(fs::exists(platform::PluginFile(kPhotoCdLibraryName)));
  EXPECT_EQ(PhotoCdLibrary.Module, nullptr);
  EXPECT_TRUE(AllEntriesNull(PhotoCdLibrary));
  EXPECT_EQ(PcdPalette256, nullptr);
  EXPECT_EQ(PcdPalette16, nullptr);
  EXPECT_EQ(TouchWindowLastPoint, TPoint(0, 0));
  EXPECT_EQ(TouchWindowPickedColour, RGB(0, 0, 0));
  ASSERT_NE(UtilVarMan.Block(), nullptr);
  std::memset(UtilVarMan.Block(), 0xA5, TUtilVarMan::kBlockSize);  // all 4096 bytes are ours
  EXPECT_EQ(PrintMan.Printer(), nullptr) << "no printer until something prints";
  EXPECT_TRUE(SharedEmptyString.empty());
}

TEST(BaseStartUp, ThePrinterIsMadeOnceOnFirstUse) {
  TPrinter* printer = GetPrinter();
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(GetPrinter(), printer);
  EXPECT_EQ(PrintMan.Printer(), printer);
  EXPECT_EQ(printer->GetApplication(), nullptr);

  TPrintMan holder;  // freed at its end; the sanitizer build sees a leak otherwise
  EXPECT_EQ(holder.Printer(), nullptr);
  EXPECT_NE(holder.Get(), printer);

  BaseLibraryCleanup();
  EXPECT_EQ(PrintMan.Printer(), nullptr);
  EXPECT_EQ(UtilVarMan.Block(), nullptr);
  BaseLibraryCleanup();  // twice frees nothing twice
}

TEST(BaseStartUp, BindingAMissingLibraryLeavesEverythingNull) {
  TPhotoCdLibrary library;
  library.PCDclose = &library;  // something to be cleared
  HPALETTE p256 = reinterpret_cast<HPALETTE>(1), p16 = reinterpret_cast<HPALETTE>(2);
  BindPhotoCdLibrary(library, p256, p16);
  EXPECT_EQ(library.Module, nullptr);
  EXPECT_TRUE(AllEntriesNull(library));
  EXPECT_EQ(p256, nullptr);
  EXPECT_EQ(p16, nullptr);
  ReleasePhotoCdLibrary(library, p256, p16);  // frees nothing
}

TEST(BaseStartUp, ALibraryIsBoundInOrderAndReleasedInOrder) {
  testsupport::TempDir dir;
  const fs::path log = dir.Path() / "pcd.log";
  testsupport::ScopedEnv env("ZAV_FAKE_PCD_LOG", log.string());
  const std::string fake = platform::ToWindowsPath(ZAV_TEST_BIN_DIR "/tests/fake_pcd/pcdlib32.so");

  TPhotoCdLibrary library;
  HPALETTE p256 = nullptr, p16 = nullptr;
  BindPhotoCdLibrary(library, p256, p16, fake.c_str());
  ASSERT_NE(library.Module, nullptr);
  EXPECT_NE(library.PCDcreatePalette, nullptr);
  EXPECT_NE(library.PCDfreePalette, nullptr);
  EXPECT_NE(library.PCDgetRotation, nullptr);
  EXPECT_EQ(library.PCDsetTransform, nullptr) << "the library lacks it";
  EXPECT_EQ(library.PCDsetResolution, nullptr) << "resolution stopped at the first missing entry";
  EXPECT_EQ(library.PCDloadImage, nullptr);
  EXPECT_EQ(p256, reinterpret_cast<HPALETTE>(0x1001));
  EXPECT_EQ(p16, reinterpret_cast<HPALETTE>(0x1002));

  ReleasePhotoCdLibrary(library, p256, p16);
  EXPECT_EQ(library.Module, nullptr);
  EXPECT_EQ(p256, nullptr);
  EXPECT_EQ(p16, nullptr);
  std::string table =
      "00 9c 89 1b 8b b8 37 7a 5f 53 69 91 0a cf 81 27 be b2 42 ad 58 8d 9c 89 "
      "5b 9c 89 38 79 eb 6e 58 37 a6 36 99 16 ff 79 4e df db 84 be 26 bc 9c 89";
  std::erase(table, ' ');
  EXPECT_EQ(ReadAll(log), "create none 0 0 256 0 3 3 2 1 1 1 -> 4097\n"
                          "create " + table + " 1 3 16 0 4 4 3 0 0 1 -> 4098\n"
                          "free 4098\n"
                          "free 4097\n"
                          "unload\n");
}

}  // namespace
