/*
 * Plays a clip in a page object by joining a stored record to the media player base. The record
 * supplies file, range, volume and option flags; the constructor and SetData hand them to
 * TMMInterFace, and SetContent puts a new file into both. MediaCommand turns command numbers into
 * player calls. Mouse and key messages go to the media base first and then to the object manager,
 * and the end of a clip travels the other way, as a timer message to the book.
 */
#include "objects/dxshow_object.h"

#include <algorithm>
#include <cctype>

#include <QImage>
#include <QPainter>

#include "base/field_io.h"
#include "book/book_struct.h"
#include "book/object_manager.h"
#include "book/open_book.h"
#include "book/path_resolver.h"
#include "media/media_files.h"
#include "objects/content_file.h"
#include "objects/mci_object.h"
#include "platform/dib.h"
#include "platform/gdi/dc.h"
#include "platform/global_memory.h"
#include "platform/window/user.h"

namespace {

constexpr std::uint32_t kKeepSizeExtended = 0x40;

// Gives null for a missing record as well as for one of another type, so the constructor's checks
// cover both cases.
const TDXShowData* DataOrNull(TData* data) { return dynamic_cast<const TDXShowData*>(data); }

bool KeepSize(const TObjectInfo& info) {
  return (info.Property.Flags & TProperty::kSizeChangeable) || (info.Property.Flags2 & kKeepSizeExtended);
}

}  // namespace

// ---- the record ------------------------------------------------------------------

void TDXShowData::InitDefaults() {
  Flags = kDefaultDXFlags;
  FileName.clear();
  StartPosition = 0.0;
  EndPosition = -1.0;
  Volume = 0;
  Reserved.fill(0);
}

// Assigning a record to itself must return first, since the reset below would wipe the source. A
// null source or one of another type leaves this record at its defaults.
void TDXShowData::Assign(const TData* other) {
  if (other == this) return;
  FreeResources();
  InitDefaults();
  const auto* source = dynamic_cast<const TDXShowData*>(other);
  if (!source) return;
  TData::Assign(other);
  FileName = source->FileName;
  StartPosition = source->StartPosition;
  EndPosition = source->EndPosition;
  Volume = source->Volume;
  Reserved = source->Reserved;
}

bool TDXShowData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  bool ok = reader.String(FileName) && reader.Bytes(Reserved.data(), Reserved.size());
  // Range and volume are optional in the stored form. Flags has to be filled by BeginFramedRead,
  // because it decides here which fields follow; reading an absent one would take the bytes of
  // whatever comes next.
  if (ok && (Flags & kRangeStored)) ok = reader.Double(StartPosition) && reader.Double(EndPosition);
  if (ok && (Flags & kVolumeStored)) ok = reader.Int32(Volume);
  if (ok) {
    // The reader is put back where the fields ended, so EndFramedRead doesn't depend on what
    // resolving the file did to the position. A negative position is not sought.
    const std::int64_t position = reader.Position();
    ResolveMediaFile(FileName);
    if (position >= 0) reader.SeekTo(position);
  }
  return EndFramedRead(reader, start, ok);
}

bool TDXShowData::Write(TFieldWriter& writer) {
  // Write stores range and volume unconditionally, so both flags must be set before the frame is
  // opened; otherwise Read would skip fields that are there. This changes the record in memory
  // too.
  Flags |= kRangeStored | kVolumeStored;
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.String(FileName) && writer.Bytes(Reserved.data(), Reserved.size()) &&
                  writer.Double(StartPosition) && writer.Double(EndPosition) && writer.Int32(Volume);
  // EndFramedWrite stands left of ok so that the frame is closed even when a field failed.
  return EndFramedWrite(writer, start) && ok;
}

TData* CreateDXShowData() { return new TDXShowData; }

// ---- the object ------------------------------------------------------------------

