/*
 * Shows a web page or file through a browser element of the web library, placed inside the
 * object's container window. TIEData keeps the address; loading a record or setting content
 * resolves file names, and NavigateToData sends the result to the element. ElementId links the
 * object to its element, with -1 meaning none. CreateIEObject builds the container first and then
 * the element, and End takes the element away while the container still exists.
 */
#include "objects/ie_object.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "base/field_io.h"
#include "book/open_book.h"
#include "book/path_resolver.h"
#include "book/web_library.h"
#include "media/media_files.h"
#include "objects/content_file.h"
#include "platform/window/user.h"

namespace {

constexpr const char* kBlank = "about:blank";

// An address with a scheme ("http:", "about:"); one letter before the
// colon is a drive.
bool IsUrl(const std::string& text) {
  const std::size_t colon = text.find(':');
  return colon != std::string::npos && colon > 1 && text.find_first_of("\\/") > colon;
}

// Names of files go through the book's resolver; addresses stay as named.
void ResolveAddress(std::string& address, bool extract, bool record) {
  // Changes the address in place. Without an open book it stays as it was.
  TOpenBook* book = OpenBook();
  if (!book || address.empty() || IsUrl(address)) return;
  TContainerActionInfo info;
  info.Extract = extract ? 1 : 0;
  info.Register = record ? 1 : 0;
  book->ResolveFile(&info, address, nullptr, nullptr);
}

}  // namespace

// --- the record -------------------------------------------------------------------

void TIEData::InitDefaults() {
  TData::InitDefaults();
  Flags = kDefaultFlags;
  Address.clear();
  Reserved.fill(0);
}

void TIEData::Assign(const TData* other) {
  // Must come before InitDefaults, which would wipe the source when a record is assigned to
  // itself. A null source or one of another type leaves this record at its defaults.
  if (other == this) return;
  const auto* ie = dynamic_cast<const TIEData*>(other);
  InitDefaults();
  if (!ie) return;
  TData::Assign(other);
  Address = ie->Address;
  Reserved = ie->Reserved;
}

bool TIEData::Read(TFieldReader& reader) {
  const std::int64_t start = BeginFramedRead(reader);
  const bool ok = reader.String(Address) && reader.Bytes(Reserved.data(), Reserved.size());
  // Resolving waits until both fields have been read, so a damaged record does not trigger a file
  // lookup. The frame is closed either way.
  if (ok) ResolveAddress(Address, true, true);
  return EndFramedRead(reader, start, ok);
}

bool TIEData::Write(TFieldWriter& writer) {
  const std::int64_t start = BeginFramedWrite(writer);
  const bool ok = writer.String(Address) && writer.Bytes(Reserved.data(), Reserved.size());
  // The frame is ended before the field result is tested, so it is closed even when a field failed
  // to write.
  return EndFramedWrite(writer, start) && ok;
}

TData* CreateIEData() { return new TIEData(); }

// --- the object -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE(TIEObject, THostedWindowObject,
  EV_MESSAGE(WM_SIZE, EvSize));

// The object always starts with a record: a null one is replaced by a new TIEData with default
// values.
TIEObject::TIEObject(TWindow* parent, const TObjectInfo& info, TData* data)
    : THostedWindowObject(parent, info, data ? data : new TIEData, kStyle) {}

TIEObject::~TIEObject() {
  End();
  Release();
}

