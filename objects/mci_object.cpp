/*
 * Plays video, sound and CD audio through MCI devices, each object holding one device at most and
 * a child window of its own. The record names the medium; CreateDevice picks a device for it and
 * OpenDevice loads the file, and OpenMedia runs both once the window exists, because the device is
 * given its handle. SetContent swaps the file later on. MediaCommand drives the device, and the
 * end of play comes back as MM_MCINOTIFY, passes through EvMCINotify and is posted to the book's
 * time manager.
 */
#include "objects/mci_object.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>
#include <QWidget>

#include "base/field_io.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "book/path_resolver.h"
#include "media/media_files.h"
#include "objects/content_file.h"
#include "objects/mci_bar.h"
#include "objects/media_bitmaps.h"
#include "pictures/dib_draw.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/mci/mci.h"
#include "platform/window/user.h"

namespace {

constexpr int kIconWidth = 33, kIconHeight = 34;
constexpr int kMediaStart = 0, kMediaStop = 1, kMediaPause = 2, kMediaToStart = 3, kMediaToEnd = 4,
              kMediaChange = 5, kMediaContinue = 6, kMediaGoTo = 7;

}  // namespace

// Works on the name in place; with no open book or an empty name it stays as it is.
void ResolveMediaFile(std::string& name) {
  TOpenBook* book = OpenBook();
  if (!book || name.empty()) return;
  TContainerActionInfo info;
  info.Extract = 1;
  info.Register = 1;
  info.Remember = 1;
  book->ResolveFile(&info, name, nullptr, nullptr);
}

// ---- the record ------------------------------------------------------------------

void TMCIData::InitDefaults() {
  Flags = (Flags & ~(0x1u | 0x2u)) | kShowIcon;
  // -1 leaves the type open: CreateDevice finds it from the file's extension, or takes CD audio in
  // the CD object.
  MediaType = -1;
  Options = kOptionSound;
  MediaFile.clear();
  Reserved.fill(0);
  TrackCount = 0;
  Tracks.fill(0);
}

void TMCIData::Assign(const TData* other) {
  if (other == this) return;
  TData::Assign(other);
  const auto* source = dynamic_cast<const TMCIData*>(other);
  if (!source) return;
  MediaType = source->MediaType;
  Options = source->Options;
  MediaFile = source->MediaFile;
  Reserved = source->Reserved;
  TrackCount = source->TrackCount;
  Tracks = source->Tracks;
}

// A CD record holds a track list, other types a file name. A count of 120 stores 99 tracks and
// reads 21 more without keeping them, so the reader still stands at what follows the list.
bool TMCIData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.Int16(MediaType) && reader.Int16(Options);
  bool readReserved = true;
  if (ok && MediaType == kCDMedia) {
    std::int16_t count = 0;
    ok = reader.Int16(count);
    TrackCount = 0;
    Tracks.fill(0);
    // The list holds 99 tracks: the rest of a longer one is read past.
    for (int i = 0; ok && i < count; ++i) {
      std::int16_t track = 0;
      ok = reader.Int16(track);
      if (ok && i < kMaxTracks) Tracks[static_cast<std::size_t>(TrackCount++)] = track;
    }
    MediaFile.clear();
    const TOpenBook* book = OpenBook();
    // CD records of version 2.4 and earlier have no reserved bytes; records with a file name are
    // read with them in either case.
    readReserved = !book || book->IsFileNewerThan(2, 4);
  } else if (ok) {
    ok = reader.String(MediaFile);
  }
  if (ok && readReserved) ok = reader.Bytes(Reserved.data(), Reserved.size());
  if (ok && MediaType != kCDMedia) {
    // Resolving can move the position in the file, which must be back before the frame is closed.
    const std::int64_t position = reader.Position();
    ResolveMediaFile(MediaFile);
    if (position >= 0) reader.SeekTo(position);
  }
  return EndFramedRead(reader, start, ok);
}

