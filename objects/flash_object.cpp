/*
 * Plays a Flash movie inside a page object by handing the work to plug-in functions fetched
 * through a shared loader. The record's movie path is resolved against the open book when it is
 * read or replaced, and LoadMovie opens it in a pane that is a child of the object's own window.
 * SetupWindow, SetData and SetContent lead to LoadMovie, which first gives up the old pane, so the
 * object holds at most one. Media commands and position queries go to that pane and do nothing to
 * it, or return 0, while it or the plug-in entry is absent.
 */
#include "objects/flash_object.h"

#include "base/field_io.h"
#include "book/flash_library.h"
#include "book/open_book.h"
#include "book/path_resolver.h"
#include "media/media_files.h"
#include "objects/content_file.h"
#include "platform/window/user.h"

namespace {

// The resolver works on the path in place. With record set it is asked to extract and register the
// file; without it, only to find it. With no open book, or an empty path, the text stays as it
// was.
void Resolve(std::string& path, bool record) {
  TOpenBook* book = OpenBook();
  if (!book || path.empty()) return;
  TContainerActionInfo info;
  info.Extract = record ? 1 : 0;
  info.Register = record ? 1 : 0;
  book->ResolveFile(&info, path, nullptr, nullptr);
}

// The plug-in, loaded at its first use; null while it is missing.
TFlashPlayerWndLoader* Flash() {
  TFlashPlayerWndLoader& flash = FlashPlayerLoader();
  return flash.Load() ? &flash : nullptr;
}

}  // namespace

// --- the record -------------------------------------------------------------------

void TFlashPlayerData::InitDefaults() {
  TData::InitDefaults();
  // Set after the base defaults, so this value stands whatever the base put into Flags.
  Flags = kDefaultFlashFlags;
  Movie.clear();
  FirstOption = 1;
  ScaleMode = 0;
  Reserved.fill(0);
}

void TFlashPlayerData::Assign(const TData* other) {
  // Must come first: the reset below would wipe the movie path that is about to be copied.
  if (other == this) return;
  InitDefaults();
  const auto* flash = dynamic_cast<const TFlashPlayerData*>(other);
  // A null source or a record of another type ends here, leaving plain defaults.
  if (!flash) return;
  TData::Assign(other);
  Movie = flash->Movie;
  Reserved = flash->Reserved;
}

bool TFlashPlayerData::Read(TFieldReader& reader) {
  // The field order is the stored format and has to match Write. The chain stops at the first
  // failed field, yet the frame is still closed with that result.
  const std::int64_t start = BeginFramedRead(reader);
  const bool ok = reader.String(Movie) && reader.UInt16(FirstOption) && reader.UInt16(ScaleMode) &&
                  reader.Bytes(Reserved.data(), Reserved.size());
  if (ok) Resolve(Movie, true);
  return EndFramedRead(reader, start, ok);
}

bool TFlashPlayerData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.String(Movie) && writer.UInt16(FirstOption) && writer.UInt16(ScaleMode) &&
                  writer.Bytes(Reserved.data(), Reserved.size());
  // EndFramedWrite stands on the left so that the frame is closed even after a failed field; with
  // the operands swapped, the short circuit would skip it.
  return EndFramedWrite(writer, start) && ok;
}

TData* CreateFlashPlayerData() { return new TFlashPlayerData(); }

// --- the object -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE(TFlashPlayer, THostedWindowObject,
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd),
  EV_MESSAGE(WM_PAINT, EvPaint));

TFlashPlayer::TFlashPlayer(TWindow* parent, const TObjectInfo& info, TData* data)
    : THostedWindowObject(parent, info, data ? data : new TFlashPlayerData, kStyle) {
  // Made at its size: a hidden window's client area follows its size only
  // once it is shown.
  Attr.W = info.Placement.Rect.Width();
  Attr.H = info.Placement.Rect.Height();
}

TFlashPlayer::~TFlashPlayer() {
  if (TWindow::GetHandle()) TObjectElement::Hide(false, false);
  EndMovie();
  Release();
}

// May be called repeatedly: the pointer is cleared at the end, even without the plug-in, so the
// later call from the destructor returns at once after CleanupWindow has run.
void TFlashPlayer::EndMovie() {
  if (!FlashWindow) return;
  if (TFlashPlayerWndLoader* flash = Flash()) {
    if (flash->SetFlashPlayStatus) flash->SetFlashPlayStatus(FlashWindow, 2);
    if (flash->DeleteFlashpane) flash->DeleteFlashpane(FlashWindow);
  }
  FlashWindow = nullptr;
}

// The order matters: the pane needs this window's handle as its parent, and LoadMovie reads the
// client area, so the window is placed first.
void TFlashPlayer::SetupWindow() {
  TWindow::SetupWindow();
  PlaceOnPage();
  LoadMovie();
}

void TFlashPlayer::CleanupWindow() {
  EndMovie();
  TWindow::CleanupWindow();
}

