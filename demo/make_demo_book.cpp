// Writes the demo book: a page for each kind of page background, in a
// captioned window whose page is centred on the work area in a surround of
// the book's own background. Every page names itself in a text object with
// a shadow; the pages also show the text object's alignments, word wrap,
// rotation and the object borders. Every page has buttons that jump to the
// page before and after it; one page shows pictures, the kinds and
// behaviours of buttons and a bitmap container, one a list box and a
// combo box of page links. Usage: make_demo_book <book.zrt>
//
// Each page is one entry of DemoPages(): its id, its name and the function
// that fills the writer's page (background, objects). Objects join a page
// with writer.AddObject(header, record) in its fill function; a new page is
// a new entry. Every page carries the same menu bar: "Seiten" jumps to
// each page by its id, "Blättern" one page on or back (Page Down, Page Up).
// The pictures the book needs are made here, written as bitmap
// files next to the book and loaded through the program's picture loader.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/picture_access.h"
#include "base/serializers.h"
#include "base/window_helpers.h"
#include "book/action_queue.h"
#include "book/background.h"
#include "book/book_writer.h"
#include "media/flic.h"
#include "objects/abp_object.h"
#include "objects/bitmap_container.h"
#include "objects/flx_object.h"
#include "pictures/gif.h"
#include "objects/button_object.h"
#include "objects/fast_search_object.h"
#include "objects/flash_object.h"
#include "objects/ie_object.h"
#include "objects/list_item_data.h"
#include "objects/mci_bar.h"
#include "objects/mci_object.h"
#include "objects/picture_object.h"
#include "book/menu_records.h"
#include "objects/register_objects.h"
#include "objects/text_object.h"
#include "objects/text_doc_data.h"
#include "pictures/picture_registration.h"
#include "platform/dib.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPageWidth = 640;
constexpr int kPageHeight = 480;
constexpr std::int32_t kFirstPageMs = 5000;
constexpr std::int32_t kPageMs = 3000;
// Pages that play something stay long enough to watch it.
constexpr std::int32_t kPlayingPageMs = 10000;

// What the pages share: the picture files and the bitmap container.
struct DemoAssets {
  fs::path TilePicture;     // 64 x 64, tiled
  fs::path StretchPicture;  // 160 x 120, stretched over the page
  fs::path Container;       // the two pictures catalogued
};

constexpr std::int32_t kFirstPage = 1;
constexpr std::int32_t kObjectsPage = 8;
constexpr std::int32_t kListsPage = 9;
constexpr std::int32_t kRichTextPage = 10;
constexpr std::int32_t kAnimationPage = 11;
constexpr std::int32_t kControlsPage = 12;
constexpr std::int32_t kMediaPage = 13;
constexpr std::int32_t kWebPage = 14;
constexpr std::int32_t kLastPage = kWebPage;

struct DemoPage {
  std::int32_t Id;
  const char* Name;
  std::function<void(TBookWriter&, const DemoAssets&)> Fill;
};

QImage TileImage() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(QColor(250, 240, 210));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 60, 40));
  p.drawEllipse(QRectF(8, 8, 48, 48));
  p.setBrush(QColor(250, 200, 60));
  p.drawEllipse(QRectF(22, 22, 20, 20));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(60, 90, 160), 2));
  p.drawRect(QRectF(1, 1, 62, 62));
  return image;
}

QImage StretchImage() {
  QImage image(160, 120, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(40 + x, 60 + y, 200 - y));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 250, 220));
  p.drawEllipse(QRectF(100, 14, 30, 30));  // a sun
  p.setBrush(QColor(30, 110, 50));
  p.drawEllipse(QRectF(-40, 80, 150, 90));  // hills
  p.setBrush(QColor(50, 140, 60));
  p.drawEllipse(QRectF(60, 90, 160, 80));
  return image;
}

// Writes a bitmap file with the system's DIB writer.
bool WriteBitmapFile(const fs::path& file, const QImage& image) {
  const TDib dib = platform::DibFromImage(image, 24);
  TFile out;
  return out.Open(platform::ToWindowsPath(file.string()), TFile::WriteOnly | TFile::Create | TFile::Truncate |
                                                              TFile::TypeBinary) &&
         WriteDib(out, &dib) && out.Close();
}

// A background with its picture loaded from the file and then kept in the
// book itself, so the book travels alone.
TBackground PictureBackground(std::int16_t kind, const fs::path& file) {
  TBackground b;
  b.Kind = kind;
  b.PictureFile = platform::ToWindowsPath(file.string());
  if (!b.LoadPicture()) {
    std::fprintf(stderr, "make_demo_book: %s does not load\n", file.string().c_str());
    std::exit(1);
  }
  b.Flags &= ~TBackground::kLinkedPicture;
  b.PictureFile = file.filename().string();
  return b;
}

TBackground ColourBackground(std::int16_t kind, std::int32_t colour1, std::int32_t colour2 = 0) {
  TBackground b;
  b.Kind = kind;
  b.Colour1 = colour1;
  b.Colour2 = colour2;
  b.BuildBrush();
  return b;
}