bool TMCIData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  bool ok = writer.Int16(MediaType) && writer.Int16(Options);
  if (ok && MediaType == kCDMedia) {
    const int count = std::clamp(TrackCount, 0, kMaxTracks);
    ok = writer.Int16(static_cast<std::int16_t>(count));
    for (int i = 0; ok && i < count; ++i) ok = writer.Int16(static_cast<std::int16_t>(Tracks[i]));
  } else if (ok) {
    ok = writer.String(MediaFile);
  }
  ok = ok && writer.Bytes(Reserved.data(), Reserved.size());
  return EndFramedWrite(writer, start) && ok;
}

TData* CreateMCIData() { return new TMCIData; }

// ---- the object ------------------------------------------------------------------

void PostMediaEndedOf(std::int32_t objectId) {
  // Without a book or a time manager the end of play goes unreported.
  TBookStruct* book = CurrentBook;
  if (!book || !book->TimeManager) return;
  TSysTimeManagerMsg m;
  m.Receiver = book;
  m.Delay = 0;
  m.TimeOut = kDefaultTimeOut;
  m.Kind = kTimerMediaEnded;
  m.Value1 = objectId;
  book->TimeManager->PostMsg(m);
}

TMCIObject::TMCIObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data ? data : new TMCIData), TWindow(parent) {
  // On a running page the window starts hidden; in design mode it shows at once.
  Attr.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (DesignMode ? WS_VISIBLE : 0);
  Attr.Id = info.Id;
  const TRect& r = Info.Placement.Rect;
  Attr.X = r.left;
  Attr.Y = r.top;
  Attr.W = r.Width();
  Attr.H = r.Height();
  SetCursor(nullptr);
}

TMCIObject::~TMCIObject() {
  // The device goes first because it was given the window's handle.
  device_.reset();
  if (TWindow::GetHandle() && Info.Type == TMCIData::kVideoType) TWindow::ShowWindow(SW_HIDE);
  if (TWindow::GetHandle()) TWindow::Destroy();
  Release();
}

void TMCIObject::SetupWindow() {
  TWindow::SetupWindow();
  // The mouse goes through the window to the page window below, which
  // hands it to the object manager.
  if (QWidget* widget = Widget()) widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The handle OpenMedia needs exists from here on; before that it returns without doing anything.
  OpenMedia();
}

void TMCIObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  OpenMedia();
}

void TMCIObject::AssignData(const TData& data) {
  TObjectElement::AssignData(data);
  OpenMedia();
}

std::string TMCIObject::MediaFile() const {
  const TMCIData* data = GetMCIData();
  return data ? data->MediaFile : std::string();
}

// The old device is dropped first, so after a failure there is none. A type found from the
// extension is stored in the record, and the extension is not asked again while that type stands.
// Types outside 0 to 5 get no device.
bool TMCIObject::CreateDevice() {
  device_.reset();
  TMCIData* data = GetMCIData();
  if (!data) return false;
  if (data->MediaType == -1 && !data->MediaFile.empty()) {
    std::int16_t code = -1;
    if (GetMediaTypeCode(PathExtension(data->MediaFile), code)) data->MediaType = code;
  }
  if (data->MediaType >= 0 && data->MediaType <= 5)
    device_.reset(NewMCIDevice(data->MediaType, TWindow::GetHandle()));
  return device_ != nullptr;
}

// Call it after CreateDevice has returned true: that guarantees both the device and the record,
// which are used here unchecked. Sound and window are set once the device has been told to open
// its file.
void TMCIObject::OpenDevice() {
  const TMCIData* data = GetMCIData();
  device_->Open(data->MediaFile.c_str(), (data->Flags & TMCIData::kShowErrors) != 0);
  device_->SetAudio((data->Options & TMCIData::kOptionSound) != 0);
  device_->SetWindow(TWindow::GetHandle());
}

void TMCIObject::OpenMedia() {
  if (!TWindow::GetHandle()) return;
  if (CreateDevice()) OpenDevice();
  PlaceWindow();
}

