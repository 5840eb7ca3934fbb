/*
 * Plays an animation file or GIF as a page object, driven by timer messages and not by a thread.
 * LoadFrames fills Frames, MediaCommand starts, stops or moves the playback, and AnimationTick
 * paints one frame, posts the next tick and advances FrameIndex. Each posted tick carries
 * generation_, which StopTicks raises, so one chain of ticks is live at a time. Paint draws the
 * current frame and captures the background under it, while in design mode it shows the still
 * picture held by the data record.
 */
#include "objects/abp_object.h"

#include <algorithm>

#include "base/files.h"
#include "base/picture_access.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "media/media_files.h"
#include "objects/content_file.h"
#include "objects/animation_ticks.h"
#include "objects/stored_pictures.h"
#include "pictures/dib_draw.h"
#include "pictures/gif.h"
#include "platform/text_codec.h"

namespace {

constexpr int kStart = 0, kStop = 1, kPause = 2, kRewind = 3, kForward = 4, kContinue = 6, kPosition = 7;

// Case does not matter, and the extension is looked for anywhere in the path, not just at its end.
bool IsGifName(const std::string& name) { return platform::Cp1252Lower(name).find(".gif") != std::string::npos; }

}  // namespace

// ---- the record --------------------------------------------------------------

void TABPData::InitDefaults() {
  TData::InitDefaults();
  // Comes after the base defaults, which would otherwise overwrite it.
  Flags = kDefaults;
  FileName.clear();
  Reserved.fill(0);
  Picture.reset();
  PreviewHeader = TAnimatedBmpHeader();
  FirstFrame = TAnimatedBmpNodeInfo();
}

void TABPData::Assign(const TData* other) {
  // Self-assignment must leave first, because FreeResources and InitDefaults would wipe the
  // source. A null pointer or a record of another type leaves plain defaults.
  if (other == this) return;
  FreeResources();
  InitDefaults();
  const auto* source = dynamic_cast<const TABPData*>(other);
  if (!source) return;
  TData::Assign(other);
  FileName = source->FileName;
  PreviewHeader = source->PreviewHeader;
  FirstFrame = source->FirstFrame;
  // The picture has a single owner, so the record gets a copy of its own.
  Picture = CopyDib(source->Picture.get());
}

bool TABPData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  const bool ok = reader.String(FileName) && reader.Bytes(Reserved.data(), Reserved.size());
  if (ok) ResolveBookPath(FileName, true);
  // Called even when a field failed, so that the frame opened above is closed on both paths; `ok`
  // is passed in to take part in the result.
  const bool whole = EndFramedRead(reader, start, ok);
  if (whole && DesignMode) LoadPreview();
  return whole;
}

bool TABPData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.String(FileName) && writer.Bytes(Reserved.data(), Reserved.size());
  // EndFramedWrite stands first in the && so that it runs even when a field failed.
  return EndFramedWrite(writer, start) && ok;
}

void TABPData::LoadPreview() {
  Picture.reset();
  if (FileName.empty() || !FileExists(FileName)) return;
  if (!IsGifName(FileName)) {
    // Fills the picture, the header and the first frame's record in one call.
    Picture = LoadAbpFirstFrame(FileName, PreviewHeader, FirstFrame);
    return;
  }
  Picture.reset(LoadPicture(FileName));
  PreviewHeader = TAnimatedBmpHeader();
  if (Picture) {
    PreviewHeader.Width = static_cast<std::uint16_t>(Picture->Width());
    PreviewHeader.Height = static_cast<std::uint16_t>(std::abs(Picture->Height()));
  }
  // The GIF is read through once more just to count its images: in sequential mode repeated Load
  // calls on the same object step through them until one fails. The limit of 32000 keeps the count
  // within the 16-bit FrameCount.
  TGIF gif;
  gif.SequentialMode = 1;
  int images = 0;
  while (images < TABPObject::kMaxGifFrames && gif.Load(FileName) == kPictureOk) ++images;
  PreviewHeader.FrameCount = static_cast<std::uint16_t>(images);
  // A loop count of 0 in a GIF means endless, while AnimationTick does not play a 0 at all, so it
  // becomes -1.
  PreviewHeader.LoopCount = gif.LoopCount ? gif.LoopCount : -1;
}

