#include "base/registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/sync_event.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Test programs run their tests in parallel processes on one store: each
// test works below a key of its own name.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key = std::string("Software\\ZavTests\\") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    DeleteKeyTree(HKEY_CURRENT_USER, key.c_str());
  }
  void TearDown() override { DeleteKeyTree(HKEY_CURRENT_USER, key.c_str()); }

  // The raw bytes and type of a value, as the store holds them.
  std::pair<DWORD, std::string> Raw(const char* name) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(k, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    std::string data(size, '\0');
    EXPECT_EQ(RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size), ERROR_SUCCESS);
    RegCloseKey(k);
    return {type, data};
  }

  std::string key;
};

}  // namespace

TEST_F(RegistryTest, ConnectingToTheCurrentUser) {
  CRegistry local;
  ASSERT_TRUE(local.Connect(HKEY_CURRENT_USER, nullptr));
  std::string root, machine;
  local.GetRootName(root);
  local.GetMachineName(machine);
  EXPECT_EQ(root, "HKEY_CURRENT_USER");
  EXPECT_EQ(machine, platform::ComputerName());
  EXPECT_FALSE(machine.empty());

  CRegistry remote;
  EXPECT_FALSE(remote.Connect(HKEY_CURRENT_USER, "ANYHOST"));
  EXPECT_EQ(remote.GetErrorCode(), 6);
  EXPECT_FALSE(remote.Connect(HKEY_CLASSES_ROOT, "ANYHOST"));
  EXPECT_EQ(remote.GetErrorCode(), 6);
  EXPECT_FALSE(remote.Connect(HKEY_LOCAL_MACHINE, "\\\\NO-SUCH-HOST"));
  EXPECT_EQ(remote.GetErrorCode(), ERROR_BAD_NETPATH);
  ASSERT_TRUE(remote.Connect(HKEY_LOCAL_MACHINE, nullptr));
  remote.GetRootName(root);
  EXPECT_EQ(root, "HKEY_LOCAL_MACHINE");

  CRegistry never;
  EXPECT_TRUE(never.Close());
}

