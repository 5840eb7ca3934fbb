#pragma once
// The action record and the action lists. Pages, page objects (in their
// display properties), menu entries, tool-palette buttons and timers carry
// lists of actions; the lists are stored inside their owners' records with
// no length of their own, so the stored form below must be exact. What an
// action does when it runs belongs to the action interpreter.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/field_io.h"
#include "base/strings.h"
#include "book/ftp_server_list.h"
#include "book/print_settings.h"
#include "shop/order_options.h"

class TBookStruct;
class TOpenBook;
class TSActionStructArrayManager;

// An event that fires actions: a window message and two qualifiers.
struct TActionEvent {
  std::uint16_t Message = 0;
  std::uint8_t Byte = 0;
  std::uint16_t Word = 0;
};

// The trigger messages and their editor texts.
struct TActionTrigger {
  std::uint16_t Message;
  const char* Text;
  std::uint8_t Flag;
};
extern const TActionTrigger ActionTriggers[3];
// The trigger table's flag of a message; 0 for one not in the table.
std::uint8_t ActionTriggerFlag(std::uint16_t message);
bool IsActionTriggerMessage(std::uint16_t message);

// The optional extension record of an action (kind 0: the order options
// of the shop, with their defaults); none for another kind.
std::unique_ptr<TUnknownStruct> CreateActionExtension(int kind);

class TActionStruct {
 public:
  // Flags.
  static constexpr std::uint32_t kEnabled = 0x1;
  static constexpr std::uint32_t kRepeat = 0x4000;
  static constexpr std::uint32_t kReportErrors = 0x40000;
  static constexpr std::uint32_t kPrintInfoStored = 0x8000000;
  static constexpr std::uint32_t kInfoTextStored = 0x20000000;
  static constexpr std::uint32_t kDefaultFlags = 0x100E8C;
  // Flags2.
  static constexpr std::uint32_t kTriggerStored = 0x400;
  static constexpr std::uint32_t kNameStored = 0x1000;
  static constexpr std::uint32_t kKeepRecordOnJump = 0x2000;
  static constexpr std::uint32_t kPasswordStored = 0x4000;
  static constexpr std::uint32_t kFtpServersStored = 0x8000;
  static constexpr std::uint32_t kStrings2Stored = 0x80000;
  static constexpr std::uint32_t kSubActionsStored = 0x200000;
  static constexpr std::uint32_t kMailThroughMapi = 0x400000;
  static constexpr std::uint32_t kDefaultFlags2 = 0x400005;

  static constexpr std::int16_t kDefaultKind = 9;
  static constexpr std::int16_t kRunExecutable = 13;
  static constexpr std::int16_t kExportRecord = 84;
  static constexpr std::int16_t kPressButton = -333;
  static constexpr std::int32_t kSenderBook = -1;

  // The defaults; the path modes are the open book's default mode (1 with
  // no book open).
  TActionStruct();
  TActionStruct(const TActionStruct& other);
  // Deep copy; the reserved bytes are not copied.
  TActionStruct& operator=(const TActionStruct& other);
  virtual ~TActionStruct();

  // The optional parts are read as the flags and the open book's version
  // say. False for a damaged record (a negative id count, counts that the
  // remaining bytes cannot hold); the fields not reached keep their values.
  virtual bool Read(TFieldReader& reader);
  // Sets the presence bits of the stored form.
  virtual bool Write(TFieldWriter& writer);
  // An enabled kind-13 action: its path modes that are not 0.
  virtual int CountReferencedFiles() const;
  virtual int QueryReserved() const { return 0; }

  // The print settings, created with their defaults when there are none.
  TBasePrintOutInfo& GetPrintInfo();
  // Hands the record id to the sub-actions; the export kind takes the value
  // of its bound field into File1.
  void BindToRecord(std::int32_t recordId);
  bool IsEnabled() const { return (Flags & kEnabled) != 0; }
  // Enabled, and the event is none or matches the trigger (the trigger
  // parameter is not compared).
  bool MatchesEvent(const TActionEvent* event) const;

  std::int16_t Kind = kDefaultKind;
  std::int32_t TargetId = 0;
  TBookStruct* Book = nullptr;  // run time: the book a queued copy was posted for
  // Run time: who posted the copy, the id of the object whose event fired
  // it or kSenderBook for the book (menus, palettes, page events, timers).
  std::int32_t Sender = kSenderBook;
  std::uint32_t Flags = kDefaultFlags;
  std::int32_t Param = 0;
  std::int32_t RangeHigh = -1;
  std::int32_t RangeLow = -1;
  std::vector<std::int32_t> Ids;  // at most 32767
  std::int16_t PathMode1 = 1;
  std::int16_t PathMode2 = 1;
  std::string File1;
  std::string File2;
  std::string Caption;
  std::string Text;
  std::uint8_t Wait = 0;
  std::int32_t StartDelay = 0;  // ms; the sort key of the lists
  std::uint32_t RepeatInterval = 1000;
  TUSStrings Strings1{true};
  TUSStrings Strings2{true};
  std::uint16_t TriggerMessage = 514;
  std::uint32_t TriggerParam = 0;
  std::uint8_t TriggerByte = 0;
  std::uint16_t TriggerWord = 0;
  std::unique_ptr<TBasePrintOutInfo> PrintInfo;
  std::uint8_t Reserved[4] = {};
  std::string InfoText;
  std::uint32_t Flags2 = kDefaultFlags2;
  std::uint8_t Separator = ',';
  std::string Name;
  std::string Description;
  TFTPTransferOptionsManager FtpServers;
  std::unique_ptr<TSActionStructArrayManager> SubActions;
  TUSStrings FieldBindings{true};
  std::unique_ptr<TUnknownStruct> Extension;

 private:
  void RebuildFtpServers(const std::vector<std::uint8_t>& credentials);
  void RegisterUsedFiles(TOpenBook& book) const;
};

// A list of owned actions kept sorted by StartDelay (signed); an action goes
// after every action whose delay is less or equal, so equal delays keep
// their order.
class TSActionStructArrayManager {
 public:
  TSActionStructArrayManager() = default;
  TSActionStructArrayManager(const TSActionStructArrayManager& other) { Assign(other); }
  TSActionStructArrayManager& operator=(const TSActionStructArrayManager& other) {
    Assign(other);
    return *this;
  }

  // Empties the list, then reads a uint16 count and the actions. False for
  // a damaged list (also sub-action lists nested more than 64 deep); the
  // actions read before the damage stay.
  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer) const;
  // Empties the list, then inserts a copy of each of the other's actions.
  void Assign(const TSActionStructArrayManager& other);
  // Sorted insert, taking ownership; false (the action is dropped) when the
  // list cannot grow or holds 65535 actions already.
  bool Add(std::unique_ptr<TActionStruct> action);
  void Flush() { actions_.clear(); }

  int Count() const { return static_cast<int>(actions_.size()); }
  bool IsEmpty() const { return actions_.empty(); }
  TActionStruct& operator[](int i) { return *actions_[static_cast<std::size_t>(i)]; }
  const TActionStruct& operator[](int i) const { return *actions_[static_cast<std::size_t>(i)]; }
  auto begin() const { return actions_.begin(); }
  auto end() const { return actions_.end(); }

 private:
  std::vector<std::unique_ptr<TActionStruct>> actions_;
};

// TActionStruct::BindToRecord for every action of a list, in order.
void ApplyRecordToActions(TSActionStructArrayManager& actions, std::int32_t recordId);