// ---- the object ----------------------------------------------------------------

TABPObject::TABPObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TABPData()) {
  // The book's list holds a plain pointer to this object, which the destructor must take out
  // again.
  RegisterAnimation(*this, false);
  if (!DesignMode) LoadFrames();
}

TABPObject::~TABPObject() {
  UnregisterAnimation(*this, false);
  Frames.reset();
}

void TABPObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  if (!DesignMode && data) LoadFrames();
}

std::string TABPObject::MediaFile() const {
  const TABPData* data = GetABPData();
  return data ? data->FileName : std::string();
}

void TABPObject::LoadFrames() {
  const TABPData* data = GetABPData();
  if (!data || data->FileName.empty() || !FileExists(data->FileName)) return;
  Frames.reset();
  // Made for GIFs as well: the list then exists with its position and window, and LoadGifFrames
  // adds the header and the nodes.
  Frames = std::make_unique<TAnimatedBmpList>(Parent, data->FileName, Rect().TopLeft(),
                                              (data->Flags & TABPData::kKeepInMemory) != 0);
  if (IsGifName(data->FileName)) LoadGifFrames(data->FileName);
  FrameIndex = 0;
  // The new list has captured no background yet, so the next whole paint must do it.
  NewBackground = true;
  if (Frames->Damaged) ReportDamagedAnimation(*this, data->FileName);
}

void TABPObject::LoadGifFrames(const std::string& path) {
  TGIF gif;
  gif.SequentialMode = 1;
  TAnimatedBmpHeader& header = Frames->Header;
  int screenWidth = 0, screenHeight = 0;
  for (int images = 0; images < kMaxGifFrames && gif.Load(path) == kPictureOk;) {
    ++images;
    // The header is rebuilt for each image, so after the loop it carries the values of the last
    // one, with the largest screen size met so far.
    header = TAnimatedBmpHeader();
    header.Version = 2;
    header.LoopCount = gif.LoopCount ? gif.LoopCount : -1;
    header.FrameCount = static_cast<std::uint16_t>(images);
    header.GlobalPalette = static_cast<std::uint8_t>(gif.HasGlobalTable);
    screenWidth = std::max(screenWidth, gif.Width);
    screenHeight = std::max(screenHeight, gif.Height);
    header.Width = static_cast<std::uint16_t>(screenWidth);
    header.Height = static_cast<std::uint16_t>(screenHeight);
    header.ColourCount = std::min<int>(gif.GlobalTableEntries, 256);
    header.Background = gif.BackgroundColour;
    Frames->Area = TRect(0, 0, screenWidth, screenHeight);

    HGLOBAL dib = gif.TakeDib();
    // Cuts the image out of the full-screen bitmap when it covers only part of the screen. DIB
    // rows count from the bottom, so the top offset is turned round: height 100, top 10 and image
    // height 30 give 100 - 10 - 30 = 60.
    if (gif.ImageLeft != 0 || gif.ImageTop != 0 || gif.ImageWidth != gif.Width || gif.ImageHeight != gif.Height) {
      HGLOBAL cut = CropPackedDib(dib, gif.ImageLeft, gif.Height - gif.ImageTop - gif.ImageHeight, gif.ImageWidth,
                                  gif.ImageHeight);
      GlobalFree(dib);
      dib = cut;
    }
    auto picture = dib ? std::make_unique<TDib>(dib) : nullptr;
    // An image without usable bits gets no node but was already counted, so FrameCount can be
    // greater than Frames->Count(). Playback goes by Count().
    if (!picture || !picture->IsOK() || !picture->Bits()) continue;
    TAnimatedBmpNodeInfo record;
    record.TransparentColour = gif.TransparentColour;
    record.Width = gif.ImageWidth;
    record.Height = gif.ImageHeight;
    record.Left = gif.ImageLeft;
    record.Top = gif.ImageTop;
    record.Delay = gif.Delay;
    record.Interlaced = gif.Interlaced;
    record.Transparent = gif.Transparent;
    record.Disposal = gif.Disposal;
    record.UserInput = gif.UserInput;
    record.LocalPalette = gif.HasLocalTable;
    record.ColourCount = gif.LocalTableEntries;
    Frames->NewNode(std::move(picture), record);
  }
  // Done after the loop because a later image may have enlarged the screen size.
  for (auto& node : Frames->Nodes) node->Area = TSize(header.Width, header.Height);
}

