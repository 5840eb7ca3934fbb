/*
 * Plays a FLIC animation on the page through a reader object, one frame for each posted tick.
 * LoadFlic replaces the reader whenever the record or its file changes. MediaCommand shows the
 * first frame and posts a tick; AnimationTick draws the next frame and posts another, until the
 * end, damage or a stop. A posted tick is not withdrawn: it carries the generation number of its
 * time, and raising that number makes it stale. Drawing outside Paint goes through OnPage, which
 * supplies a page context or has the place repainted.
 */
#include "objects/flx_object.h"

#include "base/files.h"
#include "book/book_struct.h"
#include "book/open_book.h"
#include "book/page_window_services.h"
#include "book/path_resolver.h"
#include "media/media_files.h"
#include "objects/content_file.h"
#include "objects/animation_ticks.h"
#include "objects/stored_pictures.h"
#include "platform/file_system.h"

namespace {
constexpr int kStart = 0, kStop = 1, kPause = 2, kRewind = 3, kForward = 4, kContinue = 6;

// LoadFlic reports only these two results; other failures to open stay silent there. During play
// EndIfDamaged is stricter and takes anything but Ok as damage.
bool IsDamage(TFlicResult result) { return result == TFlicResult::Damaged || result == TFlicResult::BadFrame; }
}  // namespace

// ---- the record --------------------------------------------------------------

void TFLXData::InitDefaults() {
  TData::InitDefaults();
  // Clears the two lowest bits the base defaults may have set and keeps the rest: 0x7 would become
  // 0x4.
  Flags &= ~std::uint32_t{0x3};
  ReservedWord = 0;
  FlicOptions = 0;
  FileName.clear();
  Reserved.fill(0);
}

void TFLXData::Assign(const TData* other) {
  // Must precede the reset, which would otherwise clear the file name being copied.
  if (other == this) return;
  FreeResources();
  InitDefaults();
  const auto* source = dynamic_cast<const TFLXData*>(other);
  if (!source) return;
  TData::Assign(other);
  ReservedWord = source->ReservedWord;
  FlicOptions = source->FlicOptions;
  FileName = source->FileName;
  Reserved = source->Reserved;
}

bool TFLXData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  const bool ok = reader.Int16(ReservedWord) && reader.Int16(FlicOptions) && reader.String(FileName) &&
                  reader.Bytes(Reserved.data(), Reserved.size());
  const bool whole = EndFramedRead(reader, start, ok);
  // The name is resolved once the fields were read, even if closing the frame failed; the return
  // value still reports that failure.
  if (ok) ResolveBookPath(FileName, true);
  return whole;
}

bool TFLXData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.Int16(ReservedWord) && writer.Int16(FlicOptions) && writer.String(FileName) &&
                  writer.Bytes(Reserved.data(), Reserved.size());
  // The frame is closed first, whatever ok says, so a failed field does not leave it open.
  return EndFramedWrite(writer, start) && ok;
}

// ---- the object ----------------------------------------------------------------

TFLXObject::TFLXObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TFLXData()) {
  // A null record was replaced by a default one, whose empty name makes LoadFlic return without a
  // reader. The destructor unregisters with the same flag.
  RegisterAnimation(*this, true);
  LoadFlic();
}

TFLXObject::~TFLXObject() {
  Reader.reset();
  UnregisterAnimation(*this, true);
}

void TFLXObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  LoadFlic();
}

void TFLXObject::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  LoadFlic();
}

std::string TFLXObject::MediaFile() const {
  const TFLXData* data = GetFLXData();
  return data ? data->FileName : std::string();
}

// True means that a reader exists, not that the file opened: a failed open leaves a reader whose
// Ok is false. Without a record or file name, Reader stays null, which the other methods test for.
bool TFLXObject::LoadFlic() {
  Reader.reset();
  const TFLXData* data = GetFLXData();
  if (!data || data->FileName.empty()) return false;
  std::string path = data->FileName;
  TContainerActionInfo request;
  request.Extract = 1;
  request.Register = 1;
  if (TOpenBook* book = OpenBook()) book->ResolveFile(&request, path, nullptr, nullptr);
  const bool memory = (data->FlicOptions & TFLXData::kLoadIntoMemory) && !DesignMode;
  Reader = std::make_unique<TFLX>(path, memory);
  // A copy taken out of the file container is not kept.
  if (request.Extracted) DeleteFile(path.c_str());
  // The message gets the name from the record, not the resolved path, which may be that of a
  // temporary copy.
  if (!Reader->Ok && IsDamage(Reader->LastResult)) ReportDamagedAnimation(*this, data->FileName);
  return true;
}

void TFLXObject::OnPage(const std::function<void(TDC*, const TPoint&)>& step) {
  auto* page = dynamic_cast<TPageWindowServices*>(Parent);
  TPoint scroll;
  if (page) page->GetScrollPixels(scroll);
  std::unique_ptr<TDC> dc = page ? page->ClientDC() : nullptr;
  // Shifting the origin lets the step draw in page coordinates: with a scroll of 300, an object at
  // y 500 appears at y 200 of the window.
  if (dc) dc->SetViewportOrg(TPoint(-scroll.x, -scroll.y));
  // Runs even with a null context, so the reader still moves to its new frame; the repaint
  // requested below then shows it through Paint.
  step(dc.get(), Rect().TopLeft());
  // The window draws only in its paint: the object's place is painted anew.
  if (!dc && Parent && Parent->GetHandle() && IsVisible() && Reader)
    Parent->InvalidateRect(TRect(Rect().left, Rect().top, Rect().left + Reader->Width, Rect().top + Reader->Height)
                               .OffsetBy(-scroll.x, -scroll.y),
                           false);
}

