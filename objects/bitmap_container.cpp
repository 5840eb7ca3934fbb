/*
 * Carries bitmap containers between disk and memory and lets a page object open one. A container
 * is read item by item through TFieldReader, and each name passes through the open book's path
 * resolver on the way. TBmpContData stores the container's path, not its pictures, so
 * TBmpContObject reads the container afresh for each overview. It then hands the result, with its
 * ownership, to one opener that all objects share.
 */
#include "objects/bitmap_container.h"

#include <utility>

#include "base/files.h"
#include "base/mem_stream.h"
#include "base/picture_access.h"
#include "book/open_book.h"
#include "objects/content_file.h"
#include "objects/object_bitmaps.h"
#include "objects/stored_pictures.h"
#include "pictures/dib_draw.h"
#include "platform/window/user.h"

namespace {

// While this is null, OpenOverview reads the container and drops it again.
TBmpOverviewOpener g_overviewOpener = nullptr;

void ResolveContainerPicture(std::string& name) {
  if (TOpenBook* book = OpenBook()) book->ResolvePath(name, -1, true);
}

}  // namespace

// --- items and containers ---------------------------------------------------------

TBmpItem::~TBmpItem() {
  // The item owns the handle, which is why copying is deleted: two items with one handle would
  // free it twice.
  if (Dib) GlobalFree(Dib);
}

bool TBmpItem::Read(TFieldReader& reader) {
  // GlobalFree returns null on success, so a reused item starts without its old handle.
  if (Dib) Dib = GlobalFree(Dib);
  if (!reader.String(Name)) return false;
  // The resolver may read the same open file (a book in a file container).
  const std::int64_t position = reader.Position();
  ResolveContainerPicture(Name);
  // Without this step back the mark would be read from wherever the resolver left a shared file.
  if (position >= 0) reader.SeekTo(position);
  std::uint32_t mark = 0;
  if (!reader.UInt32(mark) || mark != BmpItemMark) return false;
  std::uint16_t hasDib = 0;
  if (reader.UInt16(hasDib) && hasDib != 0) Dib = reader.Dib();
  return true;
}

bool TBmpItem::Write(TFieldWriter& writer) const {
  if (!writer.String(Name) || !writer.UInt32(BmpItemMark)) return false;
  if (!Dib) return writer.UInt16(0);
  TDib view(Dib);  // borrowed for the writer
  const bool ok = writer.UInt16(1) && writer.Dib(&view);
  // The view must let go before it is destroyed, because ~TBmpItem still frees the handle.
  view.Release();
  return ok;
}

// Only the version can make this false; a file cut short later gives true with what was read so
// far. The old items go first, even when the version then proves wrong.
bool TBmpContainer::Read(TFieldReader& reader) {
  Items.clear();
  std::uint16_t version = 0;
  if (!reader.UInt16(version) || version != kBmpContainerVersion) return false;
  std::uint32_t options = 0, colour = 0;
  std::uint16_t style = 0;
  std::int16_t count = 0;
  // The settings go into locals and are taken over together, so a file that ends among them
  // changes none.
  if (!reader.UInt32(options) || !reader.UInt32(colour) || !reader.UInt16(style)) return true;
  Options = options;
  FrameColor = colour;
  FrameStyle = style;
  if (!reader.Int16(count)) return true;
  // A zero or negative count skips the loop. The first failing item ends it, as the start of the
  // next one is then unknown.
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<TBmpItem>();
    if (!item->Read(reader)) break;
    Items.push_back(std::move(item));
  }
  return true;
}

bool TBmpContainer::Read(TFile& file) {
  TFieldReader reader(file);
  return Read(reader);
}

// The count goes out before the items, so after a failed item the file announces more than it
// holds; the caller must act on false.
bool TBmpContainer::Write(TFieldWriter& writer) const {
  if (!writer.UInt16(kBmpContainerVersion) || !writer.UInt32(Options) || !writer.UInt32(FrameColor) ||
      !writer.UInt16(FrameStyle) || !writer.UInt16(static_cast<std::uint16_t>(Items.size())))
    return false;
  bool ok = true;
  for (const auto& item : Items)
    if (!(ok = item->Write(writer))) break;
  return ok;
}