struct DemoText {
  TRect Rect;
  std::string Text;
  int Points = 12;
  COLORREF Colour = 0x000000;
  std::uint32_t Flags = TTextData::TextFlagWordWrap;
  std::int32_t Alignment = 0;
  std::int32_t VerticalAlignment = 0;
  std::int16_t Rotation = 0;
  std::int16_t Border = 0;
  bool Bold = false;
};

// A text object on the current page; ids count up from 1 on each page.
void AddText(TBookWriter& w, const DemoText& t) {
  TObjectInfo info;
  info.Set(TTextData::kType, w.Objects().ObjectDirectory.LastObjectId + 1, -1, nullptr);
  info.Placement.Rect = t.Rect;
  info.Property.BorderType = t.Border;
  auto data = std::make_unique<TTextData>();
  data->Text = t.Text;
  data->Flags = t.Flags;
  data->Alignment = t.Alignment;
  data->VerticalAlignment = t.VerticalAlignment;
  data->Rotation = t.Rotation;
  data->ShadowColor = 0x404040;
  InitFontData(data->Font, PointSizeToFontHeight(t.Points * 10), true, "Arial");
  data->Font.Color = t.Colour;
  if (t.Bold) data->Font.LogFont.lfWeight = FW_BOLD;
  data->LoadResources();
  w.AddObject(info, std::move(data));
}

// The page's name as a title with a shadow, and a line about the page.
void AddTitle(TBookWriter& w, const char* title, const char* line) {
  AddText(w, {TRect(24, 18, 616, 62), title, 24, 0xFFFFFF, TTextData::TextFlagShadow, 0, 1, 0, 0, true});
  AddText(w, {TRect(24, 64, 616, 104), line, 11, 0xFFFFFF, TTextData::TextFlagShadow | TTextData::TextFlagWordWrap});
}

// The text object's ways of placing text, each in a bordered box.
void AddTextSamples(TBookWriter& w) {
  const std::uint32_t wrap = TTextData::TextFlagWordWrap;
  AddText(w, {TRect(40, 130, 220, 190), "Links oben", 12, 0x000000, wrap, 0, 0, 0, 1});
  AddText(w, {TRect(240, 130, 420, 190), "Zentriert", 12, 0x000000, wrap, 1, 1, 0, 2});
  AddText(w, {TRect(440, 130, 600, 190), "Rechts unten", 12, 0x000000, wrap, 2, 2, 0, 3});
  AddText(w, {TRect(40, 230, 300, 330),
              "Ein l\xE4ngerer Text bricht an den Wortgrenzen um, wenn er nicht in eine Zeile passt.", 12,
              0x202020, wrap, 0, 0, 0, 9});
  AddText(w, {TRect(340, 220, 420, 400), "Gedreht 90\xB0", 14, 0x800000, 0, 0, 0, 90, 5});
  AddText(w, {TRect(440, 240, 600, 400), "Gedreht 45\xB0", 14, 0x006000, 0, 0, 0, 45, 6});
}

std::unique_ptr<TActionStruct> JumpAction(std::int16_t kind, std::int32_t param) {
  auto a = std::make_unique<TActionStruct>();
  a->Kind = kind;
  a->Param = param;
  a->Flags |= TActionStruct::kEnabled;
  return a;
}

// One entry at tree position `index` under `parent` (-1: top level).
void AddMenuEntry(TZAVMenuDataManager& menu, int index, int parent, const std::string& title,
                  std::unique_ptr<TActionStruct> action = nullptr, UINT hotKey = 0) {
  auto e = std::make_unique<TZAVMenuData>();
  e->Title = title;
  e->TreePosition = std::to_string(index) + (parent < 0 ? ";0;-1;-1;" : ";1;" + std::to_string(parent) + ";0;");
  e->Flags &= ~TZAVMenuData::kFiresObjectEvent;
  e->EntryId = index + 1;
  if (action) e->Actions.Add(std::move(action));
  e->HotVirtualKey = hotKey;
  InsertMenuEntry(menu.Entries, std::move(e));
}

// Jumps between the pages: absolute (kind 11, the page id) and relative
// (kind 10, one page on or back).
void AddDemoMenuBar(TZAVMenuDataManager& menu, const std::vector<DemoPage>& pages);

// The next free object id of the current page.
std::int32_t NextId(TBookWriter& w) { return w.Objects().ObjectDirectory.LastObjectId + 1; }

// An absolute page jump, fired when the button is clicked.
std::unique_ptr<TActionStruct> JumpTo(std::int32_t page) {
  auto jump = JumpAction(11, page);
  jump->TriggerMessage = 514;
  return jump;
}

std::unique_ptr<TButtonData> ButtonRecord(const char* caption) {
  auto data = std::make_unique<TButtonData>();
  data->Caption = caption;
  InitFontData(data->Font, PointSizeToFontHeight(100), true, "Arial");
  return data;
}

void AddButton(TBookWriter& w, const TRect& rect, std::unique_ptr<TButtonData> data, std::int32_t jumpTo = -1) {
  TObjectInfo info;
  info.Set(TButtonData::kType, NextId(w), -1, nullptr);
  info.Placement.Rect = rect;
  if (jumpTo > 0) info.Property.Actions.Add(JumpTo(jumpTo));
  w.AddObject(info, std::move(data));
}

