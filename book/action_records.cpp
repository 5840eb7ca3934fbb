/*
 * Stores, loads, copies and sorts action records and their lists. An action owns a list of
 * sub-actions, so reading, writing, copying and binding to a record all recurse through the same
 * pair of classes. Read takes a fixed head and then the parts that the flags and the open book's
 * version announce, while Write sets the flags and puts out every part in one layout. Both must
 * keep the same field order, because nothing in the record marks where a field begins. While the
 * open book collects used files, a successful Read also registers the files of an enabled action.
 */
#include "book/action_records.h"

#include <cstdlib>
#include <new>

#include "base/files.h"
#include "book/database_access.h"
#include "book/open_book.h"
#include "book/stored_strings.h"

// The first text is split into two literals because a hex escape takes every hex digit that
// follows: unsplit, the c of \"ckt\" would become part of the escape.
const TActionTrigger ActionTriggers[3] = {
    {513, "Linke Maustaste gedr\xFC" "ckt", 1},
    {514, "Linke Maustaste losgelassen", 1},
    {515, "Linke Maustaste Doppelklick", 1},
};

std::uint8_t ActionTriggerFlag(std::uint16_t message) {
  for (const TActionTrigger& t : ActionTriggers)
    if (t.Message == message) return t.Flag;
  return 0;
}

bool IsActionTriggerMessage(std::uint16_t message) {
  for (const TActionTrigger& t : ActionTriggers)
    if (t.Message == message) return true;
  return false;
}