// Leaves Items alone and changes the settings only after all the fields were read.
bool TBmpContainer::ReadHeader(std::string_view path) {
  TFile file;
  if (!file.Open(path, TFile::ReadOnly | TFile::TypeBinary)) return false;
  TFieldReader reader(file);
  std::uint16_t version = 0;
  std::uint32_t options = 0, colour = 0;
  std::uint16_t style = 0;
  if (!reader.UInt16(version) || version != kBmpContainerVersion || !reader.UInt32(options) ||
      !reader.UInt32(colour) || !reader.UInt16(style))
    return false;
  Options = options;
  FrameColor = colour;
  FrameStyle = style;
  return true;
}

bool TBmpContainer::WriteHeader(std::string_view path) const {
  TFile file;
  if (!file.Open(path, TFile::ReadWrite | TFile::TypeBinary)) return false;
  TFieldWriter writer(file);
  return writer.UInt16(kBmpContainerVersion) && writer.UInt32(Options) && writer.UInt32(FrameColor) &&
         writer.UInt16(FrameStyle);
}

void TBmpContainer::AddItem(HGLOBAL dib, std::string name) {
  Items.push_back(std::make_unique<TBmpItem>(dib, std::move(name)));
}

// --- the record -------------------------------------------------------------------

void TBmpContData::InitDefaults() {
  Flags = kDefaultBmpContFlags;
  ContainerFile.clear();
  Reserved.fill(0);
}

// The old content is gone before the source's type is known, so a source of another type leaves
// plain defaults.
void TBmpContData::Assign(const TData* other) {
  if (other == this) return;
  FreeResources();
  InitDefaults();
  const auto* source = dynamic_cast<const TBmpContData*>(other);
  if (!source) return;
  TData::Assign(other);
  ContainerFile = source->ContainerFile;
  Reserved = source->Reserved;
}

bool TBmpContData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  const bool ok = reader.String(ContainerFile) && reader.Bytes(Reserved.data(), Reserved.size());
  if (ok) {
    TOpenBook* book = OpenBook();
    if (book) book->ResolvePath(ContainerFile, -1, true);
    // The editor's collecting pass: every picture the container names goes
    // through the resolver once.
    if (book && book->CollectingUsedFiles() && FileExists(ContainerFile)) {
      TFile file;
      // The temporary container is thrown away; what counts are the resolver calls made by
      // TBmpItem::Read.
      if (file.Open(ContainerFile, TFile::ReadOnly | TFile::TypeBinary)) TBmpContainer().Read(file);
    }
  }
  return EndFramedRead(reader, start, ok);
}

bool TBmpContData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.String(ContainerFile) && writer.Bytes(Reserved.data(), Reserved.size());
  // EndFramedWrite stands before ok so that a failed field cannot skip closing the frame.
  return EndFramedWrite(writer, start) && ok;
}

// --- the object -----------------------------------------------------------------

TBmpOverviewOpener SetBmpOverviewOpener(TBmpOverviewOpener opener) {
  // Returns the opener that was replaced, so a caller can put it back; nullptr turns overviews
  // off.
  return std::exchange(g_overviewOpener, opener);
}

TBmpContObject::TBmpContObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TBmpContData()) {
  if (const std::unique_ptr<TDib> symbol = LoadObjectBitmap("BMP_CONT_SYMBOL")) {
    // The top-left corner stays: at 100, 50 a symbol of 32 by 32 gives 100, 50, 132, 82. If the
    // symbol cannot be loaded, the given rectangle stands.
    TRect& r = Info.Placement.Rect;
    r = TRect(r.left, r.top, r.left + symbol->Width(), r.top + symbol->Height());
  }
  Property().Flags &= ~TProperty::kSizeChangeable;
}

void TBmpContObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
  const TBmpContData* data = GetBmpContData();
  if (!DesignMode && !(data && (data->Flags & TBmpContData::BmpContFlagShowSymbol))) return;
  const std::unique_ptr<TDib> symbol = LoadObjectBitmap("BMP_CONT_SYMBOL");
  if (!symbol) return;
  // Page coordinates become surface coordinates: a left edge of 120 with an origin of 100 draws at
  // 20.
  const TPoint at(Rect().left - info.OriginX, Rect().top - info.OriginY);
  const TRect whole(0, 0, symbol->Width(), symbol->Height());
  DrawDib(info.PaintDC, symbol.get(), whole, whole.OffsetBy(at.x, at.y), false, false);
}

