#include "book/book_writer.h"

#include <algorithm>

#include "book/book_save.h"

TBookWriter::TBookWriter() : manager_(nullptr, &file_) {
  book_.Options.Flags1 |= kOptRuntimeBook;
}

TBookWriter::~TBookWriter() { manager_.ReleaseAll(); }

bool TBookWriter::Create(std::string_view path) {
  if (file_.IsOpen()) file_.Close();
  if (!file_.Open(path, TFile::ReadWrite | TFile::Create | TFile::Truncate | TFile::TypeBinary)) return false;
  TFieldWriter writer(file_);
  return book_.WriteHeader(writer);
}

void TBookWriter::NewPage() {
  TObjectManager& m = manager_;
  m.ClearPageObjects();
  m.PageHeader = TPageHeader();
  m.SectionDirectory.Reset();
  m.PageInfo = TObjectInfo();
  m.PageInfo.Type = TObjectInfo::kPageType;
  m.PageBackground = TBackground();
  m.HiddenIds = TLongArray();
  m.TabOrder = TLongArray();
  m.PageOptions = TBookStructOptions();
  m.HasOwnOptions = 0;
  m.ClearPageActions();
  m.PageMenu = TZAVMenuDataManager();
  m.PageContextMenu = TZAVMenuDataManager();
  for (TToolPalButtonInfoManager& palette : m.Palettes) palette.Reset();
  m.Groups = TGroupInfoManager();
  m.PageDatabase = TdBaseInfo();
}

void TBookWriter::AddObject(const TObjectInfo& info, std::unique_ptr<TData> data) {
  TObjectManager& m = manager_;
  if (!data) data = m.CreateData(info.Type);
  m.ObjectDirectory.LastObjectId = std::max(m.ObjectDirectory.LastObjectId, info.Id);
  TObjectInfo copy(info);
  if (IsObjectKindBuilt(info.Type)) {
    if (m.CreateObject(copy, data.get(), false)) data.release();
    return;
  }
  m.KeepObject(copy, std::move(data), -1);
}

bool TBookWriter::SetPageData(std::int32_t id, std::unique_ptr<TData> data) {
  if (!data) return false;
  if (TObjectElement* object = manager_.FindObject(id)) {
    object->SetData(data.release());
    return true;
  }
  for (TKeptObject& kept : manager_.KeptObjects)
    if (kept.Info.Id == id) {
      kept.Data = std::move(data);
      return true;
    }
  return false;
}

bool TBookWriter::WritePage(std::int32_t pageId) {
  manager_.PageInfo.Id = pageId;
  std::int32_t offset = -1;
  if (!manager_.WritePageRecord(offset)) return false;
  AddPageEntry(offset, pageId);
  return true;
}

void TBookWriter::AddPageEntry(std::int32_t offset, std::int32_t pageId) {
  book_.PageTable.push_back({offset, pageId});
  book_.Header.PageIdCounter = std::max(book_.Header.PageIdCounter, pageId);
}

bool TBookWriter::Finish() {
  if (!file_.IsOpen()) return false;
  if (!WriteBookTail(file_, book_, manager_)) return false;
  return file_.Close();
}