// The placement is in page coordinates, the window in those of the scrolled view: left 120 with
// the page scrolled by 100 puts the window at 20.
void TMCIObject::PlaceWindow() {
  TPoint scroll;
  GetScrollOrigin(scroll);
  SetWindowRect(Rect().OffsetBy(-scroll.x, -scroll.y), false);
}

void TMCIObject::SetBounds(int x, int y, int width, int height, bool redraw) {
  SetWindowRect(TRect(x, y, x + width, y + height), redraw);
}

void TMCIObject::SetWindowRect(const TRect& rect, bool redraw) {
  if (!TWindow::GetHandle()) return;
  TWindow::SetWindowPos(nullptr, rect, SWP_NOZORDER | SWP_NOACTIVATE | (redraw ? 0 : SWP_NOREDRAW));
  if (device_) {
    const TRect client = GetClientRect();
    device_->Put(0, 0, client.Width(), client.Height(), 1);
  }
}

void TMCIVideoObject::ChooseContentFile() { ChooseContentFileFor(*this, kMediaVideo); }

void TMCISoundObject::ChooseContentFile() { ChooseContentFileFor(*this, kMediaAudio); }

void TMCIObject::SetContent(const std::string& file) {
  TObjectElement::SetContent(file);
  TMCIData* data = GetMCIData();
  if (!data) return;
  std::string name = file;
  ResolveMediaFile(name);
  data->MediaFile = name;
  // Without a device the new name is kept, but size, window and bar ranges stay as they were.
  if (!CreateDevice()) return;
  OpenDevice();
  // The old place is marked for repainting before the size below changes.
  if (IsVisible() && Parent && Parent->GetHandle()) {
    TRect shown;
    GetDisplayRect(shown);
    Parent->InvalidateRect(shown, false);
  }
  if (!(Property().Flags & TProperty::kSizeChangeable)) {
    std::int32_t r[4];
    if (device_->Where(r, 0)) {
      TRect& rect = Info.Placement.Rect;
      // The four values are taken as corners: 0, 0, 320, 240 for an object at 10, 20 make it 10,
      // 20, 330, 260.
      rect = TRect(rect.left, rect.top, rect.left + r[2] - r[0], rect.top + r[3] - r[1]);
    }
  }
  PlaceWindow();
  // The bars take their range from the device, so it has to be in place by now.
  UpdateMediaBarRanges();
  if (Property().Flags & TProperty::kMediaStartInView) MediaCommand(kMediaStart, 0);
}

void TMCIObject::PostMediaEnded() { PostMediaEndedOf(Info.Id); }

// Start and continue are one command: a paused device resumes, a CD plays its track list, anything
// else plays its file. With music switched off, or when Play fails, the end is posted at once, so
// whatever waits for the end of play still gets it. Without a device nothing happens.
void TMCIObject::MediaCommand(int command, int argument) {
  TMCI* device = device_.get();
  if (!device) return;
  const TMCIData* data = GetMCIData();
  switch (command) {
    case kMediaStart:
    case kMediaContinue:
      if (MusicOff && CurrentBook) {
        PostMediaEnded();
      } else if (device->State == TMCI::kPaused) {
        device->Resume();
      } else if (data && data->MediaType == TMCIData::kCDMedia) {
        device->PlayTracks(data->Tracks.data(), data->TrackCount, (data->Options & TMCIData::kOptionRepeat) != 0);
      } else if (!device->Play(-1, -1, data && (data->Options & TMCIData::kOptionRepeat), true) && CurrentBook) {
        PostMediaEnded();
      }
      break;
    case kMediaStop:
      device->Stop();
      break;
    case kMediaPause:
      device->Pause();
      break;
    case kMediaToStart:
      device->SeekToStart();
      break;
    case kMediaToEnd:
      device->SeekToEnd();
      break;
    case kMediaChange:
      device->ToggleDoor();
      break;
    case kMediaGoTo: {
      const std::string to = std::to_string(static_cast<std::uint32_t>(argument));
      // A playing medium goes on from there and stays playing.
      if (device->State == TMCI::kPlaying) {
        // With wait the seek has finished before play is sent; notify asks MCI for the
        // MM_MCINOTIFY that reports the end.
        device->SendCommand("stop " + device->Alias);
        device->SendCommand("seek " + device->Alias + " to " + to + " wait");
        device->SendCommand("play " + device->Alias + " notify");
      } else {
        device->SendCommand("seek " + device->Alias + " to " + to + " wait");
      }
      break;
    }
    default:
      break;
  }
}

