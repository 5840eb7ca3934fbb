#include "tests/support/book_builder.h"

#include <algorithm>

#include "book/stored_strings.h"
#include "platform/file.h"
#include "tests/support/record_io.h"

namespace testsupport {

namespace {

// The version position inside the book options at 16: length, flags and
// the two writer stamps come first.
constexpr std::int64_t kVersionBytesAt = 16 + 4 + 4 + 1 + 2;

// The record forms of a book version. From 5.5 on every record has its
// newest form; before, the readers' version gates leave parts out.
struct Form {
  int Major, Minor;
  bool Newer(int major, int minor) const {
    return static_cast<float>(Major) + static_cast<float>(Minor) * 0.1f >
           static_cast<float>(major) + static_cast<float>(minor) * 0.1f;
  }
  bool Newest() const { return Newer(5, 4); }
};

bool WriteActions(TFieldWriter& w, TSActionStructArrayManager& actions, const Form& f);

bool WriteAction(TFieldWriter& w, TActionStruct& a, const Form& f) {
  a.Flags |= TActionStruct::kPrintInfoStored | TActionStruct::kInfoTextStored;
  a.Flags2 |= TActionStruct::kTriggerStored | TActionStruct::kNameStored | TActionStruct::kPasswordStored |
              TActionStruct::kFtpServersStored | TActionStruct::kStrings2Stored | TActionStruct::kSubActionsStored;
  std::fill(std::begin(a.Reserved), std::end(a.Reserved), 0);
  bool ok = w.Int16(a.Kind) && w.Int32(a.TargetId) && w.UInt32(a.Flags) && w.Int32(a.Param) &&
            w.Int32(a.RangeHigh) && w.Int32(a.RangeLow) && w.Int16(static_cast<std::int16_t>(a.Ids.size()));
  for (std::int32_t id : a.Ids) ok = ok && w.Int32(id);
  ok = ok && w.Int16(a.PathMode1) && w.Int16(a.PathMode2) && w.String(a.File1) && w.String(a.File2) &&
       w.String(a.Caption) && w.String(a.Text) && w.UInt8(a.Wait) && w.UInt32(a.RepeatInterval) &&
       w.Int32(a.StartDelay);
  ok = ok && (f.Newer(3, 2) ? WriteStoredStrings(w, a.Strings1) : w.UInt16(0));
  ok = ok && w.UInt8(a.Separator) && w.Bytes(a.Reserved, sizeof a.Reserved) && w.UInt8(a.PrintInfo ? 1 : 0);
  if (ok && a.PrintInfo) ok = a.PrintInfo->Write(w);
  ok = ok && w.String(a.InfoText) && w.UInt32(a.Flags2) && w.UInt16(a.TriggerMessage) && w.UInt32(a.TriggerParam) &&
       w.UInt8(a.TriggerByte) && w.UInt16(a.TriggerWord) && w.String(a.Name) && w.Int32(0);
  if (ok && f.Newer(5, 0)) ok = a.FtpServers.Write(w);
  if (ok && f.Newer(5, 3)) ok = WriteStoredStrings(w, a.Strings2);
  return ok && w.String(a.Description) && WriteActions(w, *a.SubActions, f) && WriteStoredStrings(w, a.FieldBindings);
}

bool WriteActions(TFieldWriter& w, TSActionStructArrayManager& actions, const Form& f) {
  bool ok = w.UInt16(static_cast<std::uint16_t>(actions.Count()));
  for (int i = 0; ok && i < actions.Count(); ++i) ok = WriteAction(w, actions[i], f);
  return ok;
}

bool WriteMenuInForm(TFieldWriter& w, TZAVMenuDataManager& menu, bool wide, bool withoutActive, const Form& f) {
  if (f.Newest()) return WriteMenu(menu, w, wide, withoutActive);
  for (const auto& entry : menu.Entries)
    if (!entry->Actions.IsEmpty() && !f.Newer(5, 3)) return false;
  bool ok = true;
  const auto count = static_cast<std::uint16_t>(menu.Entries.size());
  if (wide)
    ok = w.UInt32(count);
  else
    ok = (withoutActive || w.UInt16(menu.Active)) && w.UInt16(count);
  for (const auto& entry : menu.Entries) ok = ok && entry->Write(w);
  return ok;
}

bool WriteProperty(TFieldWriter& w, TProperty& p, const Form& f) {
  p.Flags |= TProperty::kActionsStored | TProperty::kNameStored | TProperty::kTransitionsStored;
  p.Flags2 |= TProperty::kMenuStored | TProperty::kText5Stored | TProperty::kCreatedStored | TProperty::kCursorStored;
  bool ok = w.UInt32(p.Flags) && w.Int16(p.BorderType) && w.Size(p.SizePair) && w.Point(p.PointPair) &&
            w.UInt32(p.FillColour) && w.UInt8(p.Byte1) && w.UInt8(p.Byte2) && w.UInt8(p.Byte3) &&
            w.Bytes(p.OldName.data(), p.OldName.size()) && w.UInt8(p.ZoomMode) &&
            w.Bytes(p.Bytes3.data(), p.Bytes3.size());
  if (ok && f.Newer(3, 1)) ok = p.ToolTip.Write(w);
  ok = ok && WriteActions(w, p.Actions, f) && w.UInt32(p.Flags2) && w.String(p.Name) && w.UInt8(p.TransitionLookup) &&
       w.String(p.InTransition) && w.String(p.OutTransition) && w.String(p.InTransitionParams) &&
       w.String(p.OutTransitionParams) && WriteStoredStrings(w, p.Strings);
  if (ok && f.Newer(4, 9)) ok = WriteMenuInForm(w, p.Menu, false, true, f);
  if (ok && f.Newer(5, 0)) ok = w.String(p.Text5);
  return ok && w.Bytes(p.Created.data(), p.Created.size()) && w.Int16(p.CursorKind) && w.Int32(p.CursorId) &&
         w.String(p.CursorFile);
}

bool WriteHeaderRecord(TFieldWriter& w, TObjectInfo& info, const Form& f) {
  return info.WriteHeader(w) && info.Placement.Write(w) && WriteProperty(w, info.Property, f) && info.Timing.Write(w);
}

bool SchedulerHasActions(const TBookStructOptions& options) {
  return std::any_of(options.Scheduler.Entries.begin(), options.Scheduler.Entries.end(),
                     [](const TSchedulerInfo& e) { return !e.Actions.IsEmpty(); });
}

// The book options with their scheduler's actions in the form of the version:
// the record in the newest form around a scheduler written in that form.
bool WriteOptionsInForm(TFile& file, const TBookStructOptions& options, const Form& f) {
  constexpr std::size_t kDatesSize = 3 * 16;
  TBookStructOptions bare(options);
  for (TSchedulerInfo& entry : bare.Scheduler.Entries) entry.Actions.Flush();
  const std::string record = Written(bare);
  const std::string bareScheduler = Written(bare.Scheduler);
  if (record.size() < kDatesSize + bareScheduler.size()) return false;
  const std::size_t schedulerAt = record.size() - kDatesSize - bareScheduler.size();
  bool ok = true;
  const std::string scheduler = Written(
      [&](TFieldWriter& w) {
        const TScheduler& s = options.Scheduler;
        bool done = w.Int32(TScheduler::kVersion) && w.UInt8(s.AutostartShortcut) && w.UInt8(s.AutostartRunKey) &&
                    w.String(s.TaskName) && w.Int32(static_cast<std::int32_t>(s.Entries.size()));
        for (std::size_t i = 0; done && i < s.Entries.size(); ++i) {
          TSchedulerInfo fields = bare.Scheduler.Entries[i];
          // The entry without actions starts with an empty list (uint16 0).
          const std::string rest = Written(fields).substr(2);
          TSActionStructArrayManager actions(s.Entries[i].Actions);
          done = WriteActions(w, actions, f) && w.Bytes(rest.data(), rest.size());
        }
        return done;
      },
      &ok);
  std::string inForm = record.substr(0, schedulerAt) + scheduler + record.substr(record.size() - kDatesSize);
  inForm.replace(0, 4, Le32(static_cast<std::uint32_t>(inForm.size())));
  return ok && file.Seek(kBookOptionsOffset) == kBookOptionsOffset &&
         file.Write(inForm.data(), inForm.size()) == static_cast<long>(inForm.size());
}

struct Entry {
  TObjectInfo* Info;
  TData* Data;
  std::uint64_t InsertionOrder;
};

// In list order, the kept objects where the manager's writer puts them.
std::vector<Entry> EntriesOfScope(TObjectManager& m, std::uint32_t scope, bool needData) {
  std::vector<Entry> entries;
  for (const auto& object : m.Objects)
    if (object && ObjectScope(object->Property()) == scope)
      entries.push_back({&object->Info, object->Data, object->InsertionOrder});
  for (TKeptObject& kept : m.KeptObjects) {
    if (ObjectScope(kept.Info.Property) != scope || (!kept.Data && needData)) continue;
    const std::int16_t layer = kept.Info.Placement.Layer;
    auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
      const std::int16_t other = e.Info->Placement.Layer;
      return other > layer || (other == layer && e.InsertionOrder < kept.InsertionOrder);
    });
    entries.insert(at, {&kept.Info, kept.Data.get(), kept.InsertionOrder});
  }
  return entries;
}

