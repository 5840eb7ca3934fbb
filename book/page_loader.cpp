// The page loader: everything of one page into the object manager, in the
// stored order and under the book's version gates, then the page's bars.
#include <cstdio>
#include <string>

#include "book/object_manager.h"
#include "book/open_book.h"
#include "book/page_load_services.h"
#include "book/page_queries.h"

void TObjectManager::ConvertLegacyMenuPositions() {
  // Older books give a position as "a,b": entries with the same a as the
  // last top-level entry become its children, b is the group.
  int number = 0;
  std::int32_t lastTop = -1;
  int lastTopNumber = -1;
  char text[64];
  for (const auto& entry : PageMenu.Entries) {
    if (entry->TreePosition.find(';') != std::string::npos) continue;
    std::int32_t a = 0, b = 0;
    ParseCommaPair(entry->TreePosition, &a, &b);
    entry->Group = static_cast<std::int16_t>(b);
    if (a == lastTop) {
      char parent[32];
      std::snprintf(parent, sizeof parent, "%d;1;", lastTopNumber);
      std::snprintf(text, sizeof text, "%d;1;%s", number, parent);
    } else {
      std::snprintf(text, sizeof text, "%d;1;-1;-1;", number);
      lastTop = a;
      lastTopNumber = number;
    }
    entry->TreePosition = text;
    ++number;
  }
}

void TObjectManager::ReadPageSections(TFieldReader& r, std::int32_t directoryOffset, bool& ok) {
  const std::int64_t extras = directoryOffset;
  const bool hasExtras = extras != -1;
  // Reads on where the part follows the one before; else seeks to it.
  auto locate = [&](int part) {
    if (!ok || !hasExtras) return ok;
    const std::int32_t value = SectionDirectory[part];
    if (value == -1 || value == r.Position() - extras) return true;
    ok = SeekInside(r, extras + value, 0);
    return ok;
  };
  auto gate = [&](int part, int major, int minor) {
    return ok && hasExtras && BookFileNewerThan(major, minor) && SectionDirectory[part] != -1 && locate(part);
  };

  if (BookFileNewerThan(2, 6) && hasExtras) {
    for (int set = 0; ok && set < kPageActionSets; ++set) {
      if (!locate(TSectionDirectory::kActions1 + set)) break;
      for (TActionStruct& action : PageActions[static_cast<std::size_t>(set)])
        if (ok && !action.Read(r)) ok = false;
    }
  }
  if (gate(TSectionDirectory::kPageMenu, 3, 1) && ReadMenu(PageMenu, r, false, false) < 0) ok = false;
  if (!ok) return;
  ConvertLegacyMenuPositions();
  if (gate(TSectionDirectory::kTabOrder, 3, 1) && !TabOrder.Read(r)) ok = false;

  PreviousPageHadOwnOptions = HasOwnOptions != 0 ? 1 : 0;
  HasOwnOptions = 0;
  if (gate(TSectionDirectory::kPageOptions, 3, 1) &&
      (!r.Int16(HasOwnOptions) || PageOptions.Read(r, true, PageInfo.Id) == TReadStatus::Damaged))
    ok = false;
  if (gate(TSectionDirectory::kContextMenu, 4, 9) && ReadMenu(PageContextMenu, r, false, false) < 0) ok = false;
  if (!ok || !BookFileNewerThan(5, 0)) return;

  for (TToolPalButtonInfoManager& palette : Palettes) palette.Reset();
  // The counts come from the file; more than the capacity is a damaged page.
  auto readBars = [&](int part, int first, int capacity) {
    if (!gate(part, 5, 0)) return;
    std::uint16_t count = 0;
    if (!r.UInt16(count) || count > capacity) {
      ok = false;
      return;
    }
    for (int i = 0; ok && i < count; ++i)
      if (!Palettes[static_cast<std::size_t>(first + i)].Read(r)) ok = false;
  };
  readBars(TSectionDirectory::kPalettes, 0, kPaletteCount);
  readBars(TSectionDirectory::kStatusLine, kStatusLine, 1);
  if (gate(TSectionDirectory::kGroups, 5, 0) && !Groups.Read(r)) ok = false;
}

bool TObjectManager::LoadPage(std::int32_t pageOffset, TPageHeader* headerOut, const TObjectZoom* zoom) {
  if (!BookFile || !BookFile->IsOpen()) return false;
  // The page's records are read through one buffer, the bars and hooks after.
  const bool recordsRead = [&] {
    const TBufferedBookRead buffered(*this);
    TPageHeader read;
    if (!ReadPageHeader(pageOffset, read)) return false;
    (headerOut ? *headerOut : PageHeader) = read;
    if (!ReadRecordAt(read.BackgroundOffset, PageBackground) || !ReadIdListAt(read.HiddenIdsOffset, HiddenIds) ||
        !ReadObjectInfoAt(read.PageInfoOffset, PageInfo))
      return false;
    TFieldReader reader = BookReader();
    if (BookFileNewerThan(2, 7)) {
      if (!PageDatabase.Read(reader)) return false;
      if (TPageDatabaseLink* link = PageDatabaseLink()) link->OpenPageDatabase(*this, PageDatabase);
    }
    if (!LoadPageObjects(read.ObjectListOffset, read.ObjectCount, nullptr, true, zoom)) return false;
    if (!ReloadObjectData(read.DataListOffset, read.DataCount, nullptr, true, zoom != nullptr)) return false;

    SectionDirectory.Reset();
    if (BookFileNewerThan(2, 6)) {
      if (read.DirectoryOffset == -1) {
        ClearPageActions();
      } else if (!SeekInside(reader, read.DirectoryOffset, 24) || !ReadSectionDirectory(SectionDirectory, reader)) {
        return false;
      }
    }
    bool ok = true;
    ReadPageSections(reader, read.DirectoryOffset, ok);
    return ok;
  }();
  if (!recordsRead) return false;

  if (!DesignMode) {
    if (TPageBarsBuilder* bars = PageBarsBuilder()) {
      bars->BuildMenuBar(*this);
      bars->BuildControlBars(*this, HasActivePalettes());
    }
    for (const auto& object : Objects)
      if (object && IsValidObjectType(object->Info.Type))
        if (TObjectPageLoadedHook hook = ObjectPageLoadedHooks[object->Info.Type]) hook(*object);
  }

  PressedObject = nullptr;
  KeyFocusObject = nullptr;
  KeyboardMove = 0;
  TabPosition = -1;
  std::int32_t first = 0;
  if (TabOrder.Count > 1 && TabOrder.Get(0, &first))
    if (TObjectElement* object = FindObject(first)) SetKeyFocusObject(object);
  return true;
}