namespace {

// A stored action takes at least its first seven rows (up to the id count).
constexpr std::uint64_t kMinStoredAction = 24;

// Sub-action lists nest; a damaged record could nest them until the stack
// runs out, so deeper lists count as damage.
constexpr int kMaxListNesting = 64;
// Counted per thread, so lists read at the same time on different threads do not add to each
// other's depth.
thread_local int g_listNesting = 0;

// The destructor lowers the count on every way out of the list's Read, early returns included. A
// copy would lower it twice, so copying is ruled out.
struct TNestingGuard {
  TNestingGuard() { ++g_listNesting; }
  ~TNestingGuard() { --g_listNesting; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;
};

void TrimRight(std::string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

void Trim(std::string& s) {
  TrimRight(s);
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  s.erase(0, i);
}

// The pieces between separators; no piece after a final separator.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // With ';' as separator, \"a;;b;\" gives \"a\", an empty piece and \"b\"; an empty text gives no
  // pieces.
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Older books kept switches as texts; they read as their leading digits.
bool ReadsAsOne(const std::string& text) { return std::atoi(text.c_str()) == 1; }

// The action's lists always allow duplicates, so the copy is the source's
// strings in order.
void CopyStrings(TUSStrings& target, const TUSStrings& source) {
  target = TUSStrings(source.Items());
  target.SetAllowDuplicates(true);
}

}  // namespace

std::unique_ptr<TUnknownStruct> CreateActionExtension(int kind) {
  if (kind == kOrderOptionsKind) return std::make_unique<TBestellArten>();
  return nullptr;
}

// --- TActionStruct ----------------------------------------------------------

TActionStruct::TActionStruct() : SubActions(std::make_unique<TSActionStructArrayManager>()) {
  if (TOpenBook* book = OpenBook()) PathMode1 = PathMode2 = book->DefaultPathMode();
}

// The default constructor runs first because the assignment dereferences SubActions, which must
// exist by then.
TActionStruct::TActionStruct(const TActionStruct& other) : TActionStruct() { *this = other; }

TActionStruct::~TActionStruct() = default;

TActionStruct& TActionStruct::operator=(const TActionStruct& o) {
  if (&o == this) return *this;
  Ids = o.Ids;
  // Each record owns its print settings, so the copy gets its own object or none.
  PrintInfo = o.PrintInfo ? std::make_unique<TBasePrintOutInfo>(*o.PrintInfo) : nullptr;
  Book = o.Book;
  Sender = o.Sender;
  Kind = o.Kind;
  TargetId = o.TargetId;
  Flags = o.Flags;
  Param = o.Param;
  RangeHigh = o.RangeHigh;
  RangeLow = o.RangeLow;
  PathMode1 = o.PathMode1;
  PathMode2 = o.PathMode2;
  File1 = o.File1;
  File2 = o.File2;
  Caption = o.Caption;
  Text = o.Text;
  Wait = o.Wait;
  RepeatInterval = o.RepeatInterval;
  StartDelay = o.StartDelay;
  CopyStrings(Strings1, o.Strings1);
  CopyStrings(Strings2, o.Strings2);
  CopyStrings(FieldBindings, o.FieldBindings);
  InfoText = o.InfoText;
  Flags2 = o.Flags2;
  Separator = o.Separator;
  TriggerMessage = o.TriggerMessage;
  TriggerParam = o.TriggerParam;
  TriggerByte = o.TriggerByte;
  TriggerWord = o.TriggerWord;
  Name = o.Name;
  Description = o.Description;
  FtpServers.Assign(o.FtpServers);
  // Copies the whole tree below, since each copied sub-action assigns its own list in turn.
  SubActions->Assign(*o.SubActions);
  if (o.Extension) {
    // A kind that the factory does not know gives null, and then nothing is copied.
    if (!Extension) Extension = CreateActionExtension(o.Extension->GetKind());
    if (Extension) Extension->CopyFrom(o.Extension.get());
  }
  return *this;
}

bool TActionStruct::Read(TFieldReader& r) {
  Ids.clear();
  std::int16_t idCount = 0;
  if (!r.Int16(Kind) || !r.Int32(TargetId) || !r.UInt32(Flags) || !r.Int32(Param) || !r.Int32(RangeHigh) ||
      !r.Int32(RangeLow) || !r.Int16(idCount))
    return false;
  // A negative count ends the record: nothing after it can be trusted.
  if (idCount < 0) return false;
  if (idCount > 0) {
    // Checked before allocating, so a damaged count cannot ask for memory that the record could
    // not fill: 1000 ids need 4000 remaining bytes.
    if (static_cast<std::uint64_t>(idCount) * 4 > r.Remaining()) return false;
    // Filled aside and moved in when complete; a failure halfway leaves Ids empty rather than
    // partly read.
    std::vector<std::int32_t> ids(static_cast<std::size_t>(idCount));
    for (auto& id : ids)
      if (!r.Int32(id)) return false;
    Ids = std::move(ids);
  }
  if (!r.Int16(PathMode1) || !r.Int16(PathMode2) || !r.String(File1) || !r.String(File2) || !r.String(Caption) ||
      !r.String(Text) || !r.UInt8(Wait) || !r.UInt32(RepeatInterval) || !r.Int32(StartDelay))
    return false;
  TOpenBook* book = OpenBook();
  if (book) {
    // Books newer than 3.2 store a string list here, older ones a single 16-bit value, which must
    // still be consumed to keep the following fields aligned.
    if (book->IsFileNewerThan(3, 2)) {
      if (!ReadStoredStrings(r, Strings1)) return false;
    } else {
      std::uint16_t skipped;
      if (!r.UInt16(skipped)) return false;
    }
  }
  if (!r.UInt8(Separator) || !r.Bytes(Reserved, sizeof Reserved)) return false;
  // Two stages: the flag says that a presence byte is stored, and that byte says whether the
  // settings follow.
  if (Flags & kPrintInfoStored) {
    std::uint8_t present = 0;
    if (!r.UInt8(present)) return false;
    if (present && !GetPrintInfo().Read(r)) return false;
  }
  // Flags2 is stored only along with the info text and decides all the parts below. Without it a
  // fresh record keeps kDefaultFlags2, which has none of the stored bits set, so those parts are
  // not read.
  if ((Flags & kInfoTextStored) && (!r.String(InfoText) || !r.UInt32(Flags2))) return false;
  if ((Flags2 & kTriggerStored) &&
      (!r.UInt16(TriggerMessage) || !r.UInt32(TriggerParam) || !r.UInt8(TriggerByte) || !r.UInt16(TriggerWord)))
    return false;
  if ((Flags2 & kNameStored) && !r.String(Name)) return false;
  std::vector<std::uint8_t> password;
  if (Flags2 & kPasswordStored) {
    std::int32_t m = 0;
    if (!r.Int32(m)) return false;
    // A length of zero or less means no password bytes follow. The bytes are only kept for
    // RebuildFtpServers and have no field of their own.
    if (m > 0) {
      if (static_cast<std::uint64_t>(m) > r.Remaining()) return false;
      password.resize(static_cast<std::size_t>(m));
      if (!r.Bytes(password.data(), password.size())) return false;
    }
  }
  if ((Flags2 & kFtpServersStored) && book && book->IsFileNewerThan(5, 0)) {
    if (!FtpServers.Read(r)) return false;
  } else {
    // Takes the server from Strings1, so it has to come after that list has been read.
    RebuildFtpServers(password);
  }
  if ((Flags2 & kStrings2Stored) && book && book->IsFileNewerThan(5, 3)) {
    if (!ReadStoredStrings(r, Strings2)) return false;
  } else {
    Strings2.Flush();
    // Books without the second list had a single file, which becomes its one entry.
    Strings2.Add(File1);
  }
  if (Flags2 & kSubActionsStored) {
    SubActions->Flush();
    if (!r.String(Description) || !SubActions->Read(r) || !ReadStoredStrings(r, FieldBindings)) return false;
  }
  // The extension is not part of the stored form, so one left from earlier use must not outlive
  // the new contents.
  Extension.reset();
  // Must come last, because the file names may sit in Strings2 or FtpServers. Sub-actions are not
  // visited here: each one registered its own files during its own Read.
  if (book && book->CollectingUsedFiles() && IsEnabled()) RegisterUsedFiles(*book);
  return true;
}

bool TActionStruct::Write(TFieldWriter& w) {
  // The bits have to be set before Flags and Flags2 go out, as Read relies on them to find the
  // optional parts. This changes the record itself, even when the writing then fails.
  Flags |= kPrintInfoStored | kInfoTextStored;
  Flags2 |= kTriggerStored | kNameStored | kPasswordStored | kFtpServersStored | kStrings2Stored | kSubActionsStored;
  std::fill(std::begin(Reserved), std::end(Reserved), 0);
  // The count is stored as a signed 16-bit number: 32768 ids would come back as -32768, which Read
  // rejects.
  if (Ids.size() > 0x7FFF) return false;
  // The chain stops at the first failed write. Its order, and that of the two chains below, must
  // follow Read exactly.
  bool ok = w.Int16(Kind) && w.Int32(TargetId) && w.UInt32(Flags) && w.Int32(Param) && w.Int32(RangeHigh) &&
            w.Int32(RangeLow) && w.Int16(static_cast<std::int16_t>(Ids.size()));
  for (std::size_t i = 0; ok && i < Ids.size(); ++i) ok = w.Int32(Ids[i]);
  ok = ok && w.Int16(PathMode1) && w.Int16(PathMode2) && w.String(File1) && w.String(File2) && w.String(Caption) &&
       w.String(Text) && w.UInt8(Wait) && w.UInt32(RepeatInterval) && w.Int32(StartDelay) &&
       WriteStoredStrings(w, Strings1) && w.UInt8(Separator) && w.Bytes(Reserved, sizeof Reserved) &&
       w.UInt8(PrintInfo ? 1 : 0);
  if (ok && PrintInfo) ok = PrintInfo->Write(w);
  // The Int32(0) is an empty password length; the server list follows in its own form. The layout
  // as a whole is the one Read expects with an open book newer than 5.3.
  return ok && w.String(InfoText) && w.UInt32(Flags2) && w.UInt16(TriggerMessage) && w.UInt32(TriggerParam) &&
         w.UInt8(TriggerByte) && w.UInt16(TriggerWord) && w.String(Name) && w.Int32(0) && FtpServers.Write(w) &&
         WriteStoredStrings(w, Strings2) && w.String(Description) && SubActions->Write(w) &&
         WriteStoredStrings(w, FieldBindings);
}

int TActionStruct::CountReferencedFiles() const {
  if (!IsEnabled() || Kind != kRunExecutable) return 0;
  return (PathMode1 != 0 ? 1 : 0) + (PathMode2 != 0 ? 1 : 0);
}

TBasePrintOutInfo& TActionStruct::GetPrintInfo() {
  // Creating the settings also changes what is stored, since Write puts them out whenever the
  // object exists.
  if (!PrintInfo) PrintInfo = std::make_unique<TBasePrintOutInfo>();
  return *PrintInfo;
}

bool TActionStruct::MatchesEvent(const TActionEvent* event) const {
  if (!IsEnabled()) return false;
  return !event ||
         (event->Message == TriggerMessage && event->Byte == TriggerByte && event->Word == TriggerWord);
}

void TActionStruct::RebuildFtpServers(const std::vector<std::uint8_t>& credentials) {
  const int n = Strings1.Count();
  // Strings1 holds the server at 0, switches at 1 to 3 and the file lines at 5. With fewer than
  // five strings none of it is used, the server stays empty and no entry is appended.
  const bool full = n > 4;
  FtpServers.UseUserPassword = full && ReadsAsOne(Strings1.GetAt(1)) ? 1 : 0;
  FtpServers.ShowResult = full && ReadsAsOne(Strings1.GetAt(2)) ? 1 : 0;
  TFTPTransferOptions entry;
  entry.Server = full ? Strings1.GetAt(0) : std::string();
  entry.Passive = full && ReadsAsOne(Strings1.GetAt(3)) ? 1 : 0;
  entry.Credentials = credentials;
  if (n >= 6) {
    // Each line is a file and its target folder: \"a.txt;in\" adds one pair, while \"a.txt\" alone
    // has one piece and is skipped.
    for (const std::string& line : SplitAt(Strings1.GetAt(5), '\n')) {
      std::vector<std::string> parts = SplitAt(line, ';');
      if (parts.size() < 2) continue;
      TrimRight(parts[0]);
      TrimRight(parts[1]);
      entry.Files.Add(parts[0]);
      entry.TargetFolders.Add(parts[1]);
    }
    // File and folder belong together by index. If the counts differ the pairing is lost, so both
    // lists are emptied.
    if (entry.Files.Count() != entry.TargetFolders.Count()) {
      entry.Files.Flush();
      entry.TargetFolders.Flush();
    }
  }
  if (!entry.Server.empty()) FtpServers.Append(entry);
}

void TActionStruct::RegisterUsedFiles(TOpenBook& book) const {
  auto file = [&book](const std::string& path, int mode, TUsedFileKind kind = TUsedFileKind::File) {
    book.RegisterUsedFile(path, mode, kind);
  };
  switch (Kind) {
    case 13:
      file(File2, PathMode2);
      file(File1, PathMode1);
      return;
    case 14:
      file(File1, PathMode1);
      return;
    case 21: {
      std::string project;
      ChangeFileExtension(File1, project, ".zrt");
      // Falls back to File1 when no name with the .zrt extension could be formed.
      file(project.empty() ? File1 : project, -1);
      return;
    }
    case 42: {
      file(File1, -1);
      for (const char* extension : {".tmp", ".dat"}) {
        std::string other;
        ChangeFileExtension(File1, other, extension);
        if (!other.empty()) file(other, -1);
      }
      return;
    }
    case 34:
      file(File1, -1, TUsedFileKind::BitmapContainer);
      return;
    case 75:
    case 99:
    case 100:
    case 101:
      file(File1, -1, TUsedFileKind::SlidePlaylist);
      return;
    case 15: case 22: case 26: case 28: case 35: case 41: case 46: case 63: case 77: case 94:
      file(File1, -1);
      return;
    case 16: {
      // Trimmed in a copy, as this method must not change the record.
      std::string folder = File1;
      TrimRight(folder);
      file(folder, PathMode1, (Flags & 0x4) ? TUsedFileKind::FolderWithSubfolders : TUsedFileKind::Folder);
      return;
    }
    case 80:
      if (Flags2 & kMailThroughMapi)
        for (const std::string& attachment : Strings2) file(attachment, -1);
      return;
    case 82:
      // Names are taken by value because Trim alters them. A trailing backslash marks a folder:
      // \"in\\\" is registered as one, \"in\\a.txt\" as a file.
      for (const TFTPTransferOptions& entry : FtpServers.Entries)
        for (std::string name : entry.Files) {
          Trim(name);
          if (!name.empty() && name.back() == '\\')
            file(name, PathMode1,
                 (entry.EntryFlags & TFTPTransferOptions::kWithSubfolders) ? TUsedFileKind::FolderWithSubfolders
                                                                           : TUsedFileKind::Folder);
          else
            file(name, PathMode1);
        }
      return;
    case 83:
      file(File1, 3);
      book.RegisterDatabaseFiles(File1);
      return;
    default:
      return;
  }
}

void TActionStruct::BindToRecord(std::int32_t recordId) {
  // Comes before the early returns, so the sub-actions are bound whatever the kind of this action.
  // Each passes the id on to its own list.
  ApplyRecordToActions(*SubActions, recordId);
  TOpenBook* book = OpenBook();
  if (!book || Kind != kExportRecord) return;
  std::string field = FieldBindings.GetAt(0);
  TrimRight(field);
  if (field.empty()) return;
  std::string value;
  if (TDatabaseAccess* db = book->Database()) {
    if (const TDatabaseField* info = db->FindField(field))
      if (!db->GetValue(recordId, info->ValueIndex, value)) value.clear();
  }
  // Overwritten even when no value was found, so the path of a previously bound record does not
  // linger.
  File1 = value;
  book->ResolvePath(File1, -1, false);
}

// --- lists ------------------------------------------------------------------

bool TSActionStructArrayManager::Read(TFieldReader& r) {
  actions_.clear();
  const TNestingGuard nesting;
  // The guard has already counted this list, the outermost being number 1, so 64 nested lists pass
  // and the 65th fails.
  if (g_listNesting > kMaxListNesting) return false;
  std::uint16_t count = 0;
  if (!r.UInt16(count)) return false;
  // The fixed head takes 2 + 5 x 4 + 2 = 24 bytes, so 1000 actions need at least 24000. This
  // rejects an absurd count early; a shortage further on is caught by the reads themselves.
  if (static_cast<std::uint64_t>(count) * kMinStoredAction > r.Remaining()) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    // A new object for each round, so that parts missing from one stored action hold defaults and
    // not its predecessor's values.
    TActionStruct action;
    if (!action.Read(r)) return false;
    Add(std::make_unique<TActionStruct>(action));
  }
  return true;
}

bool TSActionStructArrayManager::Write(TFieldWriter& w) const {
  if (actions_.size() > 0xFFFF || !w.UInt16(static_cast<std::uint16_t>(actions_.size()))) return false;
  // The list is const but its actions are not: their Write sets the presence bits in them.
  for (const auto& action : actions_)
    if (!action->Write(w)) return false;
  return true;
}

void TSActionStructArrayManager::Assign(const TSActionStructArrayManager& other) {
  // Without this test, assigning a list to itself would clear the source before it is copied.
  if (&other == this) return;
  actions_.clear();
  for (const auto& action : other.actions_) Add(std::make_unique<TActionStruct>(*action));
}

bool TSActionStructArrayManager::Add(std::unique_ptr<TActionStruct> action) {
  if (!action || actions_.size() >= 0xFFFF) return false;
  // Searches from the end, so input that is already sorted is simply appended. With delays 0, 100,
  // 100, 500, a new 100 stops at the second 100 and goes in before the 500.
  auto at = actions_.end();
  while (at != actions_.begin() && (*(at - 1))->StartDelay > action->StartDelay) --at;
  try {
    actions_.insert(at, std::move(action));
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes a plain false; the action is held by the parameter and is
    // deleted with it.
    return false;
  }
  return true;
}

void ApplyRecordToActions(TSActionStructArrayManager& actions, std::int32_t recordId) {
  for (const auto& action : actions) action->BindToRecord(recordId);
}
