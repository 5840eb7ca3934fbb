#include "book/object_manager.h"

#include <algorithm>

#include "book/program_title.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/system_time.h"
#include "platform/text_codec.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

std::uint8_t BookModified = 0;
std::uint8_t PreviousPageHadOwnOptions = 0;

namespace {

constexpr int kAskDeleteString = 1002;  // "Soll dieses Objekt wirklich gelöscht werden?"
constexpr std::size_t kInitialCapacity = 33;

void StoreTime(std::array<std::uint8_t, TProperty::kCreatedSize>& created, const SYSTEMTIME& t) {
  const WORD fields[] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
  for (std::size_t i = 0; i < 8; ++i) {
    created[2 * i] = static_cast<std::uint8_t>(fields[i] & 0xFF);
    created[2 * i + 1] = static_cast<std::uint8_t>(fields[i] >> 8);
  }
}

// Hides an object that has a window and destroys the window.
void EndWindow(TObjectElement& object, bool erase, bool updateNow) {
  const HWND handle = object.GetHandle();
  if (!handle) return;
  object.Hide(erase, updateNow);
  if (::IsWindow(handle)) ::DestroyWindow(handle);
}

}  // namespace

// --- life ---------------------------------------------------------------------

TObjectManager::TObjectManager(TWindow* pageWindow, TFile* bookFile) : BookFile(bookFile), PageWindow(pageWindow) {
  PageInfo.Type = TObjectInfo::kPageType;
  LoadStandardTemplates();
}

TObjectManager::~TObjectManager() { ReleaseAll(); }

void TObjectManager::LoadStandardTemplates() {
  Objects.reserve(kInitialCapacity);
  Clipboard.reserve(kInitialCapacity);
  if (!DesignMode || StandardTemplatesLoaded) return;
  for (int type = 0; type < kObjectTypeCount; ++type) {
    auto& entry = StandardTemplates[static_cast<std::size_t>(type)];
    entry.Info = std::make_unique<TObjectInfo>();
    entry.Info->Type = static_cast<std::int16_t>(type);
    entry.Data = CreateData(static_cast<std::int16_t>(type));
  }
  StandardTemplatesLoaded = 1;
  const std::filesystem::path file = platform::ProgramFile().parent_path() / "STANDARD.DAT";
  ReadStandardTemplates(platform::ToWindowsPath(file.string()));
}

void TObjectManager::ReleaseAll() {
  Objects.clear();
  KeptObjects.clear();
  Clipboard.clear();
}

// --- creation -------------------------------------------------------------------

TObjectElement* TObjectManager::CreateElement(const TObjectInfo& info, TData* data) {
  if (!IsObjectKindBuilt(info.Type)) return nullptr;
  return ObjectElementFactory[info.Type](PageWindow, info, data);
}

std::unique_ptr<TData> TObjectManager::CreateData(std::int16_t type) const {
  if (!IsValidObjectType(type)) return nullptr;
  return std::unique_ptr<TData>(ObjectDataFactory[type]());
}

TObjectElement* TObjectManager::CreateObject(TObjectInfo& info, TData* data, bool isNew) {
  if (isNew) info.Id = NextObjectId(info.Type);
  TObjectElement* object = CreateElement(info, data);
  if (!object) return nullptr;
  InsertObject(object, isNew);
  object->Info.GetName();
  if (!DesignMode) object->SetVisible(false);
  return object;
}

bool TObjectManager::IdInUse(std::int32_t id) const {
  if (FindObject(id)) return true;
  return std::any_of(KeptObjects.begin(), KeptObjects.end(), [id](const TKeptObject& k) { return k.Info.Id == id; });
}

std::int32_t TObjectManager::NextObjectId(std::int16_t type) const {
  if (type == kTableViewType)
    for (std::int32_t id = kFirstTableViewId; id <= kLastTableViewId; ++id)
      if (!IdInUse(id)) return id;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ObjectDirectory.LastObjectId) + 1u);
}

void TObjectManager::InsertObject(TObjectElement* object, bool isNew) {
  if (!object) return;
  std::unique_ptr<TObjectElement> owned(object);
  if (isNew) {
    ObjectDirectory.LastObjectId = static_cast<std::int32_t>(static_cast<std::uint32_t>(ObjectDirectory.LastObjectId) + 1u);
    object->Info.Id = ObjectDirectory.LastObjectId;
    SYSTEMTIME now;
    GetLocalTime(&now);
    StoreTime(object->Property().Created, now);
    if (object->Info.Type == kTableViewType) {
      object->Info.OrigId = ObjectDirectory.LastObjectId;
      for (std::int32_t id = kFirstTableViewId; id <= kLastTableViewId; ++id)
        if (!IdInUse(id)) {
          object->Info.Id = id;
          break;
        }
    }
    BookModified = 1;
  }
  object->InsertionOrder = ++InsertionCounter;
  const std::int16_t layer = object->Info.Placement.Layer;
  auto at = std::find_if(Objects.begin(), Objects.end(), [layer](const std::unique_ptr<TObjectElement>& o) {
    return o && o->Info.Placement.Layer >= layer;
  });
  Objects.insert(at, std::move(owned));
}

