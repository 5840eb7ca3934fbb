#pragma once
// The binding of the MySQL helper library "sqlaide": the module and its
// fifteen entry points, resolved by name in this order. It is loaded from
// the program folder only, when its file is there, at the first need, and
// looked for again at every later need while it is missing; once loaded it
// stays until exit. An entry point the library lacks stays null.

#include "actions/sqlaide/sqlaide.h"
#include "platform/win_types.h"

class TMySQLLoader {
 public:
  TMySQLLoader() = default;
  ~TMySQLLoader();
  TMySQLLoader(const TMySQLLoader&) = delete;
  TMySQLLoader& operator=(const TMySQLLoader&) = delete;

  // Whether the library is loaded (now or before).
  bool Load();
  bool IsLoaded() const { return module_ != nullptr; }
  // Loaded, and CheckMySQLAvail answers non-zero.
  bool IsAvailable();
  void Free();

  decltype(&::CheckMySQLAvail) CheckMySQLAvail = nullptr;
  decltype(&::MySQLShutDownServer) MySQLShutDownServer = nullptr;
  decltype(&::MySQLStartServer) MySQLStartServer = nullptr;
  decltype(&::MySQLStartInstall) MySQLStartInstall = nullptr;
  decltype(&::MySQLGetDataDir) MySQLGetDataDir = nullptr;
  decltype(&::MySQLOpenDB) MySQLOpenDB = nullptr;
  decltype(&::MySQLExecCommand) MySQLExecCommand = nullptr;
  decltype(&::MySQLListTable) MySQLListTable = nullptr;
  decltype(&::MySQLSelectInfo) MySQLSelectInfo = nullptr;
  decltype(&::MySQLGetFieldValue) MySQLGetFieldValue = nullptr;
  decltype(&::MySQLDeleteFieldValue) MySQLDeleteFieldValue = nullptr;
  decltype(&::MySQLDeleteCon) MySQLDeleteCon = nullptr;
  decltype(&::MySQLUpdateRec) MySQLUpdateRec = nullptr;
  decltype(&::MySQLNewRec) MySQLNewRec = nullptr;
  decltype(&::MySQLDelRec) MySQLDelRec = nullptr;

 private:
  HMODULE module_ = nullptr;
};

TMySQLLoader& MySQLLoader();