TDXShowObject::TDXShowObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : TObjectElement(parent, info, data),
      TMMInterFace(parent, DataOrNull(data) ? DataOrNull(data)->FileName : std::string(), info.Id,
                   info.Placement.Rect, !DataOrNull(data) || (data->Flags & TDXShowData::kVideoWindow),
                   !DataOrNull(data) || (data->Flags & TDXShowData::kControllerBar),
                   DataOrNull(data) && (data->Flags & TDXShowData::kRepeat),
                   DataOrNull(data) && (data->Flags & TDXShowData::kRewindAtEnd), KeepSize(info),
                   DataOrNull(data) && (data->Flags & TDXShowData::kSetVolume),
                   DataOrNull(data) ? DataOrNull(data)->Volume : 0) {
  // The bases were built without a record in this case. The values given to the media base then
  // agree with kDefaultDXFlags: video window (0x2) and controller bar (0x8) on, repeat, rewind and
  // set volume off.
  if (!Data) Data = new TDXShowData;
  constructed_ = true;
}

TDXShowObject::~TDXShowObject() {
  // Hiding needs a living window, so it comes before Release and is skipped when the handle is
  // already gone.
  if (TWindow::GetHandle() && ::IsWindow(TWindow::GetHandle())) TObjectElement::Hide(false, false);
  Release();
}

std::string TDXShowObject::MediaFile() const {
  const TDXShowData* data = GetDXShowData();
  return data ? data->FileName : std::string();
}

bool TDXShowObject::IsAudioFileName() const {
  std::string name = MediaFile();
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char holding an accented letter can be.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* e : {".mid", ".mp3", ".wav", ".au", ".snd", ".ra", ".rmi", ".wma", ".wmv", ".aif", ".aifc", ".aiff"})
    if (name.find(e) != std::string::npos) return true;
  return false;
}

void TDXShowObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  if (const TDXShowData* d = data ? GetDXShowData() : nullptr) {
    // The media base keeps its own copies of these options from construction, so they are renewed
    // from the new record before its clip is loaded.
    videoWindow_ = d->Flags & TDXShowData::kVideoWindow;
    controllerBar_ = d->Flags & TDXShowData::kControllerBar;
    repeat_ = d->Flags & TDXShowData::kRepeat;
    rewindAtEnd_ = d->Flags & TDXShowData::kRewindAtEnd;
    Load(d->FileName);
  }
  if (CurrentBook) UpdateMediaBarRanges();
}

// Does nothing without a current book, and numbers not listed are ignored. The argument counts for
// command 7 alone, as the position to seek.
void TDXShowObject::MediaCommand(int command, int argument) {
  if (!CurrentBook) return;
  const TDXShowData* data = GetDXShowData();
  // Play on a paused clip becomes resume, so it goes on from where it stood instead of starting
  // the record's range again.
  if (command == 0 && IsPaused()) command = 6;
  switch (command) {
    case 7:
      Seek(static_cast<std::uint32_t>(argument));
      break;
    case 1:
      Stop();
      break;
    case 0:
      // Without a usable record the range is 0.0 to -1.0, the same pair InitDefaults sets.
      PlayRange(data ? data->StartPosition : 0.0, data ? data->EndPosition : -1.0);
      break;
    case 4:
      ToEnd();
      break;
    case 3:
      ToStart();
      break;
    case 2:
      Pause();
      break;
    case 6:
      Resume();
      break;
    default:
      break;
  }
}

void TDXShowObject::ChooseContentFile() { ChooseContentFileFor(*this, kMediaAudioVideo); }

void TDXShowObject::SetContent(const std::string& file) {
  TObjectElement::SetContent(file);
  std::string path = file;
  ResolveMediaFile(path);
  // The record receives the resolved path, not the text handed in, so record and player name the
  // same file.
  if (TDXShowData* data = GetDXShowData()) data->FileName = path;
  Load(path);
  if (CurrentBook) UpdateMediaBarRanges();
  Reload();
  if (Property().Flags & TProperty::kMediaStartInView) {
    // Command 0 would merely resume a paused clip, so a stop is sent before the range is played.
    MediaCommand(1, 0);
    MediaCommand(0, 0);
  }
}

bool TDXShowObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  // The index is ignored because there is one reference. The path is resolved through the open
  // book; with no book open it stays as stored, like the field.
  linked = true;
  path = MediaFile();
  if (TOpenBook* book = OpenBook()) book->ResolvePath(path, -1, false);
  field = MediaFile();
  return true;
}

bool TDXShowObject::ResolveFileRef(int, std::string& path, int& a, int& b) { return ResolveContentFileRef(path, a, b); }