// "Zurück" and "Weiter" at the foot of every page, wrapping round the book.
void AddPageButtons(TBookWriter& w, std::int32_t page) {
  AddButton(w, TRect(24, 432, 144, 462), ButtonRecord("&Zur\xFC" "ck"), page == kFirstPage ? kLastPage : page - 1);
  AddButton(w, TRect(496, 432, 616, 462), ButtonRecord("&Weiter"), page == kLastPage ? kFirstPage : page + 1);
}

std::unique_ptr<TDib> LoadDemoPicture(const fs::path& file) {
  std::unique_ptr<TDib> picture(LoadPicture(platform::ToWindowsPath(file.string())));
  if (!picture) {
    std::fprintf(stderr, "make_demo_book: %s does not load\n", file.string().c_str());
    std::exit(1);
  }
  return picture;
}

// A picture kept in the book itself.
void AddPicture(TBookWriter& w, const TRect& rect, const fs::path& file, std::uint32_t propertyFlags,
                bool transparent, COLORREF key = 0) {
  TObjectInfo info;
  info.Set(TPictureData::kType, NextId(w), -1, nullptr);
  info.Placement.Rect = rect;
  info.Property.Flags |= propertyFlags;
  info.Property.BorderType = transparent ? 0 : 1;
  auto data = std::make_unique<TPictureData>();
  data->Flags = TPictureData::kOpenDialog;  // embedded; a double click shows it
  data->FileName = file.filename().string();
  data->Picture = LoadDemoPicture(file);
  data->Transparent = transparent ? 1 : 0;
  data->TransparentColor = key;
  w.AddObject(info, std::move(data));
}

// The catalogue of the demo's pictures with small thumbnails.
bool WriteContainer(const DemoAssets& a) {
  TBmpContainer container;
  for (const fs::path& file : {a.StretchPicture, a.TilePicture}) {
    const QImage image = QImage(QString::fromStdString(file.string())).scaled(48, 36, Qt::KeepAspectRatio);
    container.AddItem(platform::DibFromImage(image.convertToFormat(QImage::Format_RGB32), 24).Release(),
                      platform::ToWindowsPath(file.string()));
  }
  TFile out;
  if (!out.Open(platform::ToWindowsPath(a.Container.string()),
                TFile::WriteOnly | TFile::Create | TFile::Truncate | TFile::TypeBinary))
    return false;
  TFieldWriter writer(out);
  return container.Write(writer) && out.Close();
}

// Pictures, the kinds and behaviours of buttons, and a bitmap container.
void FillObjectsPage(TBookWriter& w, const DemoAssets& a) {
  w.Objects().PageBackground = ColourBackground(TBackground::kGradientDown, 0x503020, 0xE8E0D0);
  AddTitle(w, "Bilder und Schalter", "Bilder, Schalter mit Seitenspr\xFC" "ngen, Umschalter, eine Gruppe und ein "
                                      "Bildarchiv.");
  AddPicture(w, TRect(24, 116, 224, 266), a.StretchPicture, TPicObject::kKeepAspect, false);
  AddPicture(w, TRect(240, 116, 304, 180), a.TilePicture, 0, true, RGB(250, 240, 210));

  AddButton(w, TRect(330, 116, 470, 146), ButtonRecord("Zur ersten Seite"), kFirstPage);
  auto toggle = ButtonRecord("Umschalter");
  toggle->Kind = TButtonData::kOneBitmap;
  toggle->Behaviour = TButtonData::kToggle;
  toggle->StyleFlags |= TButtonData::kCaptionStored;
  toggle->Flags &= ~TData::kLinkedContent;
  toggle->FaceColor = 0xE8E0D0;
  AddButton(w, TRect(330, 156, 470, 180), std::move(toggle));
  for (int i = 0; i < 3; ++i) {
    static const char* const names[] = {"Rot", "Gr\xFCn", "Blau"};
    auto member = ButtonRecord(names[i]);
    member->Kind = TButtonData::kOneBitmap;
    member->Behaviour = TButtonData::kGroup;
    member->GroupNumber = 1;
    member->StyleFlags |= TButtonData::kCaptionStored | (i == 0 ? TButtonData::kInitiallySelected : 0);
    member->Flags &= ~TData::kLinkedContent;
    member->FaceColor = 0xE8E0D0;
    AddButton(w, TRect(490, 116 + 26 * i, 616, 140 + 26 * i), std::move(member));
  }
  // A picture button: the landscape in a raised frame, sinking when pressed.
  auto picture = ButtonRecord("Bild");
  picture->Kind = TButtonData::kTwoBitmaps;
  picture->Flags &= ~TData::kLinkedContent;
  picture->Bitmap1 = LoadDemoPicture(a.StretchPicture);
  picture->Bitmap2 = LoadDemoPicture(a.TilePicture);
  picture->Font.Color = 0xFFFFFF;
  AddButton(w, TRect(330, 196, 470, 266), std::move(picture), kObjectsPage - 1);

  TObjectInfo container;
  container.Set(TBmpContData::kType, NextId(w), -1, nullptr);
  container.Placement.Rect = TRect(24, 290, 56, 322);
  auto record = std::make_unique<TBmpContData>();
  record->ContainerFile = platform::ToWindowsPath(a.Container.string());
  w.AddObject(container, std::move(record));
  AddText(w, {TRect(70, 290, 600, 330), "Ein Doppelklick auf das Symbol \xF6" "ffnet die \xDC" "bersicht des Bildarchivs.",
              11, 0x202020});
}