// Queued ticks are not removed; they still arrive, and AnimationTick drops them because their
// Param2 no longer equals the generation.
void TABPObject::StopTicks() { ++generation_; }

void TABPObject::ShowFrameNow() {
  // The range check is needed because a position command stores its argument unchecked, and
  // kForward on an empty list gives -1.
  if (Frames && IsVisible() && FrameIndex >= 0 && FrameIndex < Frames->Count()) Frames->PaintFrame(FrameIndex);
}

void TABPObject::MediaCommand(int command, int argument) {
  if (!Frames) return;
  const int count = Frames->Count();
  switch (command) {
    case kStart:
      if (count == 0 || Playing) return;
      // Start on a paused animation goes on from FrameIndex, as kContinue does.
      if (Paused) {
        Paused = false;
        AnimationTick(TSysTimeManagerMsg());
        return;
      }
      FrameIndex = 0;
      // With -1 here Paint falls back on FrameIndex, so frame 0 is on show until the first tick,
      // which comes after that frame's own delay.
      Frames->ShownFrame = -1;
      PostAnimationTick(*this, kTimerBitmapAnimation, Frames->Nodes[0]->Info.Delay, generation_);
      Playing = true;
      Paused = false;
      return;
    case kStop:
      StopTicks();
      Playing = Paused = false;
      return;
    case kPause:
      if (!Playing) return;
      // FrameIndex is left alone: it already names the frame after the one last shown, which is
      // where playback resumes.
      StopTicks();
      Playing = false;
      Paused = true;
      return;
    case kContinue:
      if (!Paused) return;
      Paused = false;
      AnimationTick(TSysTimeManagerMsg());
      return;
    case kRewind:
    case kForward:
    case kPosition:
      FrameIndex = command == kRewind ? 0 : command == kForward ? count - 1 : argument;
      if (Playing) {
        // The tick already queued must be dropped, because the direct call below posts one of its
        // own and two chains would run at double pace.
        StopTicks();
        AnimationTick(TSysTimeManagerMsg());
      } else {
        ShowFrameNow();
      }
      return;
    default:
      return;
  }
}

void TABPObject::AnimationTick(const TSysTimeManagerMsg& message) {
  // A tick of an animation stopped since is let go. Ticks run from the
  // commands themselves carry no kind.
  if (message.Kind == kTimerBitmapAnimation && message.Param2 != generation_) return;
  // Nothing is posted on this path, so the chain of ticks ends here.
  if (!Frames || Frames->Header.LoopCount == 0 || Frames->Count() == 0) return;
  Playing = true;
  const int count = Frames->Count();
  // FrameIndex runs one past the end after the last frame, and that marks a finished pass. With 3
  // frames and LoopCount 2, the first wrap makes PassesDone 1 and shows frame 0 again; the second
  // makes it 2, goes back to frame 2 and ends. Endless animations (-1) are not counted.
  if (FrameIndex < 0 || FrameIndex >= count) {
    FrameIndex = 0;
    if (Frames->Header.LoopCount != -1 && ++Frames->PassesDone >= Frames->Header.LoopCount) {
      FrameIndex = count - 1;
      Frames->PassesDone = 0;
      Playing = Paused = false;
      PostMediaEnded(*this);
      return;
    }
  }
  if (IsVisible()) Frames->PaintFrame(FrameIndex);
  // Posted even when the object is hidden, so playback keeps its time. The delay is that of the
  // frame just painted, hence before the increment.
  PostAnimationTick(*this, kTimerBitmapAnimation, Frames->Nodes[static_cast<std::size_t>(FrameIndex)]->Info.Delay,
                    generation_);
  ++FrameIndex;
}

void TABPObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if ((!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) || !info.PaintDC) return;
  TDC& dc = *info.PaintDC;
  // The paint DC may cover only part of the page, so page coordinates are shifted by its origin.
  const TRect destination = Rect().OffsetBy(-info.OriginX, -info.OriginY);
  if (DesignMode) {
    const TABPData* data = GetABPData();
    if (!data || !data->Picture) {
      DrawDesignCross(info);
      return;
    }
    if (data->FirstFrame.Transparent)
      DrawDibTransparent(&dc, destination, data->Picture.get(), data->FirstFrame.TransparentColour);
    else
      DrawDib(&dc, data->Picture.get(),
              TRect(0, 0, data->Picture->Width(), std::abs(data->Picture->Height())), destination, true, true);
    return;
  }
  if (!Frames) return;
  // The background under the animation, as the page beneath it was just
  // painted, in page coordinates; only from a paint of the whole object.
  auto grab = [&] {
    // A partial paint would leave part of the captured area without fresh page content. Returning
    // false keeps NewBackground set, and the capture is tried again at the next whole paint.
    if (!info.PaintRect.Contains(Rect())) return false;
    const TPoint origin = dc.GetViewportOrg();
    // The list works in page coordinates, so the viewport is shifted for the capture and put back
    // before the frame is drawn.
    dc.SetViewportOrg(TPoint(origin.x - info.OriginX, origin.y - info.OriginY));
    Frames->GrabBackground(&dc, true);
    dc.SetViewportOrg(origin);
    return Frames->BackgroundCaptured != 0;
  };
  if (Frames->Position != Rect().TopLeft()) {
    const bool wasPlaying = Playing;
    // Ticks must not paint with the old position or background. Since kStop also clears Paused,
    // the kStart below begins again at frame 0.
    if (wasPlaying) MediaCommand(kStop, 0);
    Frames->SetPosition(Rect().TopLeft());
    NewBackground = !grab();
    if (wasPlaying) MediaCommand(kStart, 0);
  } else if (NewBackground) {
    Frames->SetPosition(Rect().TopLeft());
    NewBackground = !grab();
  }
  // The window draws only in its paint, so a playing animation shows the
  // frame its last tick showed here.
  const int frame = Playing && Frames->ShownFrame >= 0 ? Frames->ShownFrame : FrameIndex;
  // An index outside the list draws nothing and leaves the page as it is.
  if (frame >= 0 && frame < Frames->Count()) Frames->DrawFrame(dc, frame, destination);
}

void TABPObject::ChooseContentFile() { ChooseContentFileFor(*this, kMediaAnimations); }

void TABPObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TABPData* data = GetABPData();
  if (!data) return;
  std::string name = text;
  ResolveBookPath(name, true);
  data->FileName = name;
  // Comes before the new size is set, so that the place the old content took is repainted.
  if (Visible) RepaintShownPlace(*this);
  if (!name.empty() && FileExists(name)) {
    // Runs in design mode too, unlike the constructor and SetData, because the size of the object
    // is taken from the loaded header. The top left corner stays where it is.
    LoadFrames();
    if (Frames) {
      TRect& r = Info.Placement.Rect;
      r = TRect(r.left, r.top, r.left + Frames->Header.Width, r.top + Frames->Header.Height);
    }
    Refresh(false);
    if (!DesignMode && (Property().Flags & TProperty::kMediaStartInView)) MediaCommand(kStart, 0);
  }
}

bool TABPObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  const TABPData* data = GetABPData();
  if (!data) return false;
  return ContentFileRef(data->FileName, (data->Flags & TData::kLinkedContent) != 0, linked, path, field);
}

bool TABPObject::ResolveFileRef(int, std::string& path, int& a, int& b) { return ResolveContentFileRef(path, a, b); }

TData* CreateABPData() { return new TABPData(); }

TObjectElement* CreateABPObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TABPObject(parent, info, data);
}
