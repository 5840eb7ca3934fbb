#include "book/object_records.h"

#include <algorithm>
#include <cstring>

#include "base/files.h"
#include "base/picture_access.h"
#include "base/window_helpers.h"
#include "book/open_book.h"
#include "book/stored_strings.h"
#include "platform/resource_strings.h"

namespace {

constexpr int kToolTipTextString = 2457;   // "Meine Botschaft"
constexpr int kToolTipTitleString = 2456;  // "Mein Titel"

// A text into a fixed zero-filled field, cut to leave its terminator.
template <std::size_t N>
void PutText(std::array<char, N>& field, std::string_view text) {
  field.fill('\0');
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field.data(), text.data(), n);
}

template <std::size_t N>
std::string GetText(const std::array<char, N>& field) {
  const char* end = static_cast<const char*>(std::memchr(field.data(), '\0', N));
  return std::string(field.data(), end ? static_cast<std::size_t>(end - field.data()) : N);
}

std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// --- TData ------------------------------------------------------------------

void TData::InitDefaults() {
  RecordLength = 0;
  Flags = kDefaultFlags;
  Value1 = -1;
  Value2 = -1;
}

void TData::Assign(const TData* other) {
  if (!other || other == this) return;
  Value1 = other->Value1;
  Value2 = other->Value2;
  Flags = other->Flags;
  RecordLength = other->RecordLength;
}

bool TData::Read(TFieldReader& reader) {
  return reader.Int32(RecordLength) && reader.UInt32(Flags) && reader.Int32(Value1) && reader.Int32(Value2);
}

bool TData::Write(TFieldWriter& writer) {
  return writer.Int32(RecordLength) && writer.UInt32(Flags) && writer.Int32(Value1) && writer.Int32(Value2);
}

std::int64_t TData::BeginFramedRead(TFieldReader& reader) {
  FreeResources();
  const std::int64_t start = reader.Position();
  TData::Read(reader);
  return start;
}

bool TData::EndFramedRead(TFieldReader& reader, std::int64_t start, bool fieldsOk) {
  // A length shorter than the head cannot frame a record: it is damaged,
  // and the reader stays where the head ended.
  if (start < 0 || RecordLength < kHeadSize) return false;
  const std::int64_t end = start + RecordLength;
  const std::int64_t position = reader.Position();
  const bool endExists = end <= position || static_cast<std::uint64_t>(end - position) <= reader.Remaining();
  return reader.SeekTo(end) && endExists && fieldsOk;
}

std::int64_t TData::BeginFramedWrite(TFieldWriter& writer) {
  const std::int64_t start = writer.Position();
  TData::Write(writer);
  return start;
}

bool TData::EndFramedWrite(TFieldWriter& writer, std::int64_t start) {
  if (!writer.Ok() || start < 0) return false;
  const std::int64_t end = writer.Position();
  const std::int64_t length = end - start;
  RecordLength = length < 0 ? 0 : static_cast<std::int32_t>(length);
  return writer.SeekTo(start) && writer.Int32(RecordLength) && writer.SeekTo(end);
}

// --- placement and timing ---------------------------------------------------

bool TObjectPlacement::Read(TFieldReader& reader) { return reader.Int16(Layer) && reader.Rect(Rect); }

bool TObjectPlacement::Write(TFieldWriter& writer) const { return writer.Int16(Layer) && writer.Rect(Rect); }

void TObjectTiming::Set(std::int32_t delay, std::int32_t inTime, std::int32_t showTime, std::int32_t outTime,
                        std::uint32_t flags) {
  Delay = delay;
  InTime = inTime;
  ShowTime = showTime;
  OutTime = outTime;
  Flags = flags;
  Factor = 1;
}

bool TObjectTiming::IsEqual(const TObjectTiming& o) const {
  return Flags == o.Flags && Factor == o.Factor && Delay == o.Delay && InTime == o.InTime &&
         ShowTime == o.ShowTime && OutTime == o.OutTime;
}

bool TObjectTiming::Read(TFieldReader& reader) {
  const bool ok = reader.UInt32(Flags) && reader.Int32(Factor) && reader.Int32(Delay) && reader.Int32(InTime) &&
                  reader.Int32(ShowTime) && reader.Int32(OutTime);
  if ((Flags & kMilliseconds) == 0) {
    // Ticks to milliseconds. "Until the page ends" stays so; multiplied it
    // would turn into a time of some 24 days.
    auto ticks = [](std::int32_t& v) {
      if (v != kUntilPageEnd)
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(kTickMs));
    };
    Factor = 1;
    ticks(Delay);
    ticks(InTime);
    ticks(ShowTime);
    ticks(OutTime);
  }
  return ok;
}

