/*
 * Reads, keeps and draws animated pictures stored as a header followed by frame records. In an
 * "ABP" file each record is followed by its own picture block; in an "FLX" file the records come
 * in one run and a single flic stream follows them. The list turns records into nodes, and a frame
 * has to pass through MakeCurrent before it is drawn, because its picture may have been dropped to
 * save memory. Pictures belong to the nodes except when a provider supplies them; then the nodes
 * only borrow them. The nodes share the list's captured background, without which DrawAt draws
 * nothing.
 */
#include "media/animated_bitmap.h"

#include <algorithm>
#include <cstring>

#include "base/field_io.h"
#include "book/page_window_services.h"
#include "pictures/dib_draw.h"

namespace {

// Built byte by byte, so the result depends neither on the alignment of p nor on the machine's
// byte order: 0x34, 0x12 gives 0x1234.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
  // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Set16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Set32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Compares the last four characters without regard to case. The lambda takes unsigned char because
// tolower is undefined for negative values, which a plain char above 127 can give.
bool EndsWithGif(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".gif";
}

// A record's picture lies inside the animation area.
bool FitsArea(const TAnimatedBmpNodeInfo& r, const TAnimatedBmpHeader& h) {
  // The limit is found by subtraction because Left + Width could overflow with values from a file.
  // In an area 100 wide, a picture 30 wide may start at 70 at most; one 120 wide gives a limit of
  // -20, which no Left from 0 up can meet.
  return r.Width >= 0 && r.Height >= 0 && r.Left >= 0 && r.Top >= 0 && r.Left <= h.Width - r.Width &&
         r.Top <= h.Height - r.Height;
}

// Gives null for a null owner and for a window without these services, so callers test the result.
TPageWindowServices* PageServices(TWindow* owner) { return dynamic_cast<TPageWindowServices*>(owner); }

}  // namespace

// ---- header and records -----------------------------------------------------

void TAnimatedBmpHeader::Decode(const std::uint8_t* b) {
  // The fields are packed without padding, hence the fixed offsets, the last field ending at byte
  // 30. The fourth magic byte is replaced by a terminator, so Encode writes zero there whatever
  // the file held.
  std::memcpy(Magic.data(), b, 4);
  Magic[3] = 0;
  Version = b[4];
  Reserved1 = b[5];
  LoopCount = static_cast<std::int32_t>(Get32(b + 6));
  FrameCount = Get16(b + 10);
  GlobalPalette = b[12];
  Width = Get16(b + 13);
  Height = Get16(b + 15);
  ColourCount = static_cast<std::int32_t>(Get32(b + 17));
  FlicFlag = b[21];
  Reserved2 = static_cast<std::int32_t>(Get32(b + 22));
  Background = Get32(b + 26);
}

void TAnimatedBmpHeader::Encode(std::uint8_t* b) const {
  std::memcpy(b, Magic.data(), 4);
  b[4] = Version;
  b[5] = Reserved1;
  Set32(b + 6, static_cast<std::uint32_t>(LoopCount));
  Set16(b + 10, FrameCount);
  b[12] = GlobalPalette;
  Set16(b + 13, Width);
  Set16(b + 15, Height);
  Set32(b + 17, static_cast<std::uint32_t>(ColourCount));
  b[21] = FlicFlag;
  Set32(b + 22, static_cast<std::uint32_t>(Reserved2));
  Set32(b + 26, Background);
}

// Three magic bytes are compared, and the flag must agree with them: "ABP" needs 0 and "FLX" needs
// 1, so a mixed header is refused.
bool TAnimatedBmpHeader::IsValid() const {
  return (std::memcmp(Magic.data(), "ABP", 3) == 0 && FlicFlag == 0) || IsFlx();
}

bool TAnimatedBmpHeader::IsFlx() const { return std::memcmp(Magic.data(), "FLX", 3) == 0 && FlicFlag == 1; }