// An offset table list (page lists) or a shared list with its head, the
// entries as the mode says.
enum class ListMode { PageObjects, PageData, SharedObjects, SharedHeaders };

bool WriteListInForm(TObjectManager& m, TFile& file, std::vector<Entry> entries, ListMode mode, const Form& f,
                     std::int32_t& offset) {
  const std::int64_t start = file.SeekToEnd();
  TFieldWriter w(file);
  const bool shared = mode == ListMode::SharedObjects || mode == ListMode::SharedHeaders;
  if (shared) {
    w.UInt32(RecordMagic);
    w.UInt16(static_cast<std::uint16_t>(entries.size()));
  }
  w.Int32(static_cast<std::int32_t>(start));
  const std::int64_t tableAt = w.Position();
  for (std::size_t i = 0; i < entries.size(); ++i) w.Int32(-1);
  std::vector<std::int32_t> positions;
  for (Entry& e : entries) {
    positions.push_back(static_cast<std::int32_t>(w.Position()));
    bool ok = mode == ListMode::PageData ? w.Int32(e.Info->Id) : WriteHeaderRecord(w, *e.Info, f);
    if (ok && mode != ListMode::SharedHeaders) {
      std::unique_ptr<TData> defaults;
      if (!e.Data) defaults = m.CreateData(e.Info->Type);
      TData* data = e.Data ? e.Data : defaults.get();
      ok = data && data->Write(w);
    }
    if (!ok) return false;
  }
  const std::int64_t end = w.Position();
  w.SeekTo(tableAt);
  for (std::int32_t position : positions) w.Int32(position);
  w.SeekTo(end);
  offset = static_cast<std::int32_t>(start);
  return w.Ok();
}