// Makes the element larger than its container so that a hidden scroll bar falls beyond the edge
// and is clipped: with a bar 17 wide, a client width of 400 gives 417.
TRect TIEObject::BrowserRect(const TRect& client, std::uint32_t flags) {
  TRect r = client;
  if (flags & TIEData::kHideVScrollBar) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (flags & TIEData::kHideHScrollBar) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

void TIEObject::SetupWindow() {
  TWindow::SetupWindow();
  PlaceOnPage();
}

// Called from both the window's cleanup and the destructor. Hiding needs the container's handle,
// so that part is skipped when there is no window.
void TIEObject::End() {
  if (TWindow::GetHandle()) {
    TObjectElement::Hide(false, false);
    if (ElementId != -1) WebLibrary().ShowEle(ElementId, false);
  }
  // While the container is still there: the element is its child.
  if (ElementId != -1) WebLibrary().DeleteEle(ElementId);
}

void TIEObject::CleanupWindow() {
  End();
  TWindow::CleanupWindow();
}

bool TIEObject::Navigate(const char* text) {
  return WebLibrary().Navigate2(ElementId, text && *text ? text : kBlank);
}

bool TIEObject::NavigateToData() {
  const TIEData* data = GetIEData();
  return Navigate(data ? data->Address.c_str() : nullptr);
}

// These commands pass ElementId on unchecked and return the library's answer, so without an
// element the library receives -1.
bool TIEObject::GoBack() { return WebLibrary().GoBack(ElementId); }
bool TIEObject::GoForward() { return WebLibrary().GoForward(ElementId); }
bool TIEObject::GoHome() { return WebLibrary().GoHome(ElementId); }
bool TIEObject::Refresh() { return WebLibrary().Refresh(ElementId); }
bool TIEObject::Stop() { return WebLibrary().Stop(ElementId); }
bool TIEObject::Print() { return WebLibrary().Print(ElementId); }
bool TIEObject::ViewFontsLargest() { return WebLibrary().ViewFontsLargest(ElementId); }
bool TIEObject::ViewFontsLarge() { return WebLibrary().ViewFontsLarge(ElementId); }
bool TIEObject::ViewFontsMedium() { return WebLibrary().ViewFontsMedium(ElementId); }
bool TIEObject::ViewFontsSmall() { return WebLibrary().ViewFontsSmall(ElementId); }
bool TIEObject::ViewFontsSmallest() { return WebLibrary().ViewFontsSmallest(ElementId); }

void TIEObject::SetData(TData* data) {
  TObjectElement::SetData(data);
  NavigateToData();
}

void TIEObject::SetContent(const std::string& text) {
  TObjectElement::SetContent(text);
  TIEData* data = GetIEData();
  if (!data) return;
  // The base class receives the text as given, while the record stores the resolved copy.
  std::string address = text;
  ResolveAddress(address, true, true);
  data->Address = address;
  NavigateToData();
}

void TIEObject::ChooseContentFile() { ChooseContentFileFor(*this, kMediaWebPages); }

bool TIEObject::GetFileRef(int, bool& linked, std::string& path, std::string& field) {
  const TIEData* data = GetIEData();
  if (!data) return false;
  linked = (data->Flags & TData::kLinkedContent) != 0;
  // The path is resolved without extracting or registering the file, so asking for the reference
  // has neither effect. The field keeps the address as the record holds it.
  path = data->Address;
  ResolveAddress(path, false, false);
  field = data->Address;
  return true;
}

bool TIEObject::ResolveFileRef(int, std::string& path, int& a, int& b) {
  a = b = -1;
  ResolveAddress(path, false, false);
  return true;
}

void TIEObject::Paint(PaintInfo& info) {
  TObjectElement::Paint(info);
  if (!Visible && !(info.Flags & PaintInfo::kPaintInvisible)) return;
  // Only a snapshot needs the browser's picture copied into the given context; in other paints
  // this adds nothing to the base class's work.
  const HWND view = WebLibrary().GetHandle(ElementId);
  if (!view || !(info.Flags & PaintInfo::kSnapshot) || !info.PaintDC) return;
  TWindow* window = platform::WindowFromHandle(view);
  if (!window || !window->Widget()) return;
  const QImage picture = window->Widget()->grab().toImage();
  const TRect r = Rect().OffsetBy(-info.OriginX, -info.OriginY);
  // The source rectangle has the object's size, which leaves off the part of the element that
  // BrowserRect pushed past the container's edge.
  info.PaintDC->Painter().drawImage(QPoint(r.left, r.top), picture, QRect(0, 0, r.Width(), r.Height()));
}

LRESULT TIEObject::EvSize(WPARAM, LPARAM) {
  DefaultProcessing();
  FitBrowser();
  return 0;
}

void TIEObject::FitBrowser() {
  const TIEData* data = GetIEData();
  const TRect r = BrowserRect(GetClientRect(), data ? data->Flags : 0);
  WebLibrary().SetEleRect(ElementId, &r);
}

// Returns null only when the container window cannot be made. If the element fails, the object is
// still returned, as an empty container with ElementId -1.
TObjectElement* CreateIEObject(TWindow* parent, const TObjectInfo& info, TData* data) {
  auto* object = CreateHostedWindowObject<TIEObject>(parent, info, data);
  if (!object) return nullptr;
  TIE_Dll_Loader& web = WebLibrary();
  object->ElementId = web.AddEle();
  const TRect none;
  if (object->ElementId != -1 &&
      web.Create(object->ElementId, TIEObject::kStyle, &none, object->TWindow::GetHandle(), object->Info.Id)) {
    object->NavigateToData();
    object->EnableWindow(true);
    object->PlaceOnPage();
    // The window moved but kept its size: the element gets its rectangle.
    object->FitBrowser();
    // The container's style includes WS_VISIBLE, so it has to be hidden explicitly; the object
    // starts out hidden.
    object->ShowWindow(SW_HIDE);
  } else {
    object->ElementId = -1;
  }
  return object;
}