void TFlashPlayer::LoadMovie() {
  EndMovie();
  TRect client = GetClientRect();
  // An empty client area is replaced by the object's size moved to the origin: a rectangle from
  // (100, 50) to (300, 200) gives a pane of 0, 0, 200, 150.
  if (client.IsEmpty()) client = TRect(0, 0, Rect().Width(), Rect().Height());
  TFlashPlayerWndLoader* flash = Flash();
  if (flash && flash->CreateFlashpane)
    FlashWindow = flash->CreateFlashpane(TWindow::GetHandle(), client.left, client.top, client.right, client.bottom,
                                         kMovieStyle, -1);
  const TFlashPlayerData* data = GetFlashData();
  // EndMovie cleared FlashWindow above, so a non-null value means the plug-in was found in this
  // call; flash needs no test of its own here.
  if (FlashWindow && data) {
    if (flash->SetFlashpaneTransparency) flash->SetFlashpaneTransparency(FlashWindow, FALSE);
    if (flash->OpenFlashMovie) flash->OpenFlashMovie(FlashWindow, data->Movie.c_str());
    if (flash->SetFlashLoop) flash->SetFlashLoop(FlashWindow, (data->Flags & TFlashPlayerData::kLoop) ? TRUE : FALSE);
    if (flash->SetFlashScaleMode) flash->SetFlashScaleMode(FlashWindow, data->ScaleMode);
  }
  TRect& r = Info.Placement.Rect;
  // One short side resets both: 300 by 10 becomes 20 by 20, with the top left corner kept. The
  // pane above was already made, so this affects the placement only.
  if (r.Width() < kMinSize || r.Height() < kMinSize) r = TRect(r.left, r.top, r.left + kMinSize, r.top + kMinSize);
}

void TFlashPlayer::SetData(TData* data) {
  TObjectElement::SetData(data);
  LoadMovie();
}

// Without a pane the two helpers do nothing, but Playing still follows the command.
void TFlashPlayer::MediaCommand(int command, int argument) {
  if (!OpenBook()) return;
  TFlashPlayerWndLoader* flash = FlashWindow ? Flash() : nullptr;
  auto status = [&](int s) {
    if (flash && flash->SetFlashPlayStatus) flash->SetFlashPlayStatus(FlashWindow, s);
  };
  auto frame = [&](int f) {
    if (flash && flash->SetFlashMovieCurFrame) flash->SetFlashMovieCurFrame(FlashWindow, f);
  };
  switch (command) {
    case 0:
      status(5);
      status(1);
      Playing = 1;
      break;
    case 1:
    case 2:
      status(2);
      Playing = 0;
      break;
    case 3: frame(0); break;
    // Frames count from 0, so a movie of 120 frames goes to frame 119.
    case 4: frame(GetMediaLength() - 1); break;
    case 6:
      // Unlike command 0, this sends only the second of the two status calls.
      status(1);
      Playing = 1;
      break;
    case 7: frame(argument); break;
    default: break;
  }
}

std::string TFlashPlayer::MediaFile() const {
  const TFlashPlayerData* data = GetFlashData();
  return data ? data->Movie : std::string();
}

int TFlashPlayer::GetMediaLength() {
  TFlashPlayerWndLoader* flash = FlashWindow ? Flash() : nullptr;
  return flash && flash->GetFlashMovieNumFrames ? flash->GetFlashMovieNumFrames(FlashWindow) : 0;
}

// 0 is also the answer without a pane or plug-in, so it does not prove that a movie stands at its
// first frame.
int TFlashPlayer::GetMediaPosition() {
  TFlashPlayerWndLoader* flash = FlashWindow ? Flash() : nullptr;
  return flash && flash->GetFlashMovieCurFrame ? flash->GetFlashMovieCurFrame(FlashWindow) : 0;
}

void TFlashPlayer::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TFlashPlayerData* data = GetFlashData();
  if (!data) return;
  std::string path = text;
  Resolve(path, true);
  data->Movie = path;
  LoadMovie();
  // LoadMovie has just made a new pane; the stop before the start also brings Playing back to 0
  // first.
  if (Property().Flags & kAutostartProperty) {
    MediaCommand(1, 0);
    MediaCommand(0, 0);
  }
}

void TFlashPlayer::ChooseContentFile() { ChooseContentFileFor(*this, kMediaFlash); }

// The index is ignored, as there is a single reference. The path is resolved without extracting or
// registering, while field returns the record's own text.
bool TFlashPlayer::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  const TFlashPlayerData* data = GetFlashData();
  if (!data) return false;
  linked = (data->Flags & TData::kLinkedContent) != 0;
  path = data->Movie;
  Resolve(path, false);
  field = data->Movie;
  return true;
}

bool TFlashPlayer::ResolveFileRef(int, std::string& path, int& a, int& b) {
  a = b = -1;
  Resolve(path, false);
  return true;
}

// Only the release and the double click of the left button name this object as their origin; other
// messages get null.
TObjectElement* TFlashPlayer::MouseOrigin(UINT msg) {
  return msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK ? this : nullptr;
}

// The movie window covers the object; its own window draws nothing.
LRESULT TFlashPlayer::EvEraseBkgnd(WPARAM, LPARAM) { return 1; }
LRESULT TFlashPlayer::EvPaint(WPARAM, LPARAM) { return 0; }

TObjectElement* CreateFlashPlayer(TWindow* parent, const TObjectInfo& info, TData* data) {
  return CreateHostedWindowObject<TFlashPlayer>(parent, info, data);
}