void TMCIObject::EvMCINotify(WPARAM flags, LPARAM deviceId) {
  if (CurrentBook) {
    const bool repeats = device_ && device_->Repeat;
    // One case is held back: a successful end while the device repeats. An aborted or failed play
    // is posted as ended too.
    if (!(flags == MCI_NOTIFY_SUCCESSFUL && repeats)) PostMediaEnded();
  }
  if (device_) device_->OnNotify(flags, deviceId);
}

// What is counted depends on the type: entry 4 of the device info for video, entry 2 for sound,
// the number of tracks for a CD. An entry that is not a number counts as 0.
int TMCIObject::GetMediaLength() {
  if (!device_) return 0;
  MCI_INFO_STRUCT info;
  device_->GetInfo(info);
  switch (Info.Type) {
    case TMCIData::kVideoType:
      device_->SetTimeFormat("frames");
      return std::atoi(info.Entry[4].c_str());
    case TMCIData::kSoundType:
      return std::atoi(info.Entry[2].c_str());
    case TMCIData::kCDAudioType: {
      device_->SetTimeFormat("tmsf");
      auto* cd = dynamic_cast<TMCICDAudio*>(device_.get());
      return cd ? cd->GetTrackCount() : 0;
    }
    default:
      return 0;
  }
}

int TMCIObject::GetMediaPosition() {
  if (!device_) return 0;
  std::string reply;
  if (!device_->SendCommand("status" + device_->Alias + "position" + " wait", &reply)) return 0;
  return static_cast<int>(std::strtoul(reply.c_str(), nullptr, 10));
}

bool TMCIObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  TMCIData* data = GetMCIData();
  if (Info.Type == TMCIData::kCDAudioType || !data) return false;
  linked = true;
  path = data->MediaFile;
  if (TOpenBook* book = OpenBook()) book->ResolvePath(path, -1, false);
  field = data->MediaFile;
  return true;
}

bool TMCIObject::ResolveFileRef(int, std::string& path, int& a, int& b) { return ResolveContentFileRef(path, a, b); }

void TMCIObject::Paint(PaintInfo& info) { TObjectElement::Paint(info); }

// Window painting, as opposed to the page painting above; the plain object draws nothing there.
void TMCIObject::Paint(TDC&, bool, TRect&) {}

LRESULT TMCIObject::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // 1 tells Windows the background is done, so it does not wipe the picture before a paint.
      if (!DesignMode) return 1;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (!DesignMode) {
        // The window handles the key first, then the page's object manager gets it, so page keys
        // work while the media window has the focus.
        const LRESULT result = TWindow::WindowProc(msg, wParam, lParam);
        if (CurrentBook && CurrentBook->ObjectManager()) {
          TObjectManager* manager = CurrentBook->ObjectManager();
          if (msg == WM_KEYDOWN)
            manager->KeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
          else
            manager->KeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        }
        return result;
      }
      break;
    case MM_MCINOTIFY:
      EvMCINotify(wParam, lParam);
      return 0;
    default:
      break;
  }
  return TWindow::WindowProc(msg, wParam, lParam);
}

// ---- video -----------------------------------------------------------------------

