#include "book/palette_records.h"

#include <algorithm>
#include <cstdlib>

#include "book/object_manager.h"
#include "book/open_book.h"
#include "base/window_helpers.h"

namespace {

std::unique_ptr<TDib> CopyPicture(const std::unique_ptr<TDib>& dib) {
  return dib ? std::make_unique<TDib>(*dib) : nullptr;
}

}  // namespace

// --- buttons ------------------------------------------------------------------

bool TToolPalButtonInfo::Read(TFieldReader& r) {
  if (!r.UInt32(Flags)) return false;
  for (int i = 0; i < kPictureCount; ++i)
    if (!ReadEmbeddedPictureFile(r, PictureFiles[i], Pictures[i])) return false;
  if (!r.String(ToolTip) || !r.String(StatusText) || !r.Int32(Id) || !r.UInt8(Kind) || !Actions.Read(r) ||
      ReadMenu(Menu, r, true, false) < 0)
    return false;
  for (std::int16_t* value : {&FrameCounts[0], &FrameCounts[1], &FrameCounts[2], &ShownFrames[0], &ShownFrames[1],
                              &ShownFrames[2], &Reserved, &Gap})
    if (!r.Int16(*value)) return false;
  return true;
}

bool TToolPalButtonInfo::Write(TFieldWriter& w) {
  bool ok = w.UInt32(Flags);
  for (int i = 0; ok && i < kPictureCount; ++i) ok = WriteEmbeddedPictureFile(w, PictureFiles[i]);
  ok = ok && w.String(ToolTip) && w.String(StatusText) && w.Int32(Id) && w.UInt8(Kind) && Actions.Write(w) &&
       WriteMenu(Menu, w, true, false);
  for (std::int16_t value : {FrameCounts[0], FrameCounts[1], FrameCounts[2], ShownFrames[0], ShownFrames[1],
                             ShownFrames[2], Reserved, Gap})
    ok = ok && w.Int16(value);
  return ok;
}

void TToolPalButtonInfo::Assign(const TToolPalButtonInfo& o) {
  if (&o == this) return;
  Flags = o.Flags;
  for (int i = 0; i < kPictureCount; ++i) {
    PictureFiles[i] = o.PictureFiles[i];
    Pictures[i] = CopyPicture(o.Pictures[i]);
  }
  ToolTip = o.ToolTip;
  StatusText = o.StatusText;
  Id = o.Id;
  Actions.Assign(o.Actions);
  Kind = o.Kind;
  Menu.Assign(o.Menu);
  FrameCounts = o.FrameCounts;
  ShownFrames = o.ShownFrames;
  Reserved = o.Reserved;
  Gap = o.Gap;
  Flat = o.Flat;
}

TSize TToolPalButtonInfo::GetSize() {
  if (Kind == kObjectButton) {
    TOpenBook* book = OpenBook();
    TObjectManager* objects = book ? book->ObjectManager() : nullptr;
    TObjectElement* object = objects ? objects->FindObject(Id) : nullptr;
    if (!object) return TSize(1, 1);
    TRect display;
    object->GetDisplayRect(display);
    return display.Size();
  }
  TSize size(1, 1);
  for (int i = 0; i < kPictureCount; ++i) {
    if (FrameCounts[i] < 2) FrameCounts[i] = 1;
    if (!Pictures[i] || !Pictures[i]->IsOK()) continue;
    size.cx = std::max<LONG>(size.cx, Pictures[i]->Width() / FrameCounts[i]);
    size.cy = std::max<LONG>(size.cy, std::abs(Pictures[i]->Height()));
  }
  return size;
}

// --- palettes -----------------------------------------------------------------

TToolPalButtonInfoManager::TToolPalButtonInfoManager() { InitFontData(PaletteFont, 17, true, nullptr); }

void TToolPalButtonInfoManager::Reset() {
  Buttons.clear();
  Active = 0;
  PaletteFlags = kDefaultFlags;
  InitFontData(PaletteFont, 17, true, nullptr);
}

bool TToolPalButtonInfoManager::Read(TFieldReader& r) {
  Buttons.clear();
  PaletteFlags = 0;
  Active = 0;
  std::uint32_t count = 0;
  if (!r.UInt32(PaletteFlags) || !r.Int16(Active) || !r.UInt32(count)) return false;
  if (std::uint64_t{count} * TToolPalButtonInfo::kMinStoredSize > r.Remaining()) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto button = std::make_unique<TToolPalButtonInfo>();
    if (!button->Read(r)) return false;
    Buttons.push_back(std::move(button));
  }
  return !(PaletteFlags & kFontStored) || r.FontData(PaletteFont);
}

bool TToolPalButtonInfoManager::Write(TFieldWriter& w) {
  PaletteFlags |= kFontStored;
  if (Buttons.size() > 0xFFFFFFFFu) return false;
  bool ok = w.UInt32(PaletteFlags) && w.Int16(Active) && w.UInt32(static_cast<std::uint32_t>(Buttons.size()));
  for (const auto& button : Buttons) ok = ok && button->Write(w);
  return ok && w.FontData(PaletteFont);
}

void TToolPalButtonInfoManager::Assign(const TToolPalButtonInfoManager& o) {
  if (&o == this) return;
  Buttons.clear();
  PaletteFont = o.PaletteFont;
  Active = o.Active;
  PaletteFlags = o.PaletteFlags;
  for (const auto& button : o.Buttons) Buttons.push_back(std::make_unique<TToolPalButtonInfo>(*button));
}

void TToolPalButtonInfoManager::GetExtent(TSize& size) {
  size = TSize(0, 0);
  for (const auto& button : Buttons) {
    const TSize one = button->GetSize();
    size.cx = std::max(size.cx, one.cx);
    size.cy = std::max(size.cy, one.cy);
  }
}