void TDXShowObject::UpdatePlacement() {
  if (!Player()) return;
  // Whether the clip is playing has to be asked before Load replaces it. Afterwards the player's
  // range is played again; a clip that wasn't playing is loaded and left at that.
  const bool wasPlaying = IsPlaying();
  Load(FileName());
  if (wasPlaying) PlayRange(StartPosition(), EndPosition());
}

bool TDXShowObject::GetOrigin(TPoint* out) {
  // Until the constructor has finished, the media base answers; from then on the origin is the
  // page's scroll origin. The out pointer may be null when just the result is wanted.
  if (!constructed_) return TMMInterFace::GetOrigin(out);
  TPoint origin;
  const bool ok = GetScrollOrigin(origin);
  if (out) *out = origin;
  return ok;
}

void TDXShowObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if (!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) return;
  const TRect target = Rect().OffsetBy(-info.OriginX, -info.OriginY);
  // A snapshot gets the current frame drawn into its DC, scaled to the object's rectangle. An
  // object at left 120 with a paint origin of 100 is drawn at 20. A missing or unreadable frame is
  // skipped.
  if ((info.Flags & PaintInfo::kSnapshot) && ElementId() != -1 && info.PaintDC) {
    if (HGLOBAL picture = GetCurrentImage()) {
      const QImage image = platform::DibToImage(TDib(picture));
      if (!image.isNull())
        info.PaintDC->Painter().drawImage(QRect(target.left, target.top, target.Width(), target.Height()), image);
    }
  }
  RefreshMovie();
}

std::int32_t TDXShowObject::OnEndOfPlay(WPARAM wParam, LPARAM lParam) {
  const std::int32_t result = TMMInterFace::OnEndOfPlay(wParam, lParam);
  // Results 1 and 2 of the media base are reported to the book's time manager with this object's
  // id; other results post nothing. The caller gets 0 in every case.
  if (result == 1 || result == 2) {
    TBookStruct* book = CurrentBook;
    if (book && book->TimeManager) {
      TSysTimeManagerMsg m;
      m.Receiver = book;
      m.Delay = 0;
      m.TimeOut = kDefaultTimeOut;
      m.Kind = kTimerMediaEnded;
      m.Value1 = Info.Id;
      m.ObjectId = Info.Id;
      book->TimeManager->PostMsg(m);
    }
  }
  return 0;
}

LRESULT TDXShowObject::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE: {
      const LRESULT result = TMMInterFace::WindowProc(msg, wParam, lParam);
      TObjectManager* manager = CurrentBook ? CurrentBook->ObjectManager() : nullptr;
      if (!manager) return result;
      TPoint p = PointFromLParam(lParam);
      // The message carries coordinates relative to the clip's window, while the manager works in
      // page coordinates. It also gets this object as the one hit. The returned value remains the
      // media base's.
      ToPageCoords(p);
      const UINT keys = static_cast<UINT>(wParam);
      if (msg == WM_LBUTTONDOWN) manager->LButtonDown(keys, p, this);
      if (msg == WM_RBUTTONDOWN) manager->RButtonDown(keys, p, this);
      if (msg == WM_LBUTTONUP) manager->LButtonUp(keys, p, this);
      if (msg == WM_LBUTTONDBLCLK) manager->LButtonDblClk(keys, p, this);
      if (msg == WM_MOUSEMOVE) manager->MouseMove(keys, p, this);
      return result;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP: {
      const LRESULT result = TMMInterFace::WindowProc(msg, wParam, lParam);
      TObjectManager* manager = CurrentBook ? CurrentBook->ObjectManager() : nullptr;
      if (!manager) return result;
      const UINT key = static_cast<UINT>(wParam);
      // The low word of lParam is the repeat count and the high word holds the key flags, which
      // the manager takes as separate arguments.
      if (msg == WM_KEYDOWN) manager->KeyDown(key, LOWORD(lParam), HIWORD(lParam));
      if (msg == WM_SYSKEYDOWN) manager->SysKeyDown(key, LOWORD(lParam), HIWORD(lParam));
      if (msg == WM_KEYUP) manager->KeyUp(key, LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    default:
      return TMMInterFace::WindowProc(msg, wParam, lParam);
  }
}

TObjectElement* CreateDXShowObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TDXShowObject(parent, info, data);
}
