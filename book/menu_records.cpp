#include "book/menu_records.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/files.h"
#include "base/picture_access.h"
#include "base/window_helpers.h"
#include "book/open_book.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

// An entry takes at least its action count, title, tree position, object
// id, flags and reserved bytes.
constexpr std::uint64_t kMinStoredEntry = 2 + 2 + 2 + 4 + 4 + TZAVMenuData::kReservedSize;

std::unique_ptr<TDib> CopyDib(const std::unique_ptr<TDib>& dib) {
  return dib ? std::make_unique<TDib>(*dib) : nullptr;
}

bool ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (name.empty() || !FileExists(name) || IsDirectory(name)) return false;
  TFile file;
  if (!file.Open(name, TFile::ReadOnly | TFile::ShareDenyNone)) return false;
  const std::int64_t length = file.Length();
  if (length < 0 || length > 0x7FFFFFFF) return false;
  bytes.resize(static_cast<std::size_t>(length));
  if (length > 0 && file.Read(bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace

// --- embedded pictures --------------------------------------------------------

bool ReadEmbeddedPictureFile(TFieldReader& reader, std::string& name, std::unique_ptr<TDib>& picture) {
  picture.reset();
  std::int32_t length = 0;
  if (!reader.String(name)) return false;
  // The stored name as every other file name of the book.
  if (TOpenBook* book = OpenBook()) book->ResolvePath(name, -1, false);
  if (!reader.Int32(length)) return false;
  if (length < 0 || static_cast<std::uint64_t>(length) > reader.Remaining()) return false;
  if (length == 0) return true;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (!reader.Bytes(bytes.data(), bytes.size())) return false;

  picture.reset(LoadPictureFromBytes(name, bytes.data(), bytes.size()));
  return true;
}

bool WriteEmbeddedPictureFile(TFieldWriter& writer, const std::string& name) {
  std::vector<std::uint8_t> bytes;
  ReadWholeFile(name, bytes);
  return writer.String(name) && writer.Int32(static_cast<std::int32_t>(bytes.size())) &&
         writer.Bytes(bytes.data(), bytes.size());
}

// --- entries ----------------------------------------------------------------

TZAVMenuData::TZAVMenuData() { InitFontData(Font, 17, true, nullptr); }

TZAVMenuData::TZAVMenuData(const TZAVMenuData& other) : TZAVMenuData() { *this = other; }

TZAVMenuData& TZAVMenuData::operator=(const TZAVMenuData& o) {
  if (&o == this) return *this;
  Actions.Assign(o.Actions);
  Title = o.Title;
  TreePosition = o.TreePosition;
  ObjectId = o.ObjectId;
  Flags = o.Flags;
  Submenu = o.Submenu;
  Group = o.Group;
  Picture1 = CopyDib(o.Picture1);
  Picture1File = o.Picture1File;
  Picture2 = CopyDib(o.Picture2);
  Picture2File = o.Picture2File;
  Reserved = o.Reserved;
  HotCtrl = o.HotCtrl;
  HotAlt = o.HotAlt;
  HotShift = o.HotShift;
  HotChar = o.HotChar;
  HotVirtualKey = o.HotVirtualKey;
  HotExtra = o.HotExtra;
  EntryId = o.EntryId;
  StatusText = o.StatusText;
  Font = o.Font;
  SideTitle = o.SideTitle;
  SideTitleData = o.SideTitleData;
  SideTitleStyle = o.SideTitleStyle;
  CommandId = -1;
  return *this;
}

int TZAVMenuData::TreeIndex() const {
  int fields = 0;
  for (std::size_t start = 0; start < TreePosition.size();) {
    std::size_t end = TreePosition.find(';', start);
    if (end == std::string::npos) end = TreePosition.size();
    ++fields;
    start = end + 1;
  }
  return fields < 4 ? -1 : std::atoi(TreePosition.c_str());
}

bool TZAVMenuData::Read(TFieldReader& r) {
  if (!Actions.Read(r) || !r.String(Title) || !r.String(TreePosition) || !r.Int32(ObjectId) || !r.UInt32(Flags) ||
      !r.Bytes(Reserved.data(), Reserved.size()))
    return false;
  if ((Flags & kGroupStored) && !r.Int16(Group)) return false;
  if ((Flags & kPicture1Stored) && HasPictureBlocks() && !ReadEmbeddedPictureFile(r, Picture1File, Picture1))
    return false;
  if ((Flags & kHotKeyStored) && (!r.UInt8(HotCtrl) || !r.UInt8(HotAlt) || !r.UInt8(HotShift) ||
                                  !r.UInt32(HotChar) || !r.UInt32(HotVirtualKey) || !r.UInt8(HotExtra)))
    return false;
  if ((Flags & kEntryIdStored) && !r.Int32(EntryId)) return false;
  if (EntryId == -1)
    if (TOpenBook* book = OpenBook()) EntryId = book->NextMenuEntryId();
  if ((Flags & kStatusTextStored) && !r.String(StatusText)) return false;
  if ((Flags & kPicture2Stored) && HasPictureBlocks() &&
      (!ReadEmbeddedPictureFile(r, Picture2File, Picture2) || !r.FontData(Font)))
    return false;
  if ((Flags & kSideTitleStored) && (!r.String(SideTitle) || !r.Int32(SideTitleData[0]) ||
                                     !r.Int32(SideTitleData[1]) || !r.UInt16(SideTitleStyle)))
    return false;
  return true;
}

bool TZAVMenuData::Write(TFieldWriter& w) {
  Flags |= kStoredBlocks;
  bool ok = Actions.Write(w) && w.String(Title) && w.String(TreePosition) && w.Int32(ObjectId) && w.UInt32(Flags) &&
            w.Bytes(Reserved.data(), Reserved.size()) && w.Int16(Group);
  if (ok && HasPictureBlocks()) ok = WriteEmbeddedPictureFile(w, Picture1File);
  ok = ok && w.UInt8(HotCtrl) && w.UInt8(HotAlt) && w.UInt8(HotShift) && w.UInt32(HotChar) &&
       w.UInt32(HotVirtualKey) && w.UInt8(HotExtra) && w.Int32(EntryId) && w.String(StatusText);
  if (ok && HasPictureBlocks()) ok = WriteEmbeddedPictureFile(w, Picture2File) && w.FontData(Font);
  return ok && w.String(SideTitle) && w.Int32(SideTitleData[0]) && w.Int32(SideTitleData[1]) &&
         w.UInt16(SideTitleStyle);
}

void InsertMenuEntry(TZAVMenuEntries& entries, std::unique_ptr<TZAVMenuData> entry) {
  const int index = entry->TreeIndex();
  auto at = std::upper_bound(entries.begin(), entries.end(), index,
                             [](int i, const std::unique_ptr<TZAVMenuData>& e) { return i < e->TreeIndex(); });
  entries.insert(at, std::move(entry));
}

void CopyMenuEntries(const TZAVMenuEntries& source, TZAVMenuEntries& target) {
  if (&source == &target) return;
  target.clear();
  for (const auto& entry : source) target.push_back(std::make_unique<TZAVMenuData>(*entry));
}

// --- menus ------------------------------------------------------------------

void TZAVMenuDataManager::Assign(const TZAVMenuDataManager& o) {
  if (&o == this) return;
  Entries.clear();
  for (const auto& entry : o.Entries) Entries.push_back(std::make_unique<TZAVMenuData>(*entry));
  Active = o.Active;
  Style = o.Style;
  Title = o.Title;
  PictureWidth = o.PictureWidth;
  PictureHeight = o.PictureHeight;
  DrawMode = o.DrawMode;
  TitleStyle = o.TitleStyle;
}

TZAVMenuData* TZAVMenuDataManager::FindByIndex(int index) const {
  auto at = std::lower_bound(Entries.begin(), Entries.end(), index,
                             [](const std::unique_ptr<TZAVMenuData>& e, int i) { return e->TreeIndex() < i; });
  return at != Entries.end() && (*at)->TreeIndex() == index ? at->get() : nullptr;
}

bool TZAVMenuDataManager::IsSubmenu(const TZAVMenuData& entry) const {
  const int index = entry.TreeIndex();
  if (index < 0) return false;
  for (const auto& other : Entries) {
    if (other.get() == &entry) continue;
    // The parent index is the third number of the position.
    const std::string& p = other->TreePosition;
    std::size_t at = 0;
    for (int skip = 0; skip < 2 && at != std::string::npos; ++skip) {
      at = p.find(';', at);
      if (at != std::string::npos) ++at;
    }
    if (at != std::string::npos && other->TreeIndex() >= 0 && std::atoi(p.c_str() + at) == index) return true;
  }
  return false;
}

int ReadMenu(TZAVMenuDataManager& menu, TFieldReader& r, bool wide, bool withoutActive) {
  menu.Entries.clear();
  if (BookFileNewerThan(5, 4) &&
      (!r.UInt32(menu.Style) || !r.String(menu.Title) || !r.Int32(menu.PictureWidth) ||
       !r.Int32(menu.PictureHeight) || !r.UInt16(menu.DrawMode) || !r.UInt16(menu.TitleStyle)))
    return -1;
  std::int16_t count = 0;
  if (wide) {
    std::uint32_t stored;
    if (!r.UInt32(stored)) return -1;
    count = static_cast<std::int16_t>(stored & 0xFFFF);
  } else {
    if (!withoutActive && !r.UInt16(menu.Active)) return -1;
    if (!r.Int16(count)) return -1;
  }
  // A negative count means no entries, not damage.
  if (count < 0) return 0;
  if (static_cast<std::uint64_t>(count) * kMinStoredEntry > r.Remaining()) return -1;
  for (int i = 0; i < count; ++i) {
    auto entry = std::make_unique<TZAVMenuData>();
    if (!entry->Read(r)) return -1;
    InsertMenuEntry(menu.Entries, std::move(entry));
  }
  return count;
}

bool WriteMenu(TZAVMenuDataManager& menu, TFieldWriter& w, bool wide, bool withoutActive) {
  if (menu.Entries.size() > 0x7FFF) return false;
  const auto count = static_cast<std::uint16_t>(menu.Entries.size());
  bool ok = w.UInt32(menu.Style) && w.String(menu.Title) && w.Int32(menu.PictureWidth) &&
            w.Int32(menu.PictureHeight) && w.UInt16(menu.DrawMode) && w.UInt16(menu.TitleStyle);
  if (wide)
    ok = ok && w.UInt32(count);
  else
    ok = ok && (withoutActive || w.UInt16(menu.Active)) && w.UInt16(count);
  for (const auto& entry : menu.Entries)
    if (ok) ok = entry->Write(w);
  return ok;
}