bool TObjectTiming::Write(TFieldWriter& writer) {
  Flags |= kMilliseconds;
  return writer.UInt32(Flags) && writer.Int32(Factor) && writer.Int32(Delay) && writer.Int32(InTime) &&
         writer.Int32(ShowTime) && writer.Int32(OutTime);
}

std::int32_t TObjectTiming::TotalTime() const { return Add32(Add32(Add32(Delay, InTime), ShowTime), OutTime); }

bool TObjectTiming::EndsWithin(std::int32_t t) const {
  if (t == kUntilPageEnd) return true;
  if (ShowTime == kUntilPageEnd) return false;
  const std::int32_t c1 = Delay;
  const std::int32_t c2 = Add32(c1, InTime);
  const std::int32_t c3 = Add32(c2, ShowTime);
  const std::int32_t c4 = Add32(c3, OutTime);
  if (c4 == kUntilPageEnd || c1 < 0 || c1 > c2 || c2 > c3 || c3 > c4) return false;
  return t >= c4 || t <= 0;
}

// --- tooltip ----------------------------------------------------------------

TToolTipInfo::TToolTipInfo()
    : Text(platform::LoadResString(kToolTipTextString)), Title(platform::LoadResString(kToolTipTitleString)) {
  InitFontData(Font, 17, true, "Arial");
}

TToolTipInfo& TToolTipInfo::operator=(const TToolTipInfo& other) {
  if (&other == this) return *this;
  Kind = other.Kind;
  Colour = other.Colour;
  Text = other.Text;
  Font = other.Font;
  Flags = other.Flags;
  PictureFile = other.PictureFile;
  Reserved = other.Reserved;
  Extra = other.Extra;
  Title = other.Title;
  Picture = other.Picture ? std::make_unique<TDib>(*other.Picture) : nullptr;
  return *this;
}

bool TToolTipInfo::Read(TFieldReader& reader) {
  Picture.reset();
  bool ok = reader.UInt16(Kind) && reader.UInt32(Colour) && reader.String(Text) &&
            reader.FontData(Font) && reader.UInt32(Flags);
  if (ok && Kind == kPicture) ok = reader.String(PictureFile);
  ok = ok && reader.Bytes(Reserved.data(), Reserved.size());
  if (ok && (Flags & kHasTitle)) ok = reader.UInt16(Extra) && reader.String(Title);
  if (ok && Kind == kPicture) {
    if (TOpenBook* book = OpenBook()) {
      book->ResolvePath(PictureFile, -1, true);
      LoadPicture();
    }
  }
  return ok;
}

bool TToolTipInfo::Write(TFieldWriter& writer) {
  Flags |= kHasTitle;
  bool ok = writer.UInt16(Kind) && writer.UInt32(Colour) && writer.String(Text) && writer.FontData(Font) &&
            writer.UInt32(Flags);
  if (ok && Kind == kPicture) ok = writer.String(PictureFile);
  return ok && writer.Bytes(Reserved.data(), Reserved.size()) && writer.UInt16(Extra) && writer.String(Title);
}

bool TToolTipInfo::LoadPicture() {
  Picture.reset(::LoadPicture(PictureFile));
  return Picture != nullptr;
}

// --- properties -------------------------------------------------------------

void TProperty::Assign(const TProperty& o) {
  if (&o == this) return;
  Flags = o.Flags;
  BorderType = o.BorderType;
  SizePair = o.SizePair;
  PointPair = o.PointPair;
  FillColour = o.FillColour;
  Byte1 = o.Byte1;
  Byte2 = o.Byte2;
  OldName = o.OldName;
  Byte3 = o.Byte3;
  ZoomMode = o.ZoomMode;
  Bytes3 = o.Bytes3;
  ToolTip = o.ToolTip;
  Actions.Assign(o.Actions);
  Flags2 = o.Flags2;
  Name = o.Name;
  InTransition = o.InTransition;
  OutTransition = o.OutTransition;
  InTransitionParams = o.InTransitionParams;
  OutTransitionParams = o.OutTransitionParams;
  Strings = o.Strings;
  TransitionLookup = o.TransitionLookup;
  Menu.Assign(o.Menu);
  Text5 = o.Text5;
  Created = o.Created;
  CursorKind = o.CursorKind;
  CursorId = o.CursorId;
  CursorFile = o.CursorFile;
}