void TMCIVideoObject::Paint(PaintInfo& info) {
  if (!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) return;
  TObjectElement::Paint(info);
  // On screen the child window shows the picture itself; a snapshot has to have it drawn in.
  if (!(info.Flags & PaintInfo::kSnapshot) || !device_ || !info.PaintDC) return;
  // The current picture into a page snapshot, at the object's place.
  QPainter& painter = info.PaintDC->Painter();
  // Moves the origin to the object's place for the length of the Update call, so later painting on
  // the same DC is not shifted.
  painter.save();
  painter.translate(Rect().left - info.OriginX, Rect().top - info.OriginY);
  device_->Update(info.PaintDC);
  painter.restore();
}

void TMCIVideoObject::Paint(TDC& dc, bool, TRect&) {
  if (!IsVisible() || !device_) return;
  if (device_->State != TMCI::kClosed) {
    device_->Update(&dc);
  } else {
    const TRect client = GetClientRect();
    dc.Painter().fillRect(QRect(0, 0, client.Width(), client.Height()), QColor(192, 192, 192));
  }
}

// ---- sound and CD audio ----------------------------------------------------------

TMCISoundObject::TMCISoundObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TMCIObject(parent, info, data) {
  // The window stays hidden even in design mode: it lends its handle to the device and takes its
  // notices, while the icon is painted on the page.
  Attr.Style &= ~WS_VISIBLE;
}

void TMCISoundObject::DrawIcon(PaintInfo& info, int resource) {
  icon_ = LoadMediaBitmap(resource);
  if (!icon_ || !Visible || !info.PaintDC) return;
  const TRect whole(0, 0, icon_->Width(), icon_->Height());
  const TPoint at(Rect().left - info.OriginX, Rect().top - info.OriginY);
  DrawDib(info.PaintDC, icon_.get(), whole, whole.OffsetBy(at.x, at.y), false, false);
}

void TMCISoundObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  const TMCIData* data = GetMCIData();
  if (!data || (!DesignMode && !(data->Flags & TMCIData::kShowIcon))) return;
  const int resource = data->MediaType == 4 ? kWaveIcon : data->MediaType == 5 ? kMidiIcon : 0;
  if (resource)
    DrawIcon(info, resource);
  else
    icon_.reset();
}

void TMCICDAudioObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  const TMCIData* data = GetMCIData();
  if (!data || (!DesignMode && !(data->Flags & TMCIData::kShowIcon))) return;
  DrawIcon(info, kCdIcon);
}

// A record left at -1 becomes CD audio; one with another type gets no device.
bool TMCICDAudioObject::CreateDevice() {
  device_.reset();
  TMCIData* data = GetMCIData();
  if (!data) return false;
  if (data->MediaType == -1) data->MediaType = TMCIData::kCDMedia;
  if (data->MediaType == TMCIData::kCDMedia) device_.reset(NewMCIDevice(TMCIData::kCDMedia, TWindow::GetHandle()));
  return device_ != nullptr;
}

// ---- creation --------------------------------------------------------------------

namespace {

// Create runs after the constructor is complete, so that SetupWindow and the CreateDevice it leads
// to are those of T. On failure the object is deleted and the caller gets null.
template <class T>
TObjectElement* CreateWithWindow(TWindow* parent, const TObjectInfo& info, TData* data) {
  auto* object = new T(parent, info, data);
  if (!object->Create()) {
    delete object;
    return nullptr;
  }
  return object;
}

// Sound and CD objects are 33 x 34 from their top left corner, whatever size was passed in.
TObjectInfo IconSized(const TObjectInfo& info) {
  TObjectInfo sized = info;
  TRect& r = sized.Placement.Rect;
  r = TRect(r.left, r.top, r.left + kIconWidth, r.top + kIconHeight);
  return sized;
}

}  // namespace

TObjectElement* CreateMCIVideoObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return CreateWithWindow<TMCIVideoObject>(parent, info, data);
}

TObjectElement* CreateMCISoundObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return CreateWithWindow<TMCISoundObject>(parent, IconSized(info), data);
}

TObjectElement* CreateMCICDAudioObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return CreateWithWindow<TMCICDAudioObject>(parent, IconSized(info), data);
}
