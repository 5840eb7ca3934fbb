/*
 * Binds a helper library at run time through one shared loader: Load fills the function pointers
 * by name, and Free clears them and unloads the module.
 */
#include "actions/mysql_loader.h"

#include "platform/plugin.h"

namespace {

constexpr const char* kLibraryName = "sqlaide.dll";

}  // namespace

// One list drives both binding and clearing. A name added here needs a member of the same name in
// the class, because the macros assign to it.
#define ZAV_SQLAIDE_ENTRIES(X)                                                                               \
  X(CheckMySQLAvail) X(MySQLShutDownServer) X(MySQLStartServer) X(MySQLStartInstall) X(MySQLGetDataDir)      \
  X(MySQLOpenDB) X(MySQLExecCommand) X(MySQLListTable) X(MySQLSelectInfo) X(MySQLGetFieldValue)              \
  X(MySQLDeleteFieldValue) X(MySQLDeleteCon) X(MySQLUpdateRec) X(MySQLNewRec) X(MySQLDelRec)

TMySQLLoader::~TMySQLLoader() { Free(); }

bool TMySQLLoader::Load() {
  if (module_) return true;
  if (!platform::PluginExists(kLibraryName)) return false;
  module_ = LoadLibrary(kLibraryName);
  if (!module_) return false;
#define ZAV_BIND(name) name = platform::ResolveEntry<decltype(name)>(module_, #name);
  ZAV_SQLAIDE_ENTRIES(ZAV_BIND)
#undef ZAV_BIND
  return true;
}

// The pointer is tested after Load because a library may lack this entry.
bool TMySQLLoader::IsAvailable() { return Load() && CheckMySQLAvail && CheckMySQLAvail() != 0; }

void TMySQLLoader::Free() {
  if (!module_) return;
#define ZAV_FORGET(name) name = nullptr;
  ZAV_SQLAIDE_ENTRIES(ZAV_FORGET)
#undef ZAV_FORGET
  FreeLibrary(module_);
  module_ = nullptr;
}

TMySQLLoader& MySQLLoader() {
  static TMySQLLoader loader;
  return loader;
}