void TObjectManager::KeepObject(TObjectInfo info, std::unique_ptr<TData> data, std::int32_t dataOffset) {
  KeptObjects.push_back({std::move(info), std::move(data), dataOffset, ++InsertionCounter});
}

TObjectElement* TObjectManager::CloneObject(const TObjectElement* object) {
  if (!object || !IsObjectKindBuilt(object->Info.Type)) return nullptr;
  TObjectElement* copy = ObjectElementFactory[object->Info.Type](PageWindow, object->Info, nullptr);
  if (!copy) return nullptr;
  if (object->Data) copy->AssignData(*object->Data);
  if (copy->GetHandle()) copy->Hide(true, true);
  return copy;
}

// --- lookup -----------------------------------------------------------------------

bool TObjectManager::GetObjectAt(int index, TObjectElement*& out) const {
  out = IsValidIndex(index) ? Objects[static_cast<std::size_t>(index)].get() : nullptr;
  return out != nullptr;
}

TObjectElement* TObjectManager::FindObject(std::int32_t id) const {
  for (const auto& object : Objects)
    if (object && object->Info.Id == id) return object.get();
  return nullptr;
}

bool TObjectManager::IndexOfObject(const TObjectElement* object, int& index) const {
  if (!object) return false;
  for (std::size_t i = 0; i < Objects.size(); ++i)
    if (Objects[i] && Objects[i]->Info.Id == object->Info.Id) {
      index = static_cast<int>(i);
      return true;
    }
  return false;
}

TObjectElement* TObjectManager::FindObjectByName(std::string_view name) const {
  for (const auto& object : Objects)
    if (object && platform::EqualNoCase(object->Info.GetName(), name)) return object.get();
  return nullptr;
}

TObjectElement* TObjectManager::ContainsObject(const TObjectElement* object) const {
  for (const auto& entry : Objects)
    if (entry.get() == object && object) return entry.get();
  return nullptr;
}

// --- removal ----------------------------------------------------------------------

bool TObjectManager::DeleteObject(TObjectElement* object, bool ask) {
  int index = -1;
  if (!IndexOfObject(object, index)) return false;
  if (ask && MessageBox(PageWindow ? PageWindow->GetHandle() : nullptr, platform::LoadResString(kAskDeleteString),
                        ProgramTitle, MB_ICONQUESTION | MB_YESNO) != IDYES)
    return false;
  TObjectElement& found = *Objects[static_cast<std::size_t>(index)];
  found.Hide(true, true);
  if (const HWND handle = found.GetHandle(); ::IsWindow(handle)) ::DestroyWindow(handle);
  Objects.erase(Objects.begin() + index);
  BookModified = 1;
  return true;
}

bool TObjectManager::SetObjectLayer(TObjectElement* object, std::int16_t layer) {
  int index = -1;
  if (!IndexOfObject(object, index)) return false;
  std::unique_ptr<TObjectElement> detached = std::move(Objects[static_cast<std::size_t>(index)]);
  Objects.erase(Objects.begin() + index);
  detached->Info.Placement.Layer = layer;
  InsertObject(detached.release(), false);
  return true;
}

void TObjectManager::ClearPageObjects() {
  std::vector<std::unique_ptr<TObjectElement>> kept;
  kept.reserve(kInitialCapacity);
  for (auto& object : Objects) {
    if (!object || !IsValidObjectType(object->Info.Type)) continue;
    if (object->Property().Flags & TProperty::kPageObject) {
      EndWindow(*object, false, false);
      object.reset();
    } else {
      kept.push_back(std::move(object));
    }
  }
  Objects.clear();
  for (auto& object : kept) {
    if (object->Property().Flags & TProperty::kSharedWithPageData) object->SetData(nullptr);
    Objects.push_back(std::move(object));
  }
  std::erase_if(KeptObjects, [](const TKeptObject& k) { return (k.Info.Property.Flags & TProperty::kPageObject) != 0; });
  for (TKeptObject& k : KeptObjects)
    if (k.Info.Property.Flags & TProperty::kSharedWithPageData) {
      k.Data.reset();
      k.DataOffset = -1;
    }
}

void TObjectManager::DeleteSharedObjects() {
  std::erase_if(Objects, [](const std::unique_ptr<TObjectElement>& o) {
    return o && !(o->Property().Flags & TProperty::kPageObject);
  });
  std::erase_if(KeptObjects, [](const TKeptObject& k) { return !(k.Info.Property.Flags & TProperty::kPageObject); });
}

