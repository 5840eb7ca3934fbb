#include "book/book_file.h"

#include "book/password_sessions.h"
#include "book/program_title.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"

bool FileHeader::Read(TFieldReader& r) {
  FileHeader read;
  if (!(r.Int32(read.PageTableOffset) && r.Int32(read.ObjectDirectoryOffset) && r.Int32(read.PageIdCounter) &&
        r.Int32(read.HeaderReserved)))
    return false;
  *this = read;
  return true;
}

bool FileHeader::Write(TFieldWriter& w) const {
  w.Int32(PageTableOffset);
  w.Int32(ObjectDirectoryOffset);
  w.Int32(PageIdCounter);
  w.Int32(HeaderReserved);
  return w.Ok();
}

TBookOpenStatus TBookFile::ReadHeader(TFieldReader& r, bool interactive, std::int32_t sessionId) {
  std::uint32_t magic = 0;
  if (!r.SeekTo(0) || !Header.Read(r)) return TBookOpenStatus::NotABook;
  if (Header.PageTableOffset < 0 || !r.SeekTo(Header.PageTableOffset) || !r.UInt32(magic) || magic != RecordMagic)
    return TBookOpenStatus::NotABook;
  if (!r.SeekTo(kBookOptionsOffset)) return TBookOpenStatus::Damaged;
  switch (Options.Read(r, interactive, sessionId)) {
    case TReadStatus::Ok:
      return TBookOpenStatus::Opened;
    case TReadStatus::Refused:
      return TBookOpenStatus::Refused;
    case TReadStatus::Damaged:
      break;
  }
  return TBookOpenStatus::Damaged;
}

bool TBookFile::WriteHeader(TFieldWriter& w) {
  if (!w.SeekTo(0) || !Header.Write(w)) return false;
  Options.VersionMajor = VersionReference.VersionMajor;
  Options.VersionMinor = VersionReference.VersionMinor;
  Options.WriterStamp1 = VersionReference.WriterStamp1;
  Options.WriterStamp2 = VersionReference.WriterStamp2;
  return Options.Write(w);
}

TBookOpenStatus TBookFile::ReadPageTable(TFieldReader& r, std::int32_t offset) {
  PageTable.clear();
  std::uint32_t magic = 0;
  if (offset < 0 || !r.SeekTo(offset) || !r.UInt32(magic) || magic != RecordMagic) return TBookOpenStatus::NotABook;
  std::int32_t count = 0;
  if (!r.Int32(count)) return TBookOpenStatus::Damaged;
  if (count <= 0) return TBookOpenStatus::Opened;
  if (static_cast<std::uint64_t>(count) * 8 > r.Remaining()) return TBookOpenStatus::Damaged;
  std::vector<TPagePointer> table(static_cast<std::size_t>(count));
  for (TPagePointer& page : table) {
    r.Int32(page.Offset);
    r.Int32(page.PageId);
  }
  if (!r.Ok()) return TBookOpenStatus::Damaged;
  PageTable = std::move(table);
  return TBookOpenStatus::Opened;
}

bool TBookFile::WritePageTable(TFieldWriter& w) const {
  w.UInt32(RecordMagic);
  w.Int32(static_cast<std::int32_t>(PageTable.size()));
  for (const TPagePointer& page : PageTable) {
    w.Int32(page.Offset);
    w.Int32(page.PageId);
  }
  return w.Ok();
}

TBookOpenStatus TBookFile::Open(std::string_view path, HWND owner) {
  File.reset();
  auto file = std::make_unique<TFile>();
  if (!file->Open(path, TFile::ReadOnly | TFile::TypeBinary)) return TBookOpenStatus::NotABook;
  TFieldReader reader(*file);
  TBookOpenStatus status = ReadHeader(reader, true, kBookSessionId);
  if (status != TBookOpenStatus::Opened) return status;
  if (Options.VersionValue() > VersionReference.VersionValue()) {
    MessageBox(owner, platform::LoadResString(kNewerVersionString), ProgramTitle, MB_OK | MB_ICONINFORMATION);
    return TBookOpenStatus::NewerBook;
  }
  if (!(Options.Flags1 & kOptRuntimeBook)) return TBookOpenStatus::NotRuntime;
  status = ReadPageTable(reader, Header.PageTableOffset);
  if (status != TBookOpenStatus::Opened) return status;
  File = std::move(file);
  return TBookOpenStatus::Opened;
}

int BookOpenErrorString(TBookOpenStatus status) {
  return status == TBookOpenStatus::Opened ? 0 : kDamagedBookString;
}
