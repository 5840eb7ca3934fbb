/*
 * Keeps a picture record and draws it on the page. The record owns its DIB, which comes from the
 * book's stream or, for linked content, from the named file; Read and Write must handle the same
 * fields in the same order. Paint takes one of three ways: the design cross without a usable
 * picture, the cached TransDib for a transparent one, or a plain stretched draw into DrawRect.
 * TransDib only points at the record's DIB, so whatever replaces the picture must also renew that
 * cache.
 */
#include "objects/picture_object.h"

#include "base/picture_access.h"
#include "base/window_helpers.h"
#include "book/page_window_services.h"
#include "objects/content_file.h"
#include "objects/picture_dialog.h"
#include "objects/stored_pictures.h"

// --- the record -------------------------------------------------------------------

void TPictureData::InitDefaults() {
  FileName.clear();
  Picture.reset();
  Transparent = 0;
  TransparentColor = 0;
  ViewerBackColor = 0;
  PhotoCDResolution = 3;
  PhotoCDFormat = 2;
  Reserved.fill(0);
}

void TPictureData::FreeResources() { Picture.reset(); }

void TPictureData::LoadResources() {
  if (Flags & kLinkedContent) LoadFromFile();
}

bool TPictureData::LoadFromFile() {
  // The old picture goes first, so after a failed load or with an empty name the record has none.
  FreeResources();
  if (!FileName.empty()) Picture.reset(LoadPictureWithPcdOptions(FileName, PhotoCDResolution, PhotoCDFormat));
  return Picture != nullptr;
}

void TPictureData::Assign(const TData* other) {
  // Without this test, assigning a record to itself would free the very picture it is to copy.
  if (other == this) return;
  FreeResources();
  InitDefaults();
  const auto* source = dynamic_cast<const TPictureData*>(other);
  // A null source or a record of another type leaves this one with no picture and the defaults set
  // above.
  if (!source) return;
  TData::Assign(other);
  FileName = source->FileName;
  ViewerBackColor = source->ViewerBackColor;
  // Each record deletes its own DIB, so the picture must be copied and not shared.
  Picture = CopyDib(source->Picture.get());
  Reserved = source->Reserved;
  Transparent = source->Transparent;
  TransparentColor = source->TransparentColor;
  PhotoCDResolution = source->PhotoCDResolution;
  PhotoCDFormat = source->PhotoCDFormat;
}

bool TPictureData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.String(FileName) && reader.UInt8(Transparent) && reader.UInt32(TransparentColor) &&
            reader.UInt32(ViewerBackColor) && reader.UInt8(PhotoCDResolution) && reader.UInt8(PhotoCDFormat) &&
            reader.Bytes(Reserved.data(), Reserved.size());
  if (ok) {
    ResolveBookPath(FileName, true);
    // A linked file that cannot be loaded does not fail the read: the record stays valid without a
    // picture.
    if (Flags & kLinkedContent)
      LoadFromFile();
    else
      ok = ReadEmbeddedDib(reader, (Flags & kHasPictureByte) != 0, Picture);
  }
  return EndFramedRead(reader, start, ok);
}

bool TPictureData::Write(TFieldWriter& writer) {
  // Read passes this flag on to ReadEmbeddedDib, so it has to be in the flags of a record written
  // here.
  Flags |= kHasPictureByte;
  const std::int64_t start = BeginFramedWrite(writer);
  bool ok = writer.String(FileName) && writer.UInt8(Transparent) && writer.UInt32(TransparentColor) &&
            writer.UInt32(ViewerBackColor) && writer.UInt8(PhotoCDResolution) && writer.UInt8(PhotoCDFormat) &&
            writer.Bytes(Reserved.data(), Reserved.size());
  // Linked content stores no picture, matching the branch in Read that loads the file instead.
  if (ok && !(Flags & kLinkedContent)) ok = WriteEmbeddedDib(writer, Picture.get());
  // EndFramedWrite stands first so that the frame is closed even when a field failed; with the
  // operands swapped, it would be skipped.
  return EndFramedWrite(writer, start) && ok;
}

// --- the object -----------------------------------------------------------------

TPicObject::TPicObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TPictureData()) {}

bool TPicObject::NeedsParentPaint() {
  const TPictureData* data = GetPictureData();
  // The page has to be drawn beneath, as it shows through the transparent colour.
  return data && data->Transparent;
}