void TBmpContObject::LButtonDblClk(UINT, const TPoint&) {
  if (!DesignMode) OpenOverview();
}

// The result is never null; a missing record or file gives a container without items.
std::unique_ptr<TBmpContainer> TBmpContObject::ReadContainer() const {
  auto container = std::make_unique<TBmpContainer>();
  const TBmpContData* data = GetBmpContData();
  if (!data) return container;
  // A name found in the open file container wins over one on disk. If its length then fails the
  // checks, the disk is not tried.
  if (ActiveFileContainer && ActiveFileContainer->FindFile(data->ContainerFile, false, nullptr, 0, nullptr)) {
    // Only the entry's bytes: the container cannot read into the next entry.
    TFile& file = ActiveFileContainer->ContainerFile();
    const std::int64_t length = ActiveFileContainer->EntryDataLength();
    const std::int64_t left = file.Length() - file.Position();
    // The length is checked against the rest of the file before it sizes the buffer.
    if (length > 0 && length <= left) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
      if (file.Read(bytes.data(), bytes.size()) == static_cast<long>(bytes.size())) {
        TMemStream stream;
        stream.Open();
        stream.Write(bytes.data(), static_cast<long>(bytes.size()));
        // Writing left the stream at its end, and the reader starts from the current position.
        stream.Seek(0);
        TFieldReader reader(stream);
        container->Read(reader);
      }
    }
  } else if (FileExists(data->ContainerFile)) {
    TFile file;
    if (file.Open(data->ContainerFile, TFile::ReadOnly | TFile::TypeBinary)) container->Read(file);
  }
  return container;
}

void TBmpContObject::OpenOverview() {
  // All thumbnails are loaded here, which can take a while, so the wait cursor stays until
  // ReadContainer returns.
  const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  std::unique_ptr<TBmpContainer> container = ReadContainer();
  ::SetCursor(previous);
  // Each overview owns its container, so a later read frees nothing it shows.
  if (!container->Items.empty() && g_overviewOpener) g_overviewOpener(Parent, std::move(container));
}

void TBmpContObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TBmpContData* data = GetBmpContData();
  if (!data) return;
  std::string name = text;
  if (TOpenBook* book = OpenBook()) book->ResolvePath(name, -1, true);
  data->ContainerFile = name;
}

// path is resolved for use, while field returns the name as the record holds it.
bool TBmpContObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  const TBmpContData* data = GetBmpContData();
  if (!data) return false;
  linked = (data->Flags & TData::kLinkedContent) != 0;
  path = data->ContainerFile;
  ResolveBookPath(path, false);
  field = data->ContainerFile;
  return true;
}

bool TBmpContObject::ResolveFileRef(int, std::string& path, int& a, int& b) { return ResolveContentFileRef(path, a, b); }

// --- factory and the palette routine ------------------------------------------------

TData* CreateBmpContData() { return new TBmpContData(); }

TObjectElement* NewBmpContObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TBmpContObject(parent, info, data);
}

void SetDibColorsFromRgb555(HGLOBAL dib, const std::int32_t* values) {
  // The block needs a 40-byte header and 256 four-byte entries, 1064 bytes in all. values must
  // hold 256 numbers, which cannot be checked here.
  if (!dib || !values || GlobalSize(dib) < 40 + 256 * 4) return;
  auto* bytes = static_cast<BYTE*>(GlobalLock(dib));
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(values[i]);
    BYTE* entry = bytes + 40 + 4 * i;
    // Entries are stored blue, green, red. The value 0x7C1F has blue 31, green 0 and red 31 and
    // gives 248, 0, 248; no channel gets above 248.
    entry[0] = static_cast<BYTE>((v & 0x1F) * 8);
    entry[1] = static_cast<BYTE>(((v >> 5) & 0x1F) * 8);
    entry[2] = static_cast<BYTE>(((v >> 10) & 0x1F) * 8);
  }
  GlobalUnlock(dib);
}