void TObjectManager::CompactObjectList() {
  std::erase_if(Objects, [](const std::unique_ptr<TObjectElement>& o) { return !o; });
}

// --- filters and windows ----------------------------------------------------------------

bool TObjectManager::IsOnActiveLayer(const TObjectElement* object) const {
  if (!object) return false;
  const std::int16_t layer = object->Info.Placement.Layer;
  return ActiveLayer == 0 || layer == 0 || layer == ActiveLayer;
}

bool TObjectManager::IsHidden(const TObjectElement* object) const {
  if (!object) return true;
  if (DesignMode) return !IsOnActiveLayer(object) || (object->Property().Flags & kHiddenInEditor) != 0;
  int index;
  return HiddenIds.IndexOf(object->Info.Id, &index);
}

void TObjectManager::SetDesignMode(std::uint8_t on) {
  DesignMode = on;
  if (PageWindow && PageWindow->IsWindow()) PageWindow->Invalidate(true);
}

void TObjectManager::AttachToPageWindow(TWindow* window) {
  PageWindow = window;
  for (const auto& object : Objects) {
    if (!object || IsPaletteButtonObject(*this, object.get())) continue;
    object->Parent = window;
    if (auto* own = dynamic_cast<TWindow*>(object.get()); own && object->GetHandle()) own->SetParent(window);
  }
}

bool TObjectManager::HasActivePalettes() const {
  return std::any_of(Palettes.begin(), Palettes.end(), [](const TToolPalButtonInfoManager& p) { return p.Active != 0; });
}

bool IsPaletteButtonObject(const TObjectManager& manager, const TObjectElement* object) {
  if (!object) return false;
  for (const TToolPalButtonInfoManager& palette : manager.Palettes) {
    if (palette.Active == 0) continue;
    for (const auto& button : palette.Buttons)
      if (button->Kind == TToolPalButtonInfo::kObjectButton && button->Id == object->Info.Id) return true;
  }
  return false;
}

// --- templates ----------------------------------------------------------------------

std::array<TStandardTemplate, kObjectTypeCount> StandardTemplates;
std::uint8_t StandardTemplatesLoaded = 0;

namespace {

// Frees the templates at program exit.
class TStandardDataDestruktor {
 public:
  ~TStandardDataDestruktor() { FreeStandardTemplates(); }
};
TStandardDataDestruktor standardDataDestruktor;

}  // namespace

void FreeStandardTemplates() {
  for (TStandardTemplate& entry : StandardTemplates) {
    entry.Data.reset();
    entry.Info.reset();
  }
}

bool ReadStandardTemplates(std::string_view path) {
  TFile file;
  if (!file.Open(path, TFile::ReadOnly | TFile::TypeBinary)) return false;
  TFieldReader reader(file);
  for (int type = 0; type < kObjectTypeCount; ++type) {
    std::uint32_t magic = 0;
    if (!reader.UInt32(magic) || magic != kTemplateMagic) break;
    auto info = std::make_unique<TObjectInfo>();
    if (!ReadObjectHeaderRecord(reader, *info)) break;
    std::unique_ptr<TData> data(ObjectDataFactory[type]());
    if (!data->Read(reader)) break;
    TStandardTemplate& entry = StandardTemplates[static_cast<std::size_t>(type)];
    entry.Info = std::move(info);
    entry.Data = std::move(data);
  }
  return true;
}

bool WriteStandardTemplates(std::string_view path) {
  TFile file;
  if (!file.Open(path, TFile::WriteOnly | TFile::Create | TFile::Truncate | TFile::TypeBinary)) return false;
  TFieldWriter writer(file);
  for (int type = 0; type < kObjectTypeCount; ++type) {
    TStandardTemplate& entry = StandardTemplates[static_cast<std::size_t>(type)];
    TObjectInfo info;
    info.Type = static_cast<std::int16_t>(type);
    TObjectInfo& header = entry.Info ? *entry.Info : info;
    std::unique_ptr<TData> defaults;
    TData* data = entry.Data.get();
    if (!data) {
      defaults.reset(ObjectDataFactory[type]());
      data = defaults.get();
    }
    if (!writer.UInt32(kTemplateMagic) || !WriteObjectHeaderRecord(writer, header) || !data->Write(writer))
      return false;
  }
  return file.Close();
}

// --- copying ----------------------------------------------------------------------------

bool CopyFileRange(TFile& source, TFile& target, std::int64_t length) {
  std::vector<std::uint8_t> block(TObjectManager::kCopyBlock);
  while (length > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(length, TObjectManager::kCopyBlock));
    if (source.Read(block.data(), n) != static_cast<long>(n)) return false;
    if (target.Write(block.data(), n) != static_cast<long>(n)) return false;
    length -= static_cast<std::int64_t>(n);
  }
  return true;
}