void TPicObject::LButtonDblClk(UINT, const TPoint&) {
  TPictureData* data = GetPictureData();
  if (DesignMode || !data || !data->Picture || !(data->Flags & TPictureData::kOpenDialog)) return;
  const bool full = (data->Flags & TPictureData::kDialogFullScreen) != 0;
  // The dialog borrows the DIB, so the record must keep it until Execute returns.
  TPicDlg dialog(Parent, data->Picture.get(), full, full ? data->ViewerBackColor : 0, true);
  dialog.Execute();
}

TRect TPicObject::DrawRect(const TRect& destination) const {
  const TPictureData* data = GetPictureData();
  if (!data || !data->Picture || !(Property().Flags & kKeepAspect)) return destination;
  TRect fitted;
  if (!FitRectKeepAspect(data->Picture->Width(), std::abs(data->Picture->Height()), destination.Width(),
                         destination.Height(), true, fitted))
    return destination;
  // The fit is given only a width and height, so its result counts from 0, 0 and is moved to the
  // destination here.
  return fitted.OffsetBy(destination.left, destination.top);
}

void TPicObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
  TPictureData* data = GetPictureData();
  TDC& dc = *info.PaintDC;
  // From page to context coordinates: a left edge of 250 with an origin of 100 is drawn at 150.
  const TRect destination = Rect().OffsetBy(-info.OriginX, -info.OriginY);
  if (!data || !data->Picture || !data->Picture->IsOK()) {
    DrawDesignCross(info);
    return;
  }
  TDib* picture = data->Picture.get();
  if (data->Transparent) {
    // The mask and image were made for one DIB and one colour. When either differs they are
    // dropped, or the old picture would be drawn again.
    if (TransDib.Source != picture || TransDib.Transparent != data->TransparentColor) {
      delete TransDib.Mask;
      delete TransDib.Image;
      TransDib.Mask = TransDib.Image = nullptr;
      TransDib.Flag = false;
    }
    TransDib.Source = picture;
    TransDib.Transparent = data->TransparentColor;
    TransDib.Draw(&dc, destination.left, destination.top, destination.right, destination.bottom, -1, 0);
    return;
  }
  // The context belongs to the caller, so its background mode is put back after drawing.
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const TRect dest = DrawRect(destination);
  DrawDib(&dc, picture, TRect(0, 0, picture->Width(), std::abs(picture->Height())), dest, true, true);
  dc.SetBkMode(oldMode);
}

void TPicObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TPictureData* data = GetPictureData();
  if (!data) return;
  std::string name = text;
  ResolveBookPath(name, true);
  data->FileName = name;
  const bool loaded = data->LoadFromFile();
  // Dropped here as well because Paint compares only the address and colour, and a new DIB may get
  // the address of the one just freed.
  delete TransDib.Mask;
  delete TransDib.Image;
  TransDib.Mask = TransDib.Image = nullptr;
  TransDib.Flag = false;
  TransDib.Source = data->Transparent ? data->Picture.get() : nullptr;
  TransDib.Transparent = data->TransparentColor;
  const bool keepSize = (Property().Flags & TProperty::kSizeChangeable) || (Property().Flags2 & kKeepSize2);
  if (!keepSize && loaded) {
    // Must come before the rectangle changes, while the object still knows its old place;
    // otherwise remains of a larger old picture could stay on the page.
    RepaintShownPlace(*this);
    TRect& r = Info.Placement.Rect;
    // The top left corner stays: an object at (40, 60) given a 320 x 200 picture becomes (40,
    // 60)-(360, 260).
    r = TRect(r.left, r.top, r.left + data->Picture->Width(), r.top + std::abs(data->Picture->Height()));
  }
  Refresh(false);
}

bool TPicObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  const TPictureData* data = GetPictureData();
  if (!data) return false;
  return ContentFileRef(data->FileName, (data->Flags & TData::kLinkedContent) != 0, linked, path, field);
}

bool TPicObject::ResolveFileRef(int, std::string& path, int& a, int& b) { return ResolveContentFileRef(path, a, b); }

// --- factory ----------------------------------------------------------------------

TData* CreatePictureData() { return new TPictureData(); }

TObjectElement* CreatePicObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TPicObject(parent, info, data);
}