bool WritePageInForm(TBookWriter& writer, const Form& f, std::int32_t& offset) {
  TObjectManager& m = writer.Objects();
  TFile& file = writer.File();
  if (SchedulerHasActions(m.PageOptions) && !f.Newer(5, 3)) return false;
  for (const TToolPalButtonInfoManager& palette : m.Palettes)
    if (!palette.Buttons.empty() && !f.Newest()) return false;

  const std::int64_t start = file.SeekToEnd();
  TFieldWriter w(file);
  auto here = [&w]() { return static_cast<std::int32_t>(w.Position()); };
  TPageHeader h;
  bool ok = h.Write(w);
  h.BackgroundOffset = here();
  ok = ok && m.PageBackground.Write(w);
  h.HiddenIdsOffset = here();
  ok = ok && m.HiddenIds.Write(w);
  h.PageInfoOffset = here();
  ok = ok && WriteHeaderRecord(w, m.PageInfo, f) && (!f.Newer(2, 7) || m.PageDatabase.Write(w));
  std::vector<Entry> objects = EntriesOfScope(m, TProperty::kPageObject, false);
  std::vector<Entry> data = EntriesOfScope(m, TProperty::kSharedWithPageData, true);
  h.ObjectCount = static_cast<std::int16_t>(objects.size());
  h.DataCount = static_cast<std::int16_t>(data.size());
  ok = ok && WriteListInForm(m, file, objects, ListMode::PageObjects, f, h.ObjectListOffset) &&
       WriteListInForm(m, file, data, ListMode::PageData, f, h.DataListOffset);
  if (!ok) return false;

  const std::int64_t directory = w.Position();
  TSectionDirectory d;
  ok = WriteSectionDirectory(d, w);
  auto section = [&](int part) { d[part] = static_cast<std::int32_t>(w.Position() - directory); };
  for (int set = 0; set < TObjectManager::kPageActionSets; ++set) {
    section(TSectionDirectory::kActions1 + set);
    for (TActionStruct& action : m.PageActions[static_cast<std::size_t>(set)]) ok = ok && WriteAction(w, action, f);
  }
  section(TSectionDirectory::kPageMenu);
  ok = ok && WriteMenuInForm(w, m.PageMenu, false, false, f);
  section(TSectionDirectory::kTabOrder);
  ok = ok && m.TabOrder.Write(w);
  section(TSectionDirectory::kPageOptions);
  ok = ok && w.Int16(m.HasOwnOptions) && m.PageOptions.Write(w);
  section(TSectionDirectory::kContextMenu);
  ok = ok && WriteMenuInForm(w, m.PageContextMenu, false, false, f);
  section(TSectionDirectory::kPalettes);
  ok = ok && w.Int16(TObjectManager::kPaletteCount);
  for (int i = 0; i < TObjectManager::kPaletteCount; ++i) ok = ok && m.Palettes[static_cast<std::size_t>(i)].Write(w);
  section(TSectionDirectory::kStatusLine);
  ok = ok && w.Int16(1) && m.Palettes[TObjectManager::kStatusLine].Write(w);
  section(TSectionDirectory::kGroups);
  ok = ok && m.Groups.Write(w);
  const std::int64_t end = w.Position();
  ok = ok && w.SeekTo(directory) && WriteSectionDirectory(d, w);
  h.DirectoryOffset = static_cast<std::int32_t>(directory);
  h.RecordOffset = static_cast<std::int32_t>(start);
  h.RecordLength = static_cast<std::int32_t>(end - start);
  ok = ok && w.SeekTo(start) && h.Write(w) && w.SeekTo(end);
  offset = static_cast<std::int32_t>(start);
  return ok;
}