bool TProperty::Read(TFieldReader& r) {
  bool ok = r.UInt32(Flags) && r.Int16(BorderType) && r.Size(SizePair) && r.Point(PointPair) &&
            r.UInt32(FillColour) && r.UInt8(Byte1) && r.UInt8(Byte2) &&
            r.UInt8(Byte3) && r.Bytes(OldName.data(), OldName.size()) && r.UInt8(ZoomMode) &&
            r.Bytes(Bytes3.data(), Bytes3.size());
  if (!ok) return false;
  if (BookFileNewerThan(3, 1) && !ToolTip.Read(r)) return false;
  if ((Flags & kActionsStored) && !Actions.Read(r)) return false;
  if (Flags & kNameStored) {
    if (!r.UInt32(Flags2) || !r.String(Name)) return false;
  } else {
    Name = GetText(OldName);
  }
  if (Flags & kTransitionsStored) {
    if (!r.UInt8(TransitionLookup) || !r.String(InTransition) || !r.String(OutTransition) ||
        !r.String(InTransitionParams) || !r.String(OutTransitionParams) || !ReadStoredStrings(r, Strings))
      return false;
  }
  if ((Flags2 & kMenuStored) && BookFileNewerThan(4, 9)) {
    if (ReadMenu(Menu, r, false, true) < 0) return false;
    Menu.Active = (Flags2 & kOwnContextMenu) ? 1 : 0;
  }
  if ((Flags2 & kText5Stored) && BookFileNewerThan(5, 0) && !r.String(Text5)) return false;
  if ((Flags2 & kCreatedStored) && !r.Bytes(Created.data(), Created.size())) return false;
  if (Flags2 & kCursorStored) {
    if (!r.Int16(CursorKind) || !r.Int32(CursorId) || !r.String(CursorFile)) return false;
    if (HasCursor(false))
      if (TOpenBook* book = OpenBook()) book->ResolvePath(CursorFile, -1, true);
  }
  return true;
}

bool TProperty::Write(TFieldWriter& w) {
  Flags |= kActionsStored | kNameStored | kTransitionsStored;
  Flags2 |= kMenuStored | kText5Stored | kCreatedStored | kCursorStored;
  return w.UInt32(Flags) && w.Int16(BorderType) && w.Size(SizePair) && w.Point(PointPair) && w.UInt32(FillColour) &&
         w.UInt8(Byte1) && w.UInt8(Byte2) && w.UInt8(Byte3) && w.Bytes(OldName.data(), OldName.size()) &&
         w.UInt8(ZoomMode) && w.Bytes(Bytes3.data(), Bytes3.size()) && ToolTip.Write(w) && Actions.Write(w) &&
         w.UInt32(Flags2) && w.String(Name) && w.UInt8(TransitionLookup) && w.String(InTransition) &&
         w.String(OutTransition) && w.String(InTransitionParams) && w.String(OutTransitionParams) &&
         WriteStoredStrings(w, Strings) && WriteMenu(Menu, w, false, true) && w.String(Text5) &&
         w.Bytes(Created.data(), Created.size()) && w.Int16(CursorKind) && w.Int32(CursorId) &&
         w.String(CursorFile);
}

bool TProperty::HasCursor(bool checkFile) const {
  switch (CursorKind) {
    case kSystemCursor:
    case kResourceCursor:
      return CursorId != -1;
    case kCursorFile:
      return !checkFile || FileExists(CursorFile);
    default:
      return false;
  }
}

// --- header -----------------------------------------------------------------

std::string DefaultNameWord(std::int16_t type) {
  static const char* const kWords[] = {
      "Text",          "Grafik",          "Video",         "Animation",       "Sound",
      "CD-Audio",      "Schalter",        "MCI-Leiste",    "Dokument",        "Listenfenster",
      "ABP",           "Kombifenster",    "NaviBaum",      "Dia\xFC" "bersicht", "Schnellsuche",
      "RTF-Dokument",  "Diafenster",      "DirectShow",    "HTML-Fenster",    "Listenfenster",
      "Hilferegister", "Shockwave-Flash", "DBFeldAnsicht", "Eingabefeld",     "Markierungslinie",
  };
  if (type == TObjectInfo::kPageType) return "Seite#";
  if (type < 0 || type > TObjectInfo::kLastObjectType) return "???";
  return kWords[type];
}

void TObjectInfo::SetDefaults() {
  Type = -1;
  Id = 0;
  OrigId = -1;
  Name.fill('\0');
  Keyword.fill('\0');
  Placement.Init();
  Property.Init();
  Timing.Init();
}