// Leaves the file just behind the reserved bytes, where the picture block or the next record
// starts. Reading stops at the first field that fails, and the fields before it have already been
// overwritten in r.
bool ReadFrameRecord(TAnimatedBmpNodeInfo& r, TFile& file, int version) {
  TFieldReader in(file);
  std::uint32_t colour = 0;
  bool ok = in.UInt32(colour) && in.Int32(r.Width) && in.Int32(r.Height) && in.Int32(r.Left) && in.Int32(r.Top) &&
            in.Int32(r.Delay) && in.UInt8(r.Interlaced) && in.UInt8(r.Transparent) && in.UInt8(r.Disposal) &&
            in.UInt8(r.UserInput) && in.UInt8(r.LocalPalette) && in.Int32(r.ColourCount);
  if (ok) r.TransparentColour = colour;
  if (ok && version >= 2) {
    ok = in.String(r.Name);
  } else if (ok) {
    // The extra zero byte ends the name even when the stored field is filled to its last byte.
    char name[kFrameNameFieldSize + 1] = {};
    ok = in.Bytes(name, kFrameNameFieldSize);
    if (ok) r.Name = name;
  }
  std::uint8_t reserved[kFrameRecordReserved];
  return ok && in.Bytes(reserved, sizeof reserved);
}

// The name is written as a counted string, the form ReadFrameRecord expects from version 2 on, so
// the header that goes with these records must carry such a version.
bool WriteFrameRecord(const TAnimatedBmpNodeInfo& r, TFile& file) {
  TFieldWriter out(file);
  const std::uint8_t reserved[kFrameRecordReserved] = {};
  return out.UInt32(r.TransparentColour) && out.Int32(r.Width) && out.Int32(r.Height) && out.Int32(r.Left) &&
         out.Int32(r.Top) && out.Int32(r.Delay) && out.UInt8(r.Interlaced) && out.UInt8(r.Transparent) &&
         out.UInt8(r.Disposal) && out.UInt8(r.UserInput) && out.UInt8(r.LocalPalette) && out.Int32(r.ColourCount) &&
         out.String(r.Name) && out.Bytes(reserved, sizeof reserved);
}

// The outcome is told by both results. A length of 0 means the block itself is unusable; a length
// with a null handle means it was skipped or its picture could not be read, and the file then
// stands behind the block so that reading can go on. The stored length counts its own four bytes:
// a block at 1000 with length 500 ends at 1500.
HGLOBAL ReadDibBlock(TFile& file, std::uint32_t& length, bool skip) {
  length = 0;
  const std::int64_t start = file.Position();
  std::uint8_t b[4];
  if (start < 0 || file.Read(b, 4) != 4) return nullptr;
  const std::uint32_t stored = Get32(b);
  // A block must hold its own length and lie inside the file.
  if (stored < 4 || static_cast<std::int64_t>(stored) > file.Length() - start) return nullptr;
  length = stored;
  const std::int64_t end = start + stored;
  if (skip) {
    file.Seek(end);
    return nullptr;
  }
  HGLOBAL dib = TFieldReader(file).Dib();
  // A picture that ends short of the block's end or runs past it is discarded, since its data does
  // not match the stored length.
  if (dib && file.Position() == end) return dib;
  if (dib) GlobalFree(dib);
  file.Seek(end);
  return nullptr;
}

// The length is known only after the picture is written, so four zero bytes hold its place and are
// filled in afterwards. A block started at 100 with 60 bytes of picture ends at 164 and stores 64.
// The last seek returns to the end so that the next write follows the block.
bool WriteDibBlock(TFile& file, const TDib* picture) {
  const std::int64_t start = file.Position();
  std::uint8_t zero[4] = {};
  if (start < 0 || file.Write(zero, 4) != 4) return false;
  if (!TFieldWriter(file).Dib(picture)) return false;
  const std::int64_t end = file.Position();
  std::uint8_t length[4];
  Set32(length, static_cast<std::uint32_t>(end - start));
  return file.Seek(start) == start && file.Write(length, 4) == 4 && file.Seek(end) == end;
}

std::unique_ptr<TDib> LoadAbpFirstFrame(std::string_view path, TAnimatedBmpHeader& header,
                                        TAnimatedBmpNodeInfo& record) {
  TFile file;
  if (!file.Open(path, TFile::ReadOnly)) return nullptr;
  return LoadAbpFirstFrameFromFile(file, header, record);
}

