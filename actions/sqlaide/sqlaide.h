#pragma once
// The MySQL helper library "sqlaide": plain C entry points over the MariaDB
// client library. zavrun32 loads it by name from its own folder; each entry
// answers non-zero for success and 0 for failure.
//
// Connections: host is the computer name (empty: the local machine); the
// server name is a TCP port when it is a number, a socket path when it
// starts with "/", and otherwise only a label. The values of the last
// successful connection (and of a server this library started) are kept,
// in memory only, for the entries that take none (MySQLExecCommand,
// MySQLShutDownServer).
//
// Result and connection values are one handle: a session holding the
// fetched rows and, when it is kept, the open connection. MySQLDeleteCon
// releases it.
//
// Exchange files are written in the import layout the database import of
// zavrun32 reads (MySQL flag 1, import type 0, no category columns).

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SQLAIDE_EXPORT __attribute__((visibility("default")))

typedef void (*TMySQLTableCallback)(const char* tableName);
// A result column: its name and its ODBC SQL type code.
typedef void (*TMySQLColumnCallback)(const char* columnName, int16_t typeCode);

SQLAIDE_EXPORT int CheckMySQLAvail(void);
SQLAIDE_EXPORT int MySQLShutDownServer(int timeoutMs);
// The parameter text is the server program's argument list, separated by
// blanks, with double quotes around an argument that holds blanks.
SQLAIDE_EXPORT int MySQLStartServer(const char* parameters, int timeoutMs, int flag);
SQLAIDE_EXPORT int MySQLStartInstall(void);
// At least 260 bytes.
SQLAIDE_EXPORT int MySQLGetDataDir(char* buffer);
SQLAIDE_EXPORT int MySQLOpenDB(const char* server, const char* database, const char* query, const char* exchangeFile,
                               const char* host, const char* user, const char* password, int flag);
SQLAIDE_EXPORT int MySQLExecCommand(const char* command, const char* exchangeFile, int flag);
SQLAIDE_EXPORT int MySQLListTable(const char* server, const char* host, const char* database, const char* user,
                                  const char* password, TMySQLTableCallback callback);
SQLAIDE_EXPORT int MySQLSelectInfo(const char* server, const char* database, const char* statement, const char* host,
                                   const char* user, const char* password, uint32_t* rowCount,
                                   TMySQLColumnCallback callback, int keepConnection, void** connection,
                                   void** result);
// The value stays valid until MySQLDeleteFieldValue; null for a null value.
SQLAIDE_EXPORT int MySQLGetFieldValue(void* result, uint32_t row, uint32_t column, char** value);
SQLAIDE_EXPORT void MySQLDeleteFieldValue(char* value);
SQLAIDE_EXPORT void MySQLDeleteCon(void* connection);
SQLAIDE_EXPORT int MySQLUpdateRec(void* connection, const char* database, const char* table, const char* identField,
                                  int32_t outsideId, const char* valueType, const char* value, const char* fieldName,
                                  int first, int last, char* message, int messageSize);
SQLAIDE_EXPORT int MySQLNewRec(void* connection, const char* database, const char* table, const char* identField,
                               const char* valueType, const char* value, const char* fieldName, int first, int last,
                               char* message, int messageSize, int32_t* newId);
SQLAIDE_EXPORT int MySQLDelRec(void* connection, const char* database, const char* table, const char* identField,
                               int32_t outsideId, char* message, int messageSize);

#ifdef __cplusplus
}
#endif