// A list box and a combo box whose entries are links to the other pages;
// choosing one goes there.
void FillListsPage(TBookWriter& w, const DemoAssets&) {
  w.Objects().PageBackground = ColourBackground(TBackground::kGradientDown, 0x305030, 0xD8E8D8);
  AddTitle(w, "Listen", "Ein Listenfeld, ein Kombinationsfeld und eine durchsichtige Liste: ihre Eintr\xE4ge "
                        "sind Seiten des Buches, ein Eintrag f\xFChrt zu seiner Seite.");
  std::vector<std::int32_t> links;
  for (std::int32_t page = kFirstPage; page <= kLastPage; ++page) links.push_back(page);

  TObjectInfo list;
  list.Set(TListItemData::kType, NextId(w), -1, nullptr);
  list.Placement.Rect = TRect(40, 130, 300, 330);
  list.Property.BorderType = 1;
  auto listRecord = std::make_unique<TListItemData>();
  listRecord->PageLinks = links;
  listRecord->BackColor = RGB(255, 255, 240);
  InitFontData(listRecord->Font, PointSizeToFontHeight(110), true, "Arial");
  listRecord->Font.Color = RGB(20, 40, 100);
  listRecord->LoadResources();
  w.AddObject(list, std::move(listRecord));

  TObjectInfo combo;
  combo.Set(TComboItemData::kType, NextId(w), -1, nullptr);
  combo.Placement.Rect = TRect(340, 130, 600, 330);
  auto comboRecord = std::make_unique<TComboItemData>();
  comboRecord->PageLinks = links;
  comboRecord->BackColor = RGB(255, 255, 255);
  comboRecord->LoadResources();
  w.AddObject(combo, std::move(comboRecord));

  // Below the combo box a list without a background of its own.
  TObjectInfo clear;
  clear.Set(TListItemData::kTransparentType, NextId(w), -1, nullptr);
  clear.Placement.Rect = TRect(340, 190, 600, 330);
  auto clearRecord = std::make_unique<TListItemData>();
  clearRecord->PageLinks = links;
  InitFontData(clearRecord->Font, PointSizeToFontHeight(110), true, "Arial");
  clearRecord->Font.Color = RGB(255, 255, 255);
  clearRecord->LoadResources();
  w.AddObject(clear, std::move(clearRecord));
  AddText(w, {TRect(40, 350, 600, 400), "Die Eintr\xE4ge zeigen die Namen der Seiten; die Seite, die gerade zu "
                                        "sehen ist, ist ausgew\xE4hlt.", 11, 0x202020});
}

// Rich text whose links jump to pages: a document in its window and one
// drawn straight onto the page.
void AddRichText(TBookWriter& w, std::int16_t type, const TRect& rect, const char* rtf, std::uint16_t margin) {
  TObjectInfo info;
  info.Set(type, NextId(w), -1, nullptr);
  info.Placement.Rect = rect;
  auto data = std::make_unique<TTextDocData>();
  data->Flags = TTextDocData::DocFlagWrap | TTextDocData::DocFlagEmbedded | TTextDocData::DocFlagEmbeddedRtf |
                TTextDocData::DocFlagLinks | TTextDocData::DocFlagSingleClick;
  data->Text = rtf;
  data->BackColor = RGB(250, 246, 232);
  data->Margin = margin;
  data->LoadResources();
  w.AddObject(info, std::move(data));
}

void FillRichTextPage(TBookWriter& w, const DemoAssets&) {
  w.Objects().PageBackground = ColourBackground(TBackground::kGradientDown, 0x305030, 0xD8F0D8);
  AddTitle(w, "Verkn\xFCpfter Text", "Formatierter Text mit Verkn\xFCpfungen: ein Klick auf ein unterstrichenes "
                                      "Wort springt zu seiner Seite.");
  AddRichText(w, TTextDocData::kDocumentType, TRect(24, 116, 304, 410),
              "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue160;}\\f0\\fs24 "
              "{\\b Ein Dokument}\\par Seiten zum Ansehen:\\par "
              "\\cf1\\ul \\\\BEGIN_ZAVPARMFarbe\\\\ZAVPARM=\\{GOTOPAGE=farbe\\}\\ulnone\\cf0\\par "
              "\\cf1\\ul \\\\BEGIN_ZAVPARMMuster\\\\ZAVPARM=\\{GOTOPAGE=MUSTER\\}\\ulnone\\cf0\\par "
              "\\cf1\\ul \\\\BEGIN_ZAVPARMBilder und Schalter\\\\ZAVPARM=\\{GOTOPAGE=schalter\\}\\ulnone\\cf0\\par "
              "\\cf1\\ul \\\\BEGIN_ZAVPARMZum Anfang\\\\ZAVPARM=\\{GOTOPAGE=\\}\\ulnone\\cf0\\par}",
              0);
  AddRichText(w, TTextDocData::kTransparentType, TRect(336, 116, 616, 410),
              "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red128\\green0\\blue0;}\\f0\\fs28 "
              "{\\b Durchsichtiger Text}\\par Der Hintergrund der Seite scheint zwischen den Buchstaben durch. "
              "\\cf1\\ul \\\\BEGIN_ZAVPARMVerlauf nach oben\\\\ZAVPARM=\\{GOTOPAGE=nach oben\\}\\ulnone\\cf0  "
              "oder \\cf1\\ul \\\\BEGIN_ZAVPARMgekachelt\\\\ZAVPARM=\\{GOTOPAGE=gekachelt\\}\\ulnone\\cf0{}.\\par}",
              0);
}

