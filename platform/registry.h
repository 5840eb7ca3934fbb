#pragma once
// The registry: keys and values with the Windows rules, kept in files under
// the user's XDG config folder ("registry/<root>"), one file per root. Every
// change is written at once, so other processes of the system read it back.
//
// Rules kept: key and value names are compared without regard to case and
// keep their spelling; the empty (or null) value name is the key's default
// value; data is stored as the bytes given; a key with subkeys cannot be
// deleted; handles carry the access they were opened with; sub keys are
// enumerated in name order, values in the order they were made.
//
// HKEY_CLASSES_ROOT is the current user's "Software\Classes". A new store
// holds what the system expects of a Windows machine: the program folders
// under HKEY_LOCAL_MACHINE's CurrentVersion key and ".htm" files opened by
// the desktop's browser (xdg-open). A string value
// under HKEY_CURRENT_USER's "Software\Microsoft\Windows\CurrentVersion\Run"
// is also an XDG autostart entry. Hives are files of the store's own format
// (those RegSaveKey writes): loading one makes it a key below a root,
// unloading writes the key's tree back to its file. Change notification
// watches the store's file (inotify), so changes of other processes count.
// Key security has no counterpart here and reports so.

#include <cstdint>
#include <filesystem>

#include "platform/last_error.h"
#include "platform/win_types.h"

using HKEY = struct HKEY__*;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});
inline HKEY const HKEY_PERFORMANCE_DATA = reinterpret_cast<HKEY>(std::uintptr_t{0x80000004});
inline HKEY const HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(std::uintptr_t{0x80000005});
inline HKEY const HKEY_DYN_DATA = reinterpret_cast<HKEY>(std::uintptr_t{0x80000006});

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM DELETE = 0x00010000;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM WRITE_DAC = 0x00040000;
constexpr REGSAM WRITE_OWNER = 0x00080000;
constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
constexpr REGSAM GENERIC_ALL = 0x10000000;
constexpr REGSAM GENERIC_WRITE = 0x40000000;
constexpr REGSAM GENERIC_READ = 0x80000000;

// Key creation.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Restoring.
constexpr DWORD REG_WHOLE_HIVE_VOLATILE = 1;
constexpr DWORD REG_FORCE_RESTORE = 8;

// Change notification filters.
constexpr DWORD REG_NOTIFY_CHANGE_NAME = 1;
constexpr DWORD REG_NOTIFY_CHANGE_ATTRIBUTES = 2;
constexpr DWORD REG_NOTIFY_CHANGE_LAST_SET = 4;
constexpr DWORD REG_NOTIFY_CHANGE_SECURITY = 8;

using SECURITY_INFORMATION = DWORD;

// Names and texts are Windows-1252. Buffer sizes count characters with the
// terminating zero on the way in and without it on the way out, as Windows does.
LONG RegConnectRegistry(const char* machine, HKEY root, HKEY* result);
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* keyClass, DWORD options,
                    REGSAM access, const SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);
LONG RegDeleteKey(HKEY key, const char* subKey);
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, const char* name);
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* keyClass,
                  DWORD* classSize, FILETIME* lastWrite);
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* dataSize);
LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                     DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                     DWORD* maxValueLen, DWORD* securityDescriptorSize, FILETIME* lastWrite);
// A key and its sub-tree to a file of the store's format, and back: restoring
// replaces the key's values and sub keys by the file's.
LONG RegSaveKey(HKEY key, const char* file, const SECURITY_ATTRIBUTES* security);
LONG RegRestoreKey(HKEY key, const char* file, DWORD flags);
// A hive file as a new key directly below a root (not HKEY_CLASSES_ROOT);
// ERROR_ALREADY_EXISTS when the key is there. Flushing a key of a loaded
// hive writes the hive's file; unloading writes it and removes the key
// (ERROR_INVALID_PARAMETER for a key that is no hive of this process).
LONG RegLoadKey(HKEY key, const char* subKey, const char* file);
LONG RegUnLoadKey(HKEY key, const char* subKey);
// The key's tree goes to oldFile (which must not exist) and newFile's tree
// takes its place at once; a loaded hive is backed by newFile afterwards.
LONG RegReplaceKey(HKEY key, const char* subKey, const char* newFile, const char* oldFile);
// Keys carry no security descriptors: ERROR_NOT_SUPPORTED.
LONG RegGetKeySecurity(HKEY key, SECURITY_INFORMATION info, void* descriptor, DWORD* size);
LONG RegSetKeySecurity(HKEY key, SECURITY_INFORMATION info, void* descriptor);
// Waits for (or, asynchronous, sets the event of sync_event.h at) the next
// change of the key that the filter names: sub keys added or removed
// (NAME), its class (ATTRIBUTES), its values (LAST_SET); with the sub-tree
// also of every key below. Closing the handle or deleting the key ends the
// wait too.
LONG RegNotifyChangeKeyValue(HKEY key, BOOL watchSubtree, DWORD filter, void* event, BOOL asynchronous);

namespace platform {

// The file that holds a root's keys (HKEY_CLASSES_ROOT: the current user's).
std::filesystem::path RegistryFile(HKEY root);

// Privileges are the system's: the store needs none, so enabling one that
// Windows knows succeeds and changes nothing.
bool EnablePrivilege(const char* name);

}  // namespace platform
