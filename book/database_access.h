#pragma once
// What the book's records and page objects use of the built-in database
// and of the outside databases behind it. The database subsystem
// implements TDatabaseAccess for the open book's database; the bridge to
// outside databases (the ODBC plug-in and the MySQL helper) installs a
// TOutsideDatabaseBridge. Without one, no outside record can be changed.

#include <cstdint>
#include <string>
#include <string_view>

// One field definition of the database.
struct TDatabaseField {
  static constexpr std::int16_t kText = 0;
  static constexpr std::int16_t kNumber = 1;
  static constexpr std::int16_t kBoolean = 2;
  static constexpr std::int16_t kEmpty = 3;
  static constexpr std::int16_t kDateTime = 4;
  static constexpr std::int16_t kDate = 5;
  static constexpr std::int16_t kTime = 6;

  std::string Name;
  int ValueIndex = -1;
  std::int16_t Type = kText;
};

// The open connection to the outside database that records came from.
struct TOutsideConnection {
  void* Handle = nullptr;
  bool ViaMySQL = false;
  std::string DatabaseName;  // MySQL only
  std::string TableName;
  std::string KeyFieldName;
};

class TDatabaseAccess {
 public:
  virtual ~TDatabaseAccess() = default;
  // The field definition whose name equals the given one without regard to
  // case, or none.
  virtual const TDatabaseField* FindField(std::string_view name) = 0;
  // Every field definition in order.
  virtual int FieldCount() const = 0;
  virtual const TDatabaseField* FieldAt(int index) const = 0;
  // The current entry and the outside key of the record it refers to (-1
  // when the record did not come from an outside database); false when
  // there is no current entry or it refers to no record.
  virtual bool CurrentRecord(std::int32_t& entryId, std::int32_t& outsideKey) = 0;
  // A value of an entry's record; false when there is none.
  virtual bool GetValue(std::int32_t entryId, int valueIndex, std::string& value) = 0;
  virtual bool SetValue(std::int32_t entryId, int valueIndex, const std::string& value) = 0;
  // The open outside connection, or none.
  virtual const TOutsideConnection* OutsideConnection() const = 0;
  virtual void SetModified() = 0;
};

// One field update of an outside record. The names come from the
// connection and the field definitions; the value travels apart from them,
// so it never becomes part of the statement.
struct TOutsideFieldUpdate {
  void* Connection = nullptr;
  std::string DatabaseName;  // MySQL only
  std::string TableName;
  std::string KeyFieldName;
  std::int32_t Key = -1;
  std::string ValueType;  // "text", "date", "datetime", "time" or ""
  std::string Value;
  std::string FieldName;
};

class TOutsideDatabaseBridge {
 public:
  virtual ~TOutsideDatabaseBridge() = default;
  // False, with a message text, when the field was not updated or the
  // library behind the connection cannot be loaded.
  virtual bool UpdateOdbcField(const TOutsideFieldUpdate& update, std::string& message) = 0;
  virtual bool UpdateMySQLField(const TOutsideFieldUpdate& update, std::string& message) = 0;
};

// The installed bridge, or null.
TOutsideDatabaseBridge* OutsideDatabaseBridge();
TOutsideDatabaseBridge* SetOutsideDatabaseBridge(TOutsideDatabaseBridge* bridge);