bool FinishInForm(TBookWriter& writer, const Form& f) {
  TObjectManager& m = writer.Objects();
  TFile& file = writer.File();
  TBookFile& book = writer.Book();
  TFieldWriter w(file);
  book.Header.PageTableOffset = static_cast<std::int32_t>(file.SeekToEnd());
  bool ok = book.WritePageTable(w) &&
            WriteListInForm(m, file, EntriesOfScope(m, TProperty::kSharedObject, false), ListMode::SharedObjects, f,
                            m.ObjectDirectory.SharedObjectsOffset) &&
            WriteListInForm(m, file, EntriesOfScope(m, TProperty::kSharedWithPageData, false),
                            ListMode::SharedHeaders, f, m.ObjectDirectory.SharedHeadersOffset);
  book.Header.ObjectDirectoryOffset = static_cast<std::int32_t>(file.SeekToEnd());
  ok = ok && m.ObjectDirectory.Write(w) && w.SeekTo(0) && book.Header.Write(w);
  return file.Close() && ok;
}

bool PatchVersion(std::string_view path, int major, int minor) {
  TFile file;
  if (!file.Open(path, TFile::ReadWrite | TFile::TypeBinary)) return false;
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor)};
  return file.Seek(kVersionBytesAt) == kVersionBytesAt && file.Write(bytes, 2) == 2 && file.Close();
}

}  // namespace