// On true, play is over, the book has been told and the ticks are stale, so the caller must return
// without posting another.
bool TFLXObject::EndIfDamaged() {
  if (!Reader || Reader->LastResult == TFlicResult::Ok) return false;
  StopTicks();
  Playing = Paused = false;
  PostMediaEnded(*this);
  const TFLXData* data = GetFLXData();
  ReportDamagedAnimation(*this, data ? data->FileName : std::string());
  return true;
}

void TFLXObject::MediaCommand(int command, int) {
  if (!CurrentBook || !Reader) return;
  switch (command) {
    case kStop:
      StopTicks();
      Playing = Paused = false;
      return;
    case kStart:
    case kContinue:
      // A second start would post a second chain of ticks with the same generation, and the
      // animation would run at double pace.
      if (Playing) return;
      // After a pause the first frame is not shown again, so start and continue both go on from
      // the current frame.
      if (!Paused) {
        OnPage([this](TDC* dc, const TPoint& at) { Reader->ShowFirstFrame(dc, at); });
        if (!Reader->Frame) return;  // nothing to play
      }
      // Stamped with the current number: if this is 4 and a stop raises it to 5, the waiting tick
      // no longer matches and is dropped, while a new start posts with 5.
      PostAnimationTick(*this, kTimerFlcAnimation, static_cast<std::int32_t>(Reader->Speed), generation_);
      Playing = true;
      Paused = false;
      return;
    case kForward:
      // Makes the waiting tick stale, which would otherwise draw on from the frame chosen here.
      StopTicks();
      OnPage([this](TDC* dc, const TPoint& at) { Reader->ShowLastFrame(dc, at); });
      Playing = Paused = false;
      return;
    case kRewind:
      StopTicks();
      OnPage([this](TDC* dc, const TPoint& at) { Reader->ShowFirstFrame(dc, at); });
      Playing = Paused = false;
      return;
    case kPause:
      // A pause while stopped must not set Paused, or the next start would skip the first frame.
      if (!Playing) return;
      StopTicks();
      Playing = false;
      Paused = true;
      return;
    default:
      return;
  }
}

void TFLXObject::AnimationTick(const TSysTimeManagerMsg& message) {
  if (message.Param2 != generation_) return;  // of an animation stopped since
  // No further tick is posted, and Playing stays true, so a start alone returns early and does not
  // revive the chain.
  if (!Reader || !IsVisible()) return;        // halted until stopped or paused
  bool more = true;
  OnPage([&](TDC* dc, const TPoint& at) { more = Reader->ShowNextFrame(dc, at); });
  // Checked before looping, since a damaged file with kLoop set would otherwise go on posting
  // ticks.
  if (EndIfDamaged()) return;
  const TFLXData* data = GetFLXData();
  if (more || (data && (data->FlicOptions & TFLXData::kLoop))) {
    PostAnimationTick(*this, kTimerFlcAnimation, static_cast<std::int32_t>(Reader->Speed), generation_);
    return;
  }
  StopTicks();
  Playing = false;
  PostMediaEnded(*this);
}

void TFLXObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
  // Converts page coordinates to those of the paint context: left 120 with an origin of 100 draws
  // at 20.
  const TPoint at(Rect().left - info.OriginX, Rect().top - info.OriginY);
  if (!Reader) {
    if (DesignMode) DrawDesignCross(info);
    return;
  }
  // The page being designed shows the first frame; otherwise the reader draws the frame it stands
  // at, without advancing.
  if (DesignMode)
    Reader->ShowFirstFrame(info.PaintDC, at);
  else
    Reader->Draw(info.PaintDC, at);
}

void TFLXObject::ChooseContentFile() { ChooseContentFileFor(*this, kMediaFlic); }

void TFLXObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TFLXData* data = GetFLXData();
  if (!data) return;
  std::string name = text;
  ResolveBookPath(name, false);
  data->FileName = name;
  LoadFlic();
  // Comes before the placement takes the new size; the Refresh below follows that change.
  if (Visible) RepaintShownPlace(*this);
  if (!Reader) return;
  TRect& r = Info.Placement.Rect;
  // The top left corner stays and the size becomes that of the animation, so an earlier width and
  // height are lost.
  r = TRect(r.left, r.top, r.left + Reader->Width, r.top + Reader->Height);
  Refresh(false);
  if (!DesignMode && (Property().Flags & TProperty::kMediaStartInView)) MediaCommand(kStart, 0);
}

bool TFLXObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  const TFLXData* data = GetFLXData();
  if (!data) return false;
  return ContentFileRef(data->FileName, true, linked, path, field);
}

bool TFLXObject::ResolveFileRef(int, std::string& path, int& a, int& b) { return ResolveContentFileRef(path, a, b); }

TData* CreateFLXData() { return new TFLXData(); }

TObjectElement* CreateFLXObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TFLXObject(parent, info, data);
}