TEST_F(RegistryTest, MissingArgumentsFailWith87WithoutASystemCall) {
  // No key is open: a call to the system would answer "invalid handle".
  CRegistry reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  DWORD size = 0;
  BYTE byte = 0;
  struct Case { const char* what; bool result; };
  const Case cases[] = {
      {"SetValue name", reg.SetValue(nullptr, REG_SZ, &byte, 1)},
      {"SetValue data", reg.SetValue("x", REG_SZ, nullptr, 0)},
      {"CreateKey", reg.CreateKey(nullptr)},
      {"GetKeySecurity", reg.GetKeySecurity(0, nullptr, size)},
      {"SetKeySecurity", reg.SetKeySecurity(0, nullptr)},
      {"LoadHive key", reg.LoadHive(nullptr, "C:\\hive")},
      {"LoadHive file", reg.LoadHive("Hive", nullptr)},
      {"UnloadHive", reg.UnloadHive(nullptr)},
      {"ReplaceKey", reg.ReplaceKey("a", nullptr, "c")},
      {"RestoreKey", reg.RestoreKey(nullptr, 0)},
      {"SaveKey", reg.SaveKey(nullptr)},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.result) << c.what;
  EXPECT_EQ(reg.GetErrorCode(), 87);
  // Each one sets 87 by itself.
  EXPECT_FALSE(reg.DeleteValue("x"));
  EXPECT_EQ(reg.GetErrorCode(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(reg.SetValue(nullptr, REG_SZ, &byte, 1));
  EXPECT_EQ(reg.GetErrorCode(), 87);
}

TEST_F(RegistryTest, ValuesHaveTheStoredBytesOfTheirType) {
  CRegistry reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  DWORD disposition = 0;
  ASSERT_TRUE(reg.CreateKey(key.c_str(), nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &disposition));
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);

  EXPECT_TRUE(reg.WriteStringValue("Text", "Hallo"));
  EXPECT_EQ(Raw("Text"), (std::pair<DWORD, std::string>{REG_SZ, std::string("Hallo\0", 6)}));

  EXPECT_TRUE(reg.SetMultiStringValue("List", {"ab", "c"}));
  EXPECT_EQ(Raw("List"), (std::pair<DWORD, std::string>{REG_MULTI_SZ, std::string("ab\0c\0\0", 6)}));
  EXPECT_TRUE(reg.WriteStringList("Empty", {}));
  EXPECT_EQ(Raw("Empty"), (std::pair<DWORD, std::string>{REG_MULTI_SZ, std::string("\0", 1)}));

  EXPECT_TRUE(reg.WriteDWordValue("Number", 0x01020304));
  EXPECT_EQ(Raw("Number"), (std::pair<DWORD, std::string>{REG_DWORD, "\x04\x03\x02\x01"}));

  // Read back through a second object, as another part of the program would.
  CRegistry reader;
  ASSERT_TRUE(reader.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reader.OpenKey(key.c_str(), KEY_READ));
  EXPECT_EQ(reader.GetValueCount(), 4u);
  std::string text;
  EXPECT_TRUE(reader.ReadStringValue("TEXT", text));  // names without regard to case
  EXPECT_EQ(text, "Hallo");
  std::vector<std::string> list{"old"};
  EXPECT_TRUE(reader.ReadStringList("List", list));
  EXPECT_EQ(list, (std::vector<std::string>{"ab", "c"}));
  EXPECT_TRUE(reader.GetMultiStringValue("Empty", list));
  EXPECT_TRUE(list.empty());
  DWORD number = 0;
  EXPECT_TRUE(reader.GetDWordValue("Number", number));
  EXPECT_EQ(number, 0x01020304u);

  // A text does not fit a number's four bytes.
  EXPECT_FALSE(reader.GetDWordValue("Text", number));
  EXPECT_EQ(reader.GetErrorCode(), ERROR_MORE_DATA);

  std::string missing = "left over";
  EXPECT_FALSE(reader.GetStringValue("Missing", missing));
  EXPECT_EQ(missing, "");
  EXPECT_EQ(reader.GetErrorCode(), ERROR_FILE_NOT_FOUND);

  // Opened for reading only: writing is refused.
  EXPECT_FALSE(reader.WriteStringValue("Text", "x"));
  EXPECT_EQ(reader.GetErrorCode(), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(reg.DeleteValue("text"));
  EXPECT_FALSE(reader.GetStringValue("Text", text));
}

TEST_F(RegistryTest, KeysEnumerateInNameOrderAndDeleteWithTheirTree) {
  CRegistry reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  for (const char* sub : {"\\beta\\deep", "\\Alpha", "\\gamma"})
    ASSERT_TRUE(reg.CreateKey((key + sub).c_str(), "Kind"));
  ASSERT_TRUE(reg.OpenKey(key.c_str(), KEY_READ));
  EXPECT_EQ(reg.GetSubKeyCount(), 3u);
  std::vector<std::string> names;
  std::string name, keyClass;
  for (DWORD i = 0; reg.EnumKey(i, name, keyClass); ++i) names.push_back(name);
  EXPECT_EQ(reg.GetErrorCode(), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

  // Opening keeps the stored spelling; a key with sub keys cannot be deleted alone.
  std::string keyName;
  ASSERT_TRUE(reg.OpenKey((key + "\\BETA").c_str(), KEY_READ));
  reg.GetKeyName(keyName);
  EXPECT_EQ(keyName, key + "\\BETA");
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, (key + "\\beta").c_str()), ERROR_ACCESS_DENIED);

  // An open key that is deleted under it.
  HKEY gamma = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, (key + "\\gamma").c_str(), 0, KEY_READ, &gamma), ERROR_SUCCESS);
  EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(gamma, nullptr, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(gamma);
  EXPECT_FALSE(reg.OpenKey(key.c_str(), KEY_READ));
  EXPECT_EQ(reg.GetErrorCode(), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, BufferRulesOfTheSystemCalls) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const char text[] = "0123456789";
  ASSERT_EQ(RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  DWORD type = 0, size = 4;
  char small[4];
  EXPECT_EQ(RegQueryValueEx(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(type, REG_SZ);
  size = 0;
  EXPECT_EQ(RegQueryValueEx(k, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);  // the size alone
  EXPECT_EQ(size, sizeof text);

  char name[3];
  DWORD nameSize = sizeof name;
  ASSERT_EQ(RegCreateKeyEx(k, "Long", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyEx(k, "Long", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  EXPECT_EQ(RegEnumKeyEx(k, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(RegCreateKeyEx(k, "a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ClassesRootIsTheUsersClassesKey) {
  const std::string sub = "." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
  CRegistry classes;
  ASSERT_TRUE(classes.Connect(HKEY_CLASSES_ROOT));
  ASSERT_TRUE(classes.CreateKey(sub.c_str()));
  EXPECT_TRUE(classes.WriteStringValue("", "probe"));

  CRegistry user;
  ASSERT_TRUE(user.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(user.OpenKey(("Software\\Classes\\" + sub).c_str(), KEY_READ));
  std::string value;
  EXPECT_TRUE(user.GetStringValue("", value));
  EXPECT_EQ(value, "probe");
  EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, sub.c_str()), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ChangesOfAnotherProcessAreReadBack) {
  CRegistry reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.CreateKey(key.c_str()));
  ASSERT_TRUE(reg.WriteStringValue("Before", "1"));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CRegistry other;
    const bool ok = other.Connect(HKEY_CURRENT_USER) && other.OpenKey(key.c_str(), KEY_ALL_ACCESS) &&
                    other.WriteStringValue("FromChild", "2") && other.DeleteValue("Before");
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::string value;
  EXPECT_TRUE(reg.GetStringValue("FromChild", value));
  EXPECT_EQ(value, "2");
  EXPECT_FALSE(reg.GetStringValue("Before", value));
  EXPECT_TRUE(fs::exists(platform::RegistryFile(HKEY_CURRENT_USER)));
}

TEST_F(RegistryTest, SavedKeysRestoreTheirTree) {
  testsupport::TempDir dir;
  const std::string file = dir.Win("saved.reg");
  CRegistry reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.CreateKey((key + "\\Sub").c_str()));
  ASSERT_TRUE(reg.WriteDWordValue("N", 5));
  ASSERT_TRUE(reg.OpenKey(key.c_str(), KEY_ALL_ACCESS));
  ASSERT_TRUE(reg.WriteStringValue("Top", "t"));
  ASSERT_TRUE(reg.SaveKey(file.c_str()));
  EXPECT_FALSE(reg.SaveKey(file.c_str()));  // never over an existing file
  EXPECT_EQ(reg.GetErrorCode(), ERROR_ALREADY_EXISTS);

  ASSERT_TRUE(reg.CreateKey((key + "\\Copy").c_str()));
  ASSERT_TRUE(reg.WriteStringValue("Gone", "g"));
  ASSERT_TRUE(reg.RestoreKey(file.c_str(), 0));
  ASSERT_TRUE(reg.OpenKey((key + "\\Copy").c_str(), KEY_READ));
  EXPECT_EQ(reg.GetValueCount(), 1u);
  EXPECT_EQ(reg.GetSubKeyCount(), 1u);
  std::string top;
  EXPECT_TRUE(reg.GetStringValue("Top", top));
  ASSERT_TRUE(reg.OpenKey((key + "\\Copy\\Sub").c_str(), KEY_READ));
  DWORD n = 0;
  EXPECT_TRUE(reg.GetDWordValue("N", n));
  EXPECT_EQ(n, 5u);

  EXPECT_FALSE(reg.RestoreKey(dir.Win("none.reg").c_str(), 0));
  EXPECT_EQ(reg.GetErrorCode(), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValuesEnumerateInTheOrderTheyWereMade) {
  CRegistry reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.CreateKey(key.c_str()));
  ASSERT_TRUE(reg.WriteStringValue("Zweiter", "ab"));
  ASSERT_TRUE(reg.WriteDWordValue("Erster", 7));
  ASSERT_TRUE(reg.SetValue("", REG_BINARY, reinterpret_cast<const BYTE*>("\x01\x02\x03"), 3));
  struct Want {
    const char* name;
    DWORD type;
    std::string data;
  } want[] = {{"Zweiter", REG_SZ, std::string("ab\0", 3)},
              {"Erster", REG_DWORD, std::string("\x07\0\0\0", 4)},
              {"", REG_BINARY, "\x01\x02\x03"}};
  for (DWORD i = 0; i < 3; ++i) {
    std::string name = "alt";
    DWORD type = 0;
    BYTE data[16] = {};
    DWORD size = sizeof data;
    ASSERT_TRUE(reg.EnumValue(i, name, type, data, size)) << i;
    EXPECT_EQ(name, want[i].name);
    EXPECT_EQ(type, want[i].type);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), want[i].data);
  }
  // A buffer too small says how much is needed; past the end there is nothing.
  std::string name;
  DWORD type = 0;
  BYTE small[1];
  DWORD size = sizeof small;
  EXPECT_FALSE(reg.EnumValue(0, name, type, small, size));
  EXPECT_EQ(reg.GetErrorCode(), ERROR_MORE_DATA);
  EXPECT_EQ(size, 3u);
  size = sizeof small;
  EXPECT_FALSE(reg.EnumValue(3, name, type, small, size));
  EXPECT_EQ(reg.GetErrorCode(), ERROR_NO_MORE_ITEMS);
}

// The key's information as the fields hold it after QueryInfo.
struct InfoProbe : CRegistry {
  using CRegistry::longestClass_;
  using CRegistry::longestSubKeyName_;
  using CRegistry::longestValueData_;
  using CRegistry::longestValueName_;
};

TEST_F(RegistryTest, QueryInfoReadsCountsLengthsAndClass) {
  InfoProbe reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.CreateKey(key.c_str(), "Oben"));
  ASSERT_TRUE(reg.CreateKey((key + "\\Kurz").c_str(), "Klasse"));
  ASSERT_TRUE(reg.CreateKey((key + "\\Langer Name").c_str(), "K"));
  ASSERT_TRUE(reg.CreateKey(key.c_str(), "Anders"));  // an existing key keeps its class
  ASSERT_TRUE(reg.WriteStringValue("Wert", "zehn Bytes"));
  ASSERT_TRUE(reg.WriteDWordValue("Noch ein Wert", 1));
  EXPECT_EQ(reg.GetSubKeyCount(), 0u) << "creating a key queries nothing";
  ASSERT_TRUE(reg.QueryInfo());
  EXPECT_EQ(reg.GetSubKeyCount(), 2u);
  EXPECT_EQ(reg.GetValueCount(), 2u);
  EXPECT_EQ(reg.longestSubKeyName_, 11u);
  EXPECT_EQ(reg.longestClass_, 6u);
  EXPECT_EQ(reg.longestValueName_, 13u);
  EXPECT_EQ(reg.longestValueData_, 11u);  // with the terminating zero
  std::string keyClass;
  reg.GetKeyClass(keyClass);
  EXPECT_EQ(keyClass, "Oben");

  ASSERT_TRUE(reg.Close());
  EXPECT_FALSE(reg.QueryInfo()) << "no open key";
  EXPECT_EQ(reg.GetErrorCode(), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, FlushNeedsAnOpenKey) {
  CRegistry reg;
  EXPECT_FALSE(reg.Flush());
  EXPECT_EQ(reg.GetErrorCode(), ERROR_INVALID_HANDLE);
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.CreateKey(key.c_str()));
  ASSERT_TRUE(reg.WriteStringValue("W", "1"));
  EXPECT_TRUE(reg.Flush());
  EXPECT_EQ(reg.GetErrorCode(), 0);
}

// Hives are files of the store's own format: a saved key loads as a key
// below a root, its changes go back to the file at a flush and at the
// unload, and a replacement swaps the tree and keeps the old one.
TEST_F(RegistryTest, HivesLoadUnloadAndReplace) {
  testsupport::TempDir dir;
  const std::string hive = std::string("ZavHive") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  DeleteKeyTree(HKEY_USERS, hive.c_str());
  const std::string file = dir.Win("nutzer.hiv");
  {
    CRegistry source;
    ASSERT_TRUE(source.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(source.CreateKey((key + "\\Innen").c_str()));
    ASSERT_TRUE(source.WriteDWordValue("Zahl", 3));
    ASSERT_TRUE(source.OpenKey(key.c_str(), KEY_ALL_ACCESS));
    ASSERT_TRUE(source.SaveKey(file.c_str()));
  }
  CRegistry users;
  ASSERT_TRUE(users.Connect(HKEY_USERS));
  ASSERT_TRUE(users.LoadHive(hive.c_str(), file.c_str()));
  EXPECT_FALSE(users.LoadHive(hive.c_str(), file.c_str()));
  EXPECT_EQ(users.GetErrorCode(), ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(users.OpenKey((hive + "\\Innen").c_str(), KEY_ALL_ACCESS));
  DWORD n = 0;
  EXPECT_TRUE(users.GetDWordValue("Zahl", n));
  EXPECT_EQ(n, 3u);

  // A flush writes the hive's file; the unload too, and the key goes.
  ASSERT_TRUE(users.WriteDWordValue("Zahl", 4));
  ASSERT_TRUE(users.Flush());
  const std::string flushed = testsupport::ReadFileBytes(platform::ToLinuxPath(file));
  ASSERT_TRUE(users.WriteStringValue("Neu", "n"));
  ASSERT_TRUE(users.UnloadHive(hive.c_str()));
  EXPECT_FALSE(users.OpenKey(hive.c_str(), KEY_READ));
  EXPECT_EQ(users.GetErrorCode(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(users.UnloadHive(hive.c_str())) << "no longer loaded";
  EXPECT_EQ(users.GetErrorCode(), ERROR_INVALID_PARAMETER);
  EXPECT_NE(testsupport::ReadFileBytes(platform::ToLinuxPath(file)), flushed);

  ASSERT_TRUE(users.LoadHive(hive.c_str(), file.c_str()));
  ASSERT_TRUE(users.OpenKey((hive + "\\Innen").c_str(), KEY_READ));
  EXPECT_TRUE(users.GetDWordValue("Zahl", n));
  EXPECT_EQ(n, 4u);
  std::string text;
  EXPECT_TRUE(users.GetStringValue("Neu", text));

  // Replacing: the fixture's key (one value, no sub keys) takes the hive's place.
  const std::string fresh = dir.Win("frisch.hiv"), old = dir.Win("alt.hiv");
  {
    CRegistry source;
    ASSERT_TRUE(source.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(source.OpenKey(key.c_str(), KEY_ALL_ACCESS));
    ASSERT_TRUE(source.WriteStringValue("Frisch", "f"));
    ASSERT_TRUE(source.SaveKey(fresh.c_str()));
  }
  ASSERT_TRUE(users.OpenKey("", KEY_ALL_ACCESS));
  ASSERT_TRUE(users.ReplaceKey(hive.c_str(), fresh.c_str(), old.c_str()));
  EXPECT_FALSE(users.ReplaceKey(hive.c_str(), fresh.c_str(), old.c_str())) << "the backup is there";
  EXPECT_EQ(users.GetErrorCode(), ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(users.OpenKey(hive.c_str(), KEY_READ));
  EXPECT_TRUE(users.GetStringValue("Frisch", text));
  ASSERT_TRUE(users.OpenKey((hive + "\\Innen").c_str(), KEY_READ));
  EXPECT_FALSE(users.GetStringValue("Neu", text)) << "the sub key of the new tree";
  ASSERT_TRUE(users.UnloadHive(hive.c_str()));
  // The old tree in the backup, the new one in the file that backs the hive now.
  ASSERT_TRUE(users.LoadHive(hive.c_str(), old.c_str()));
  ASSERT_TRUE(users.OpenKey((hive + "\\Innen").c_str(), KEY_READ));
  EXPECT_TRUE(users.GetStringValue("Neu", text));
  ASSERT_TRUE(users.UnloadHive(hive.c_str()));

  EXPECT_FALSE(users.LoadHive(hive.c_str(), dir.Win("fehlt.hiv").c_str()));
  EXPECT_EQ(users.GetErrorCode(), ERROR_FILE_NOT_FOUND);
  DeleteKeyTree(HKEY_USERS, hive.c_str());
}

// A waiting notification returns at the change another process makes.
TEST_F(RegistryTest, NotificationWaitsForAChangeOfAnotherProcess) {
  CRegistry reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.CreateKey(key.c_str()));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::usleep(300000);
    CRegistry other;
    const bool ok = other.Connect(HKEY_CURRENT_USER) && other.OpenKey(key.c_str(), KEY_ALL_ACCESS) &&
                    other.WriteStringValue("Geändert", "1");
    ::_exit(ok ? 0 : 1);
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(reg.NotifyChange(nullptr, REG_NOTIFY_CHANGE_LAST_SET, false, false));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::string value;
  EXPECT_TRUE(reg.GetStringValue("Geändert", value));
}

// An asynchronous notification sets its event at the first change the
// filter names, here a sub key somewhere below; a value change is none.
TEST_F(RegistryTest, NotificationSetsItsEventForTheChangesItsFilterNames) {
  CRegistry reg, writer;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.CreateKey((key + "\\Unten").c_str()));
  ASSERT_TRUE(reg.OpenKey(key.c_str(), KEY_READ));
  ASSERT_TRUE(writer.Connect(HKEY_CURRENT_USER));
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  ASSERT_TRUE(reg.NotifyChange(event, REG_NOTIFY_CHANGE_NAME, true, true));
  EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
  ASSERT_TRUE(writer.OpenKey((key + "\\Unten").c_str(), KEY_ALL_ACCESS));
  ASSERT_TRUE(writer.WriteStringValue("Wert", "w"));
  EXPECT_EQ(WaitForSingleObject(event, 500), WAIT_TIMEOUT) << "values are not names";
  ASSERT_TRUE(writer.CreateKey((key + "\\Unten\\Tiefer").c_str()));
  EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);

  // Without the sub-tree a change below is none; closing the key ends the watch.
  ASSERT_TRUE(reg.NotifyChange(event, REG_NOTIFY_CHANGE_NAME, false, true));
  ASSERT_TRUE(writer.CreateKey((key + "\\Unten\\Noch tiefer").c_str()));
  EXPECT_EQ(WaitForSingleObject(event, 500), WAIT_TIMEOUT);
  ASSERT_TRUE(reg.Close());
  EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(reg.NotifyChange(event, REG_NOTIFY_CHANGE_NAME, false, true)) << "no open key";
  CloseHandle(event);
}

TEST(RegistryAutostart, RunValuesAreAutostartEntries) {
  const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string name = "Zav Test Autostart";
  const fs::path entry = platform::AutostartEntryFile(name);
  CRegistry reg;
  ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.OpenKey(run, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE) ||
              reg.CreateKey(run, nullptr, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE));
  ASSERT_TRUE(reg.WriteStringValue(name.c_str(), "\"Z:\\opt\\zav 1\\zavrun32\" Z:\\books\\demo.zrt -x"));
  const std::string text = testsupport::ReadFileBytes(entry);
  EXPECT_NE(text.find("Name=Zav Test Autostart\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=\"/opt/zav 1/zavrun32\" /books/demo.zrt -x\n"), std::string::npos) << text;

  // The same value under another spelling is the same entry.
  ASSERT_TRUE(reg.DeleteValue("ZAV TEST AUTOSTART"));
  EXPECT_FALSE(fs::exists(entry));
}