// The file must stand on the header, which need not be at the start of the file.
std::unique_ptr<TDib> LoadAbpFirstFrameFromFile(TFile& file, TAnimatedBmpHeader& header,
                                                TAnimatedBmpNodeInfo& record) {
  std::uint8_t bytes[kAnimatedBmpHeaderSize];
  if (file.Read(bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) return nullptr;
  header.Decode(bytes);
  if (!header.IsValid() || header.FrameCount == 0) return nullptr;
  if (header.IsFlx()) {
    // The flic stream begins behind the last record, so all the records have to be read to reach
    // it.
    for (int i = 0; i < header.FrameCount; ++i)
      if (!ReadFrameRecord(record, file, header.Version)) return nullptr;
    TFLX flic(file, true, false, false);
    if (!flic.Ok || !flic.Frame) return nullptr;
    // The flic ends with this call, so the caller gets a copy of its frame.
    return std::make_unique<TDib>(*flic.Frame);
  }
  if (!ReadFrameRecord(record, file, header.Version)) return nullptr;
  record.BlockOffset = file.Position();
  std::uint32_t length = 0;
  HGLOBAL block = ReadDibBlock(file, length, false);
  if (!block) return nullptr;
  auto picture = std::make_unique<TDib>(block);
  if (!picture->IsOK() || !picture->Bits()) return nullptr;
  return picture;
}

// ---- nodes and their cache -----------------------------------------------------

void TAnimatedBmpNode::DrawAt(TDC& dc, const TPoint& at) const {
  // Background points at the list's own pointer, not at a bitmap, so a newly captured background
  // reaches the nodes without updating them. It is needed even for an opaque frame, because the
  // size of the area is taken from it.
  if (!Picture || !Picture->IsOK() || !Background || !*Background) return;
  TBitmap& background = **Background;
  const int w = background.Width(), h = background.Height();
  // A DIB stored top row first has a negative height, hence the absolute value.
  const int pw = Picture->Width(), ph = std::abs(Picture->Height());
  const bool wholeArea = Info.Left == 0 && Info.Top == 0 && pw >= w && ph >= h;
  if (!Info.Transparent && wholeArea) {
    DrawDib(&dc, Picture.get(), TRect(0, 0, pw, ph), TRect(at.x, at.y, at.x + w, at.y + h), true, true);
    return;
  }
  // Composed on a copy of the background and shown in one block.
  TBitmap composed(w, h);
  TMemoryDC memory(composed);
  {
    TMemoryDC under(background);
    // Starting from the clean background removes what the previous frame showed; nothing of that
    // frame is carried over into this one.
    memory.BitBlt(0, 0, w, h, under, 0, 0, SRCCOPY);
  }
  const TRect place(Info.Left, Info.Top, Info.Left + pw, Info.Top + ph);
  if (Info.Transparent)
    DrawDibTransparent(&memory, place, Picture.get(), Info.TransparentColour);
  else
    DrawDib(&memory, Picture.get(), TRect(0, 0, pw, ph), place, false, true);
  dc.BitBlt(at.x, at.y, w, h, memory, 0, 0, SRCCOPY);
}

TABPCacheInterface::TABPCacheInterface(TAnimatedBmpList& list, TFile* source)
    : TCacheInterface(source, "abp"), List(list) {}

TABPCacheInterface::~TABPCacheInterface() = default;

// Only the picture goes. The node keeps its record, and LoadItem uses the block offset in it to
// bring the picture back.
bool TABPCacheInterface::ReleaseItem(void* item, int index, bool) {
  if (index < 0 || index >= List.Count()) return false;
  static_cast<TAnimatedBmpNode*>(item)->Picture.reset();
  return true;
}

// Answers true even when nothing could be read; the node then has no picture, its size counts as 0
// and DrawAt passes over it. The seek moves the file that ReadFrames also reads from, but a block
// that was read leaves the position at its end.
bool TABPCacheInterface::LoadItem(TFile& file, void* item, TCacheInfo& info, bool) {
  auto* node = static_cast<TAnimatedBmpNode*>(item);
  node->Picture.reset();
  info.Size = 0;
  if (file.Seek(node->Info.BlockOffset) != node->Info.BlockOffset) return true;
  std::uint32_t length = 0;
  if (HGLOBAL block = ReadDibBlock(file, length, false)) {
    node->Picture = std::make_unique<TDib>(block);
    info.Size = static_cast<std::uint32_t>(node->Picture->SizeDib());
  }
  return true;
}

// ---- the list -------------------------------------------------------------------

TAnimatedBmpList::TAnimatedBmpList(TWindow* owner, std::string_view path, const TPoint& position, bool memory)
    : Owner(owner), Position(position) {
  Nodes.reserve(6);
  auto file = std::make_unique<TFile>();
  if (!file->Open(path, TFile::ReadOnly)) return;
  // This first read only finds out the kind of file. ReadFrames reads the header again itself,
  // hence the return to the beginning.
  if (ReadHeader(*file)) {
    file->SeekToBegin();
    File = std::move(file);
    Cache = std::make_unique<TABPCacheInterface>(*this, File.get());
    LoadResult = ReadFrames(*File, memory) ? 1 : 0;
    Damaged = LoadResult ? 0 : 1;
  } else if (EndsWithGif(path)) {
    // A GIF is not decoded here: the list stays without nodes or file, and its cache has no source
    // to load from.
    Cache = std::make_unique<TABPCacheInterface>(*this, nullptr);
  }
}

TAnimatedBmpList::TAnimatedBmpList(TWindow* owner, std::unique_ptr<TFile> file, const TPoint& position, bool memory)
    : File(std::move(file)), Owner(owner), Position(position) {
  Nodes.reserve(6);
  // Reading starts at the file's current position with no rewind, so the animation may lie inside
  // a larger file. Block offsets are positions in that whole file.
  if (!File || !File->IsOpen()) return;
  Cache = std::make_unique<TABPCacheInterface>(*this, File.get());
  LoadResult = ReadFrames(*File, memory) ? 1 : 0;
}

TAnimatedBmpList::TAnimatedBmpList(TWindow* owner, const TPoint& position, const TAnimatedBmpHeader& header,
                                   TAnimatedBmpFrameProvider* provider)
    : Header(header), Provider(provider), Owner(owner), Position(position) {
  // The nodes start without pictures, which MakeCurrent fetches from the provider. A frame without
  // information gets a default record, so node numbers still match the provider's.
  Area = TRect(0, 0, Header.Width, Header.Height);
  const int count = provider ? provider->FrameCount() : 0;
  for (int i = 0; i < count; ++i) {
    const TAnimatedBmpNodeInfo* info = provider->FrameInfo(i);
    NewNode(nullptr, info ? *info : TAnimatedBmpNodeInfo());
  }
}

TAnimatedBmpList::~TAnimatedBmpList() { FreeAll(); }

// The order matters: the cache holds pointers to the nodes and the file, so it is emptied first,
// and the file goes last because the cache and the flic were built on it. Borrowed pictures are
// let go before the nodes are cleared, or they would be deleted here as well as by the provider.
void TAnimatedBmpList::FreeAll() {
  if (Cache) {
    Cache->Flush();
    Cache.reset();
  }
  if (Provider)
    for (auto& node : Nodes) (void)node->Picture.release();  // the provider's
  Nodes.clear();
  Background.reset();
  Flic.reset();
  if (File) {
    File->Close();
    File.reset();
  }
}

bool TAnimatedBmpList::ReadHeader(TFile& file) {
  std::uint8_t bytes[kAnimatedBmpHeaderSize];
  if (file.Read(bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) return false;
  Header.Decode(bytes);
  return Header.IsValid();
}

// Expects the file on the header. Every ABP frame gets a node and a cache item in the same step,
// so both have the same number, which MakeCurrent relies on.
bool TAnimatedBmpList::ReadFrames(TFile& file, bool memory) {
  if (!ReadHeader(file)) return false;
  Area = TRect(0, 0, Header.Width, Header.Height);
  const bool flx = Header.IsFlx();
  bool overflow = false;
  auto damaged = [this] {
    // The cache is emptied before the nodes it points to are destroyed.
    if (Cache) Cache->Flush();
    Nodes.clear();
    return false;
  };
  for (int i = 0; i < Header.FrameCount; ++i) {
    TAnimatedBmpNodeInfo record;
    if (!ReadFrameRecord(record, file, Header.Version) || !FitsArea(record, Header)) return damaged();
    if (flx) {
      NewNode(nullptr, record);
      continue;
    }
    record.BlockOffset = file.Position();
    std::uint32_t length = 0;
    HGLOBAL block = ReadDibBlock(file, length, overflow);
    // Only a block without a usable length ends the reading, because the next record cannot be
    // found without it. A picture that was skipped or unreadable leaves an empty node.
    if (length == 0) return damaged();
    std::unique_ptr<TDib> picture = block ? std::make_unique<TDib>(block) : nullptr;
    const std::uint32_t size = picture ? static_cast<std::uint32_t>(picture->SizeDib()) : 0;
    TAnimatedBmpNode* node = NewNode(std::move(picture), record);
    node->MemorySize = size;
    Cache->Add(size, node, false, i);
    if (!overflow) {
      bool dropped = false;
      Cache->Select(i, &dropped);
      // Once the cache has had to drop a picture, decoding more would only push out others. The
      // remaining blocks are stepped over, and LoadItem reads them when they are selected.
      overflow = dropped;
    }
  }
  if (!flx) return true;
  Flic = std::make_unique<TFLX>(file, true, false, memory);
  if (!Flic->Ok) {
    Flic.reset();
    return false;
  }
  // Asking in rising order lets each call go on from the frame before. Each node gets its own
  // copy, and these nodes are not entered in the cache.
  for (int j = 0; j < Count(); ++j) Nodes[static_cast<std::size_t>(j)]->Picture = FrameDibFromFlic(j);
  return true;
}

// The node keeps the address of the list's Background member, so the list must stay where it is
// while nodes exist. The returned pointer remains valid when the vector grows, because each node
// is allocated separately; the cache depends on that.
TAnimatedBmpNode* TAnimatedBmpList::NewNode(std::unique_ptr<TDib> picture, const TAnimatedBmpNodeInfo& record) {
  auto node = std::make_unique<TAnimatedBmpNode>();
  node->Background = &Background;
  node->Owner = Owner;
  node->Position = Position;
  node->Picture = std::move(picture);
  node->Info = record;
  node->Area = TSize(Header.Width, Header.Height);
  Nodes.push_back(std::move(node));
  return Nodes.back().get();
}

const TAnimatedBmpNodeInfo* TAnimatedBmpList::GetFrameInfo(int n) const {
  if (Provider) return Provider->FrameInfo(n);
  if (n < 0 || n >= Count()) return nullptr;
  return &Nodes[static_cast<std::size_t>(n)]->Info;
}

// True means that the number is valid, not that a picture is there: a block may have failed to
// load or the provider may have given null.
bool TAnimatedBmpList::MakeCurrent(int n) {
  if (n < 0 || n >= Count()) return false;
  TAnimatedBmpNode& node = *Nodes[static_cast<std::size_t>(n)];
  // The old picture belongs to the provider, so it is released first; reset alone would delete it.
  if (Provider) {
    (void)node.Picture.release();
    node.Picture.reset(Provider->FramePicture(n));
    return true;
  }
  // For a flic the cache is empty, so the count test leaves its nodes alone; they already hold
  // their pictures.
  if (Cache && n < Cache->Count()) Cache->Select(n);
  return true;
}

// The picture is lent, not given: it stays with the node or the provider, and a cached one is gone
// once the cache drops it.
TDib* TAnimatedBmpList::GetFrameDib(int n) {
  if (Provider) return Provider->FramePicture(n);
  if (!MakeCurrent(n)) return nullptr;
  return Nodes[static_cast<std::size_t>(n)]->Picture.get();
}

// A flic stores frames as changes to the one before, so it can only be played forward. At frame 5,
// a request for 7 takes two steps, while one for 3 needs a rewind first.
std::unique_ptr<TDib> TAnimatedBmpList::FrameDibFromFlic(int n) {
  if (!Flic || n < 0 || n >= Count()) return nullptr;
  if (n < Flic->CurrentFrame && !Flic->Rewind()) return nullptr;
  while (Flic->CurrentFrame < n)
    if (!Flic->NextFrame()) return nullptr;
  if (!Flic->Frame) return nullptr;
  return std::make_unique<TDib>(*Flic->Frame);
}

// Nodes hold their own copy of the position, so both are changed. A background already captured
// still shows the old place until GrabBackground is called with force.
void TAnimatedBmpList::SetPosition(const TPoint& position) {
  Position = position;
  for (auto& node : Nodes) node->Position = position;
}

// Has to run before a frame is on the screen, or that frame would become part of the background.
// Later calls do nothing unless forced. Without a device context, or with an area of zero size, it
// returns without setting the captured flag.
void TAnimatedBmpList::GrabBackground(TDC* dc, bool force) {
  if (BackgroundCaptured && !force) return;
  if (force) {
    Background.reset();
    for (auto& node : Nodes) node->Position = Position;
  }
  if (!Background) {
    // Owns a context fetched here and is declared outside the inner block so that dc stays valid
    // until the copy below.
    std::unique_ptr<TDC> client;
    if (!dc) {
      if (TPageWindowServices* page = PageServices(Owner)) client = page->ClientDC();
      dc = client.get();
    }
    if (!dc || Header.Width == 0 || Header.Height == 0) return;
    auto bitmap = std::make_unique<TBitmap>(Header.Width, Header.Height);
    if (bitmap->Image().isNull()) return;
    {
      TMemoryDC memory(*bitmap);
      memory.BitBlt(0, 0, Header.Width, Header.Height, *dc, Position.x, Position.y, SRCCOPY);
    }
    Background = std::move(bitmap);
  }
  BackgroundCaptured = 1;
}

void TAnimatedBmpList::PaintFrame(int n) {
  if (!MakeCurrent(n)) return;
  // Recorded before any drawing, so it holds even when the owner offers no page services or the
  // frame is left to the next paint.
  ShownFrame = n;
  TPageWindowServices* page = PageServices(Owner);
  if (!page) return;
  TPoint scroll;
  page->GetScrollPixels(scroll);
  if (std::unique_ptr<TDC> dc = page->ClientDC()) {
    // Moves the origin so that page coordinates can be used for drawing: with a scroll of 120, a
    // frame at x 300 appears at 180. The rectangle below subtracts the scroll itself, because it
    // is given in window coordinates.
    dc->SetViewportOrg(TPoint(-scroll.x, -scroll.y));
    Nodes[static_cast<std::size_t>(n)]->Draw(*dc);
    return;
  }
  // The window draws only in its paint: the frame's place is painted anew.
  if (Owner && Owner->GetHandle())
    Owner->InvalidateRect(TRect(Position.x - scroll.x, Position.y - scroll.y, Position.x - scroll.x + Header.Width,
                                Position.y - scroll.y + Header.Height),
                          false);
}

// Only the top left corner of rect counts; the frame keeps the size of its area and is not scaled
// to the rectangle.
void TAnimatedBmpList::DrawFrame(TDC& dc, int n, const TRect& rect) {
  if (!MakeCurrent(n)) return;
  Nodes[static_cast<std::size_t>(n)]->DrawAt(dc, TPoint(rect.left, rect.top));
}

void TAnimatedBmpList::DrawFrameOn(TDC& dc, int n) {
  if (!MakeCurrent(n)) return;
  Nodes[static_cast<std::size_t>(n)]->Draw(dc);
}

// Looks at the records only, so it needs no picture to be loaded; an empty list gives false.
bool TAnimatedBmpList::AnyTransparent() const {
  return std::any_of(Nodes.begin(), Nodes.end(), [](const auto& node) { return node->Info.Transparent != 0; });
}