// --- builder ----------------------------------------------------------------------

BookBuilder::BookBuilder() { options_.Flags1 |= kOptRuntimeBook; }

BookBuilder& BookBuilder::Version(int major, int minor) {
  major_ = major;
  minor_ = minor;
  return *this;
}

BookBuilder& BookBuilder::Shared(BookFiller fill) {
  shared_ = std::move(fill);
  return *this;
}

BookBuilder& BookBuilder::Page(std::int32_t id, BookFiller fill) {
  pages_.push_back({id, std::move(fill)});
  return *this;
}

bool BookBuilder::Write(std::string_view path) const {
  const Form form{major_, minor_};
  if (!form.Newer(2, 4)) return false;
  TBookWriter writer;
  writer.Book().Options = options_;
  if (!writer.Create(path)) return false;
  if (!form.Newest() && SchedulerHasActions(options_) && !WriteOptionsInForm(writer.File(), options_, form))
    return false;
  if (shared_) shared_(writer);
  bool ok = true;
  for (const PagePlan& page : pages_) {
    writer.NewPage();
    if (page.Fill) page.Fill(writer);
    if (form.Newest()) {
      ok = ok && writer.WritePage(page.Id);
    } else {
      std::int32_t offset = -1;
      writer.Objects().PageInfo.Id = page.Id;
      ok = ok && WritePageInForm(writer, form, offset);
      writer.AddPageEntry(offset, page.Id);
    }
  }
  ok = ok && (form.Newest() ? writer.Finish() : FinishInForm(writer, form));
  const bool programVersion = major_ == kProgramVersionMajor && minor_ == kProgramVersionMinor;
  return ok && (programVersion || PatchVersion(path, major_, minor_));
}

TObjectInfo ObjectHeader(std::int16_t type, std::int32_t id, const TRect& rect, std::uint32_t scope,
                         std::int16_t layer) {
  TObjectInfo info;
  info.Type = type;
  info.Id = id;
  info.Placement.Rect = rect;
  info.Placement.Layer = layer;
  constexpr std::uint32_t kScopes = TProperty::kPageObject | TProperty::kSharedObject | TProperty::kSharedWithPageData;
  info.Property.Flags = (info.Property.Flags & ~kScopes) | scope;
  return info;
}

std::unique_ptr<TData> KeptRecord(std::string_view body, std::uint32_t flags) {
  auto data = std::make_unique<TKeptData>();
  data->Flags = flags;
  data->Body.assign(body.begin(), body.end());
  data->RecordLength = static_cast<std::int32_t>(TData::kHeadSize + body.size());
  return data;
}

// --- the opened book ----------------------------------------------------------------

OpenedBook::OpenedBook(std::string_view path, TWindow* pageWindow) : previous_(SetOpenBook(this)) {
  Status = Book.Open(path, nullptr);
  if (Status != TBookOpenStatus::Opened) return;
  Manager = std::make_unique<TObjectManager>(pageWindow, Book.File.get());
  Manager->BookOptions = &Book.Options;
  TFieldReader reader(*Book.File);
  if (!reader.SeekTo(Book.Header.ObjectDirectoryOffset) || !Manager->ObjectDirectory.Read(reader)) return;
  SharedListsRead = Manager->ReadSharedObjects(Manager->ObjectDirectory.SharedObjectsOffset, nullptr) &&
                    Manager->ReadSharedObjectHeaders(Manager->ObjectDirectory.SharedHeadersOffset);
}

OpenedBook::~OpenedBook() {
  Manager.reset();
  SetOpenBook(previous_);
}

bool OpenedBook::LoadPage(int index, const TObjectZoom* zoom) {
  if (!Manager || index < 0 || index >= static_cast<int>(Book.PageTable.size())) return false;
  Manager->ClearPageObjects();
  return Manager->LoadPage(Book.PageTable[static_cast<std::size_t>(index)].Offset, nullptr, zoom);
}

}  // namespace testsupport