void TObjectInfo::Set(std::int16_t type, std::int32_t id, std::int32_t origId, const char* name) {
  Type = type;
  Id = id;
  OrigId = origId;
  if (name) {
    PutText(Name, name);
  } else {
    Name.fill('\0');
    GetName();
  }
}

std::string TObjectInfo::GetName() {
  if (Name[0] == '\0') {
    const auto number = static_cast<std::int32_t>(static_cast<std::uint32_t>(Id) + 1u);
    std::string text = DefaultNameWord(Type) + std::to_string(number);
    PutText(Name, text);
  }
  return GetText(Name);
}

void TObjectInfo::SetName(std::string_view name) { PutText(Name, name); }
std::string TObjectInfo::GetKeyword() const { return GetText(Keyword); }
void TObjectInfo::SetKeyword(std::string_view keyword) { PutText(Keyword, keyword); }

bool TObjectInfo::ReadHeader(TFieldReader& reader) {
  return reader.Int16(Type) && reader.Int32(Id) && reader.Int32(OrigId) && reader.Bytes(Name.data(), kNameSize) &&
         reader.Bytes(Keyword.data(), kNameSize);
}

bool TObjectInfo::WriteHeader(TFieldWriter& writer) const {
  return writer.Int16(Type) && writer.Int32(Id) && writer.Int32(OrigId) && writer.Bytes(Name.data(), kNameSize) &&
         writer.Bytes(Keyword.data(), kNameSize);
}

void TObjectInfo::Assign(const TObjectInfo& other) {
  if (&other == this) return;
  Type = other.Type;
  Id = other.Id;
  OrigId = other.OrigId;
  Name = other.Name;
  Keyword = other.Keyword;
  Placement = other.Placement;
  Property.Assign(other.Property);
  Timing.Assign(other.Timing);
}

// --- id lists ---------------------------------------------------------------

void TLongArray::Assign(const TLongArray& other) {
  if (&other == this) return;
  Clear();
  Count = other.Count;
  if (!other.Ids.empty() && other.Count > 0)
    Ids.assign(other.Ids.begin(), other.Ids.begin() + std::min<std::size_t>(other.Count, other.Ids.size()));
  else
    Count = 0;
}

bool TLongArray::Get(int i, std::int32_t* out) const {
  if (!IsValidIndex(i)) return false;
  *out = Ids[i];
  return true;
}

bool TLongArray::Swap(int i, int j) {
  if (!IsValidIndex(i) || !IsValidIndex(j)) return false;
  std::swap(Ids[i], Ids[j]);
  return true;
}

bool TLongArray::IndexOf(std::int32_t id, int* out) const {
  for (int i = 0; i < Count && i < static_cast<int>(Ids.size()); ++i)
    if (Ids[i] == id) {
      *out = i;
      return true;
    }
  return false;
}

bool TLongArray::Remove(std::int32_t id) {
  int i;
  if (!IndexOf(id, &i)) return false;
  Ids.erase(Ids.begin() + i);
  --Count;
  return true;
}

bool TLongArray::Add(std::int32_t id) {
  int i;
  if (!Ids.empty() && IndexOf(id, &i)) return false;
  if (Count >= kMaxCount) return false;
  Ids.resize(static_cast<std::size_t>(Count));
  Ids.push_back(id);
  ++Count;
  return true;
}

bool operator==(const TLongArray& a, const TLongArray& b) {
  const auto held = [](const TLongArray& l) {
    return std::min<std::size_t>(static_cast<std::size_t>(std::max<int>(l.Count, 0)), l.Ids.size());
  };
  const std::size_t n = held(a);
  return n == held(b) && std::equal(a.Ids.begin(), a.Ids.begin() + static_cast<std::ptrdiff_t>(n), b.Ids.begin());
}

bool TLongArray::Read(TFieldReader& reader) {
  Clear();
  Count = 0;
  std::uint16_t n = 0;
  if (!reader.UInt16(n)) return false;
  if (n == 0) return true;
  if (n > kMaxCount || static_cast<std::uint64_t>(n) * 4 > reader.Remaining()) return false;
  std::vector<std::int32_t> ids(n);
  for (auto& id : ids)
    if (!reader.Int32(id)) return false;
  Ids = std::move(ids);
  Count = static_cast<std::int16_t>(n);
  return true;
}

bool TLongArray::Write(TFieldWriter& writer) const {
  const int n = std::max<int>(0, std::min<int>(Count, static_cast<int>(Ids.size())));
  if (!writer.UInt16(static_cast<std::uint16_t>(n))) return false;
  for (int i = 0; i < n; ++i)
    if (!writer.Int32(Ids[i])) return false;
  return true;
}
