// The main of every test program: Qt's offscreen platform, so that tests of
// windows and drawing need no display, and XDG folders of the program's own,
// so that tests never touch the user's settings.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string home = ZAV_TEST_HOME;
  for (const auto& [var, sub] : {std::pair{"XDG_CONFIG_HOME", "/config"}, std::pair{"XDG_DATA_HOME", "/data"},
                                 std::pair{"XDG_CACHE_HOME", "/cache"}, std::pair{"XDG_RUNTIME_DIR", "/runtime"}}) {
    std::filesystem::create_directories(home + sub);
    ::setenv(var, (home + sub).c_str(), 1);
  }
  std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  ::setenv("ZAV_TEST_BIN", ZAV_TEST_BIN_DIR, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