// An 8-bit picture of the animations' palette: index 0 the page's sand
// colour, 1 to 15 a ramp from red through yellow to blue.
TDib AnimationPicture(int w, int h, const std::function<BYTE(int, int)>& pixel) {
  TDib dib(w, h, 8);
  dib.Info()->biClrUsed = 256;
  dib.Colors()[0] = RGBQUAD{200, 230, 245, 0};
  for (int i = 1; i < 16; ++i)
    dib.Colors()[i] = RGBQUAD{static_cast<BYTE>(i * 16), static_cast<BYTE>(i < 8 ? i * 30 : 240 - (i - 8) * 30),
                              static_cast<BYTE>(255 - i * 16), 0};
  const std::size_t stride = DibRowBytes(w, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.Bits()[(h - 1 - y) * stride + x] = pixel(x, y);
  return dib;
}

// A ball that bounces over the floor, 12 frames of 80 ms, endless.
bool WriteDemoGif(const fs::path& file) {
  constexpr int kSize = 96, kFrames = 12;
  TGIF writer;
  writer.HasGlobalTable = 1;
  const int handle = platform::FileOpen(platform::ToWindowsPath(file.string()),
                                        platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate);
  if (handle < 0) return false;
  bool ok = true;
  for (int f = 0; ok && f < kFrames; ++f) {
    const double phase = static_cast<double>(f) / kFrames;
    const int cy = 20 + static_cast<int>(56 * (1 - 4 * phase * (1 - phase)));
    const int cx = 16 + f * 64 / kFrames;
    TDib frame = AnimationPicture(kSize, kSize, [&](int x, int y) -> BYTE {
      if (y >= kSize - 6) return 15;
      const int dx = x - cx, dy = y - cy;
      return dx * dx + dy * dy <= 14 * 14 ? static_cast<BYTE>(1 + (dx + 14) / 4) : 0;
    });
    if (f == 0) ok = writer.WriteHeader(handle, kSize, kSize, 8, frame.Handle());
    TGifFrameInfo info;
    info.Delay = 80;
    info.Disposal = 1;
    ok = ok && writer.WriteFrameControl(handle, info, frame.Handle()) && writer.WriteImage(handle, info, frame.Handle());
  }
  ok = ok && writer.WriteTrailer(handle);
  return platform::FileClose(handle) && ok;
}

// Colour bars that run through a 160 x 96 field, 16 frames of 60 ms.
bool WriteDemoFlc(const fs::path& file) {
  constexpr int kWidth = 160, kHeight = 96, kFrames = 16;
  std::vector<TDib> frames;
  for (int f = 0; f < kFrames; ++f)
    frames.push_back(AnimationPicture(kWidth, kHeight, [f](int x, int y) -> BYTE {
      const int band = ((x + y / 2) / 10 + f) % 16;
      return static_cast<BYTE>(band == 0 ? 1 : band);
    }));
  TFLXWriter writer;
  if (!writer.Create(platform::ToWindowsPath(file.string()), 60, &frames[0])) return false;
  for (int f = 1; f < kFrames; ++f)
    if (!writer.AddFrame(&frames[static_cast<std::size_t>(f)])) return false;
  return writer.Close(&frames[0]);
}

// An animated GIF and a FLIC film that start with the page and loop.
void FillAnimationPage(TBookWriter& w, const DemoAssets& assets) {
  AddTitle(w, "Animationen", "Animierte Bilder und FLIC-Filme.");
  const fs::path folder = assets.TilePicture.parent_path();
  const fs::path gif = folder / "ball.gif", flc = folder / "streifen.flc";
  if (!WriteDemoGif(gif) || !WriteDemoFlc(flc)) {
    std::fprintf(stderr, "make_demo_book: the animations could not be written\n");
    std::exit(1);
  }
  TObjectInfo ball;
  ball.Set(TABPData::kType, NextId(w), -1, nullptr);
  ball.Placement.Rect = TRect(80, 160, 176, 256);
  ball.Property.Flags |= TProperty::kMediaStartInView;
  auto ballData = std::make_unique<TABPData>();
  ballData->FileName = platform::ToWindowsPath(gif.string());
  w.AddObject(ball, std::move(ballData));

  TObjectInfo film;
  film.Set(TFLXData::kType, NextId(w), -1, nullptr);
  film.Placement.Rect = TRect(320, 160, 480, 256);
  film.Property.Flags |= TProperty::kMediaStartInView;
  film.Property.BorderType = 1;
  auto filmData = std::make_unique<TFLXData>();
  filmData->FileName = platform::ToWindowsPath(flc.string());
  filmData->FlicOptions = TFLXData::kLoop | TFLXData::kLoadIntoMemory;
  w.AddObject(film, std::move(filmData));
  // Both start with the page.
  for (std::size_t i = 0; i < 2; ++i) {
    TActionStruct& start = w.Objects().PageActions[kPageStartActions][i];
    start.Kind = 0;
    start.TargetId = i == 0 ? ball.Id : film.Id;
    start.Flags |= TActionStruct::kEnabled;
  }
  AddText(w, {TRect(80, 270, 300, 300), "Animiertes GIF", 11, 0x202020});
  AddText(w, {TRect(320, 270, 600, 300), "FLIC-Film", 11, 0x202020});
}

// A quick search over the book's database, and an input field that sends
// its text to an HTML window of the page on Return.
void AddInputFields(TBookWriter& w) {
  TObjectInfo search;
  search.Set(TFastSearchData::kType, NextId(w), -1, nullptr);
  search.Placement.Rect = TRect(40, 150, 300, 174);
  auto searchRecord = std::make_unique<TFastSearchData>();
  searchRecord->Text = "Suchbegriff";
  searchRecord->FieldName = "Name";
  searchRecord->BackColor = RGB(255, 250, 220);
  searchRecord->LoadResources();
  w.AddObject(search, std::move(searchRecord));

  TObjectInfo input;
  input.Set(TTextDocData::kInputFieldType, NextId(w), -1, nullptr);
  input.Placement.Rect = TRect(40, 230, 300, 254);
  auto inputRecord = std::make_unique<TTextDocData>();
  inputRecord->Flags = TTextDocData::DocFlagSingleLine | TTextDocData::DocFlagAddressBar;
  inputRecord->BackColor = RGB(230, 245, 255);
  inputRecord->Margin = 2;
  inputRecord->LoadResources();
  w.AddObject(input, std::move(inputRecord));

  AddText(w, {TRect(40, 120, 600, 146), "Schnellsuche: ein Wert und die Eingabetaste suchen einen Eintrag der "
                                        "Datenbank.", 11, 0xFFFFFF});
  AddText(w, {TRect(40, 200, 600, 226), "Eingabefeld: eine Adresse und die Eingabetaste.", 11, 0xFFFFFF});
}

void FillControlsPage(TBookWriter& w, const DemoAssets&) {
  AddTitle(w, "Eingabe und Anzeige", "Schnellsuche, Eingabefeld und Fortschrittsanzeige.");
  AddInputFields(w);
}

// A second of a rising tone as an 8-bit mono wave file at 11025 Hz.
bool WriteDemoSound(const fs::path& file) {
  constexpr int kRate = 11025, kSamples = kRate;
  std::string bytes = "RIFF";
  auto le = [&bytes](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  le(36 + kSamples, 4);
  bytes += "WAVEfmt ";
  le(16, 4), le(1, 2), le(1, 2), le(kRate, 4), le(kRate, 4), le(1, 2), le(8, 2);
  bytes += "data";
  le(kSamples, 4);
  double phase = 0.0;
  for (int i = 0; i < kSamples; ++i) {
    phase += 2.0 * 3.14159265358979 * (440.0 + 440.0 * i / kSamples) / kRate;
    const double fade = std::min(1.0, std::min(i, kSamples - i) / 500.0);
    bytes += static_cast<char>(128 + static_cast<int>(90.0 * fade * std::sin(phase)));
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

// A sound (shown as its icon), a video made
// by the demo's build (testsrc, 160 x 120, two seconds) and a control bar
// with all its buttons that drives the video.
void FillMediaPage(TBookWriter& w, const DemoAssets& a) {
  AddTitle(w, "Klang und Video", "Ein Klang, ein Video und eine Steuerleiste.");
  const fs::path folder = a.TilePicture.parent_path();
  const fs::path sound = folder / "klang.wav";
  const std::int32_t soundId = NextId(w);
  if (WriteDemoSound(sound)) {
    auto data = std::make_unique<TMCIData>();
    data->MediaFile = platform::ToWindowsPath(sound.string());
    TObjectInfo info;
    info.Set(TMCIData::kSoundType, soundId, -1, nullptr);
    info.Placement.Rect = TRect(60, 150, 93, 184);
    w.AddObject(info, std::move(data));
  }
  const fs::path film = folder / "film.avi";
  if (!fs::exists(film)) return;
  auto video = std::make_unique<TMCIData>();
  video->MediaFile = platform::ToWindowsPath(film.string());
  video->Options |= TMCIData::kOptionRepeat;
  const std::int32_t videoId = NextId(w);
  TObjectInfo info;
  info.Set(TMCIData::kVideoType, videoId, -1, nullptr);
  info.Placement.Rect = TRect(240, 130, 400, 250);
  info.Property.Flags |= TProperty::kMediaStartInView;
  w.AddObject(info, std::move(video));
  auto bar = std::make_unique<TMCIBarData>();
  bar->ButtonSet = 0x1F;
  bar->ControlledId = videoId;
  bar->Layout();
  TObjectInfo barInfo;
  barInfo.Set(TMCIBarData::kType, NextId(w), -1, nullptr);
  barInfo.Placement.Rect = TRect(240, 262, 400, 300);
  w.AddObject(barInfo, std::move(bar));
}

// A small web page next to the book, with a link to a second one.
bool WriteWebPages(const fs::path& folder) {
  const char* pages[][2] = {
      {"demo_seite.html",
       "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
       "<body style=\"margin:12px;font-family:sans-serif;background:#fff6d8;color:#402010\">"
       "<h2>Ein HTML-Fenster</h2><p>Diese Seite zeigt der eingebaute Browser.</p>"
       "<p><a href=\"demo_seite2.html\">Zur zweiten Seite</a></p></body></html>"},
      {"demo_seite2.html",
       "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
       "<body style=\"margin:12px;font-family:sans-serif;background:#d8f0ff;color:#102040\">"
       "<h2>Die zweite Seite</h2><p><a href=\"demo_seite.html\">Zur\u00fcck</a></p></body></html>"},
  };
  for (const auto& page : pages) {
    std::FILE* out = std::fopen((folder / page[0]).c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fputs(page[1], out) >= 0;
    if (std::fclose(out) != 0 || !ok) return false;
  }
  return true;
}

// A Flash movie of twelve frames, byte for byte: a blue background and a
// red rectangle.
constexpr unsigned char kDemoMovie[] = {
    0x46, 0x57, 0x53, 0x08, 0x60, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x7d, 0x00, 0x00, 0x00, 0x5d, 0xc0, 0x00,
    0x0c, 0x0c, 0x00, 0x43, 0x02, 0x00, 0x00, 0xff, 0xa3, 0x00, 0x01, 0x00, 0x80, 0x0c, 0x80, 0x4b, 0x00, 0x0c,
    0x80, 0x3e, 0x80, 0x01, 0x00, 0xff, 0x00, 0x00, 0x00, 0x10, 0x15, 0xc0, 0xc8, 0x03, 0x21, 0xf0, 0x1f, 0x43,
    0xc4, 0x64, 0x0f, 0x0e, 0x0c, 0x3c, 0x79, 0xc0, 0x00, 0x85, 0x06, 0x02, 0x01, 0x00, 0x01, 0x00, 0x40, 0x00,
    0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00,
    0x40, 0x00, 0x40, 0x00, 0x00, 0x00};

void FillWebPage(TBookWriter& w, const DemoAssets& assets) {
  AddTitle(w, "HTML und Flash", "Ein HTML-Fenster und ein Flash-Film.");
  const fs::path folder = assets.TilePicture.parent_path();
  if (!WriteWebPages(folder)) return;
  TObjectInfo html;
  html.Set(TIEData::kType, NextId(w), -1, nullptr);
  html.Placement.Rect = TRect(24, 116, 344, 400);
  auto data = std::make_unique<TIEData>();
  data->Address = platform::ToWindowsPath((folder / "demo_seite.html").string());
  w.AddObject(html, std::move(data));

  const fs::path movie = folder / "demo_film.swf";
  std::FILE* out = std::fopen(movie.c_str(), "wb");
  if (!out) return;
  const bool written = std::fwrite(kDemoMovie, 1, sizeof kDemoMovie, out) == sizeof kDemoMovie;
  if (std::fclose(out) != 0 || !written) return;
  TObjectInfo flash;
  flash.Set(TFlashPlayerData::kType, NextId(w), -1, nullptr);
  flash.Placement.Rect = TRect(376, 116, 616, 296);
  flash.Property.Flags |= TFlashPlayer::kAutostartProperty;
  auto film = std::make_unique<TFlashPlayerData>();
  film->Movie = platform::ToWindowsPath(movie.string());
  film->Flags |= TFlashPlayerData::kLoop;
  w.AddObject(flash, std::move(film));
}

std::vector<DemoPage> DemoPages() {
  auto background = [](TBackground b, const char* title, const char* line, bool samples = false) {
    return [b, title, line, samples](TBookWriter& w, const DemoAssets&) {
      w.Objects().PageBackground = b;
      AddTitle(w, title, line);
      if (samples) AddTextSamples(w);
    };
  };
  return {
      {1, "Verlauf nach unten",
       background(ColourBackground(TBackground::kGradientDown, 0x804010, 0xF0D8B0), "Verlauf nach unten",
                  "Der Hintergrund verl\xE4uft von oben nach unten; Textobjekte zeigen Ausrichtung, Umbruch, "
                  "Drehung und Rahmen.",
                  true)},
      {2, "Verlauf nach oben",
       background(ColourBackground(TBackground::kGradientUp, 0x2060C0, 0xE0F0FF), "Verlauf nach oben",
                  "Der Hintergrund verl\xE4uft von unten nach oben.")},
      {3, "Farbe",
       background(ColourBackground(TBackground::kColour, 0x70C0A0), "Farbe", "Eine Farbe f\xFCllt die Seite.",
                  true)},
      {4, "Muster", background([] {
         TBackground b = ColourBackground(TBackground::kPattern, 0);
         b.Pattern = 9;
         b.BuildBrush();
         return b;
       }(), "Muster", "Ein Muster f\xFCllt die Seite.")},
      {5, "Bild gestreckt",
       [](TBookWriter& w, const DemoAssets& a) {
         w.Objects().PageBackground = PictureBackground(TBackground::kStretched, a.StretchPicture);
         AddTitle(w, "Bild gestreckt", "Ein Bild wird \xFC" "ber die ganze Seite gestreckt.");
       }},
      {6, "Bild gekachelt",
       [](TBookWriter& w, const DemoAssets& a) {
         w.Objects().PageBackground = PictureBackground(TBackground::kTiled, a.TilePicture);
         AddTitle(w, "Bild gekachelt", "Ein kleines Bild wird wie Kacheln wiederholt.");
       }},
      {7, "Ohne Hintergrund",
       background(ColourBackground(TBackground::kNone, 0), "Ohne Hintergrund", "Die Seite hat keinen Hintergrund.")},
      {kObjectsPage, "Bilder und Schalter", FillObjectsPage},
      {kListsPage, "Listen", FillListsPage},
      {kRichTextPage, "Verkn\xFCpfter Text", FillRichTextPage},
      {kAnimationPage, "Animationen", FillAnimationPage},
      {kControlsPage, "Eingabe und Anzeige", FillControlsPage},
      {kMediaPage, "Klang und Video", FillMediaPage},
      {kWebPage, "HTML und Flash", FillWebPage},
  };
}

void AddDemoMenuBar(TZAVMenuDataManager& menu, const std::vector<DemoPage>& pages) {
  constexpr UINT kPageDown = 0x22, kPageUp = 0x21;
  menu.Active = 1;
  int index = 0;
  AddMenuEntry(menu, index++, -1, "&Seiten");
  for (const DemoPage& page : pages) AddMenuEntry(menu, index++, 0, page.Name, JumpAction(11, page.Id));
  const int browse = index++;
  AddMenuEntry(menu, browse, -1, "&Bl\xE4ttern");
  AddMenuEntry(menu, index++, browse, "&Weiter\\tBild ab", JumpAction(10, 1), kPageDown);
  AddMenuEntry(menu, index++, browse, "&Zur\xFC" "ck\\tBild auf", JumpAction(10, -1), kPageUp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: make_demo_book <Buch.zrt>\n");
    return 2;
  }
  // Fonts given by cell height are measured, which needs the font database.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  RegisterPictureReaders();
  const fs::path book = fs::absolute(argv[1]);
  std::error_code error;
  fs::create_directories(book.parent_path(), error);

  const DemoAssets assets{book.parent_path() / "kachel.bmp", book.parent_path() / "landschaft.bmp",
                          book.parent_path() / "bilder.bmc"};
  if (!WriteBitmapFile(assets.TilePicture, TileImage()) || !WriteBitmapFile(assets.StretchPicture, StretchImage()) ||
      !WriteContainer(assets)) {
    std::fprintf(stderr, "make_demo_book: the pictures could not be written\n");
    return 1;
  }

  RegisterStandardObjects();
  TBookWriter writer;
  TBookStructOptions& o = writer.Book().Options;
  o.Caption = "zavrun32 Demobuch: Seitenhintergr\xFCnde, Texte, Bilder, Schalter und Listen";
  o.WindowPlacement.Rect = TRect(0, 0, kPageWidth, kPageHeight);
  // A captioned window on the work area; the page sits in its middle.
  o.Flags1 |= kOptRuntimeBook | kOptCaption | kOptSystemMenu | kOptMinimizeBox | kOptWorkArea;
  o.QuitKeys = kQuitEscape;
  // The pages follow one another by themselves, round and round.
  o.Flags1 |= kOptAutoAdvance | kOptWrapAround;
  // The surround around the page.
  o.Background = ColourBackground(TBackground::kGradientDown, 0x201010, 0xE0B0A0);

  if (!writer.Create(platform::ToWindowsPath(book.string()))) {
    std::fprintf(stderr, "make_demo_book: %s cannot be created\n", book.string().c_str());
    return 1;
  }
  // Each page comes in with an effect of its own.
  static constexpr const char* kTransitions[] = {"Fade", "Barn", "Iris", "RadialWipe", "CheckerBoard",
                                                 "GradientWipe", "Blinds", "Spiral", "RandomDissolve", "Wheel"};
  std::size_t pageNumber = 0;
  const std::vector<DemoPage> pages = DemoPages();
  for (const DemoPage& page : pages) {
    writer.NewPage();
    writer.Objects().PageInfo.SetName(page.Name);
    AddDemoMenuBar(writer.Objects().PageMenu, pages);
    writer.Objects().PageInfo.Property.InTransition =
        kTransitions[pageNumber++ % (sizeof kTransitions / sizeof kTransitions[0])];
    // The first page stays long enough for the run's picture of it.
    const bool playing = page.Id == kAnimationPage || page.Id == kMediaPage || page.Id == kWebPage;
    writer.Objects().PageInfo.Timing.Set(0, 0, page.Id == 1 ? kFirstPageMs : playing ? kPlayingPageMs : kPageMs, 0,
                                         0);
    writer.Objects().PageInfo.Timing.InTime = 700;
    page.Fill(writer, assets);
    AddPageButtons(writer, page.Id);
    if (!writer.WritePage(page.Id)) {
      std::fprintf(stderr, "make_demo_book: page %d could not be written\n", page.Id);
      return 1;
    }
  }
  if (!writer.Finish()) {
    std::fprintf(stderr, "make_demo_book: the book could not be finished\n");
    return 1;
  }
  return 0;
}
