/*
 * Turns a stored look into what the list window draws with: a font object, a row height and column
 * geometry. Wherever font data is set here, RebuildFont follows; it makes the font first and
 * derives RowHeight from text measured in it, so the two stay in step. ListWindowSettings carries
 * the user's part of the look to and from a file, and TListTextCell paints with the finished font
 * and colours.
 */
#include "objects/list_window_info.h"

#include <algorithm>
#include <cstring>

#include "base/field_io.h"
#include "base/window_helpers.h"
#include "platform/file.h"
#include "platform/window/dialog.h"

namespace {
constexpr DWORD kDefaultFontFlags = 0x12103;
constexpr WORD kDefaultFontType = 0x6000;
constexpr BYTE kOutStrokePrecision = 3;  // OUT_STROKE_PRECIS
constexpr const char* kRowHeightSample = "MgGy\xD6";
}  // namespace

// PointSize counts tenths, so 80 is 8 points. RebuildFont works from it and sets lfHeight in a
// copy, so the -10 given here does not size the font.
TListWindowInfo::TListWindowInfo() {
  FontData.Flags = kDefaultFontFlags;
  FontData.LogFont = LOGFONT{};
  FontData.LogFont.lfHeight = -10;
  std::strncpy(FontData.LogFont.lfFaceName, "Arial", LF_FACESIZE - 1);
  FontData.PointSize = 80;
  FontData.Color = 0;
  FontData.Style = nullptr;
  FontData.FontType = kDefaultFontType;
  FontData.SizeMin = 1;
  FontData.SizeMax = 24;
  ColumnWidths.fill(kDefaultColumnWidth);
  ColumnAligns.fill(0);
  RebuildResources();
}

// The font object belongs to one look alone, so the copy builds its own. That works out RowHeight
// again too, from the CellPadY already copied.
TListWindowInfo::TListWindowInfo(const TListWindowInfo& other)
    : FontData(other.FontData),
      BackColor(other.BackColor),
      HighlightColor(other.HighlightColor),
      HighlightTextColor(other.HighlightTextColor),
      GridColor(other.GridColor),
      RowHeight(other.RowHeight),
      ColumnWidths(other.ColumnWidths),
      ColumnAligns(other.ColumnAligns),
      RowCount(other.RowCount),
      ColumnCount(other.ColumnCount),
      CellPadX(other.CellPadX),
      CellPadY(other.CellPadY),
      ShowHeader(other.ShowHeader),
      ShowFooter(other.ShowFooter),
      ColumnsResizable(other.ColumnsResizable),
      ShowCornerBox(other.ShowCornerBox) {
  FontData.Style = nullptr;  // not ours to share
  RebuildFont();
}

// At 96 dpi, 8 points come to 8 * 96 / 72, about 11 pixels; the minus sign asks for character
// height, not cell height. Run it again after changing FontData or CellPadY, or RowHeight keeps
// its old value.
void TListWindowInfo::RebuildFont() {
  FontObject.reset();
  LOGFONT font = FontData.LogFont;
  TScreenDC screen;
  // The tenths are dropped before the conversion: 8.5 points make 8.
  font.lfHeight = -platform::MulDiv(FontData.PointSize / 10, screen.GetDeviceCaps(LOGPIXELSY), 72);
  font.lfQuality = PROOF_QUALITY;
  font.lfOutPrecision = kOutStrokePrecision;
  FontObject = std::make_unique<TFont>(font);
  RowHeight = static_cast<std::int16_t>(2 * CellPadY + MeasureText(kRowHeightSample).cy);
}

TSize TListWindowInfo::MeasureText(const std::string& text) const {
  TScreenDC screen;
  if (FontObject) screen.SelectObject(*FontObject);
  const TSize size = screen.GetTextExtent(text);
  screen.RestoreObjects();
  return size;
}

TRect TListWindowInfo::CellInnerRect(const TRect& cell) const {
  return TRect(cell.left + CellPadX, cell.top + CellPadY, cell.right - CellPadX, cell.bottom - CellPadY);
}

// With a RowHeight of 17, a height of 100 holds 5 rows and gives 85.
int TListWindowInfo::IntegralHeight(int height) const {
  if (RowHeight == 0) return 0;
  const auto rows = static_cast<std::int16_t>(height / std::max<int>(1, RowHeight));
  return rows * RowHeight;
}

int TListWindowInfo::BoundedColumnCount() const { return std::clamp<int>(ColumnCount, 0, kMaxColumns); }

int TListWindowInfo::SumWidths(int from, int to) const {
  if (from < 0) return 0;
  const int end = std::min(to, BoundedColumnCount());
  int sum = 0;
  for (int i = from; i < end; ++i) sum += ColumnWidths[static_cast<std::size_t>(i)];
  return sum;
}

// Limited by the 100 array slots, not by ColumnCount as SumWidths is. An n of zero or less comes
// back unchanged with a sum of 0.
std::pair<int, int> TListWindowInfo::SumFirstWidths(int n) const {
  if (n <= 0) return {0, n};
  const int count = std::min(n, kMaxColumns);
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += ColumnWidths[static_cast<std::size_t>(i)];
  return {sum, count};
}

// The right edge belongs to the next column: with two columns of 80, x 79 is column 0, x 80 is
// column 1, and x 160 gives 2, the column count, meaning no column.
int TListWindowInfo::ColumnAtX(int x) const {
  const int count = BoundedColumnCount();
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += ColumnWidths[static_cast<std::size_t>(i)];
    if (sum > x) return i;
  }
  return ColumnCount;
}

void TListWindowInfo::CopyToSettings(ListWindowSettings& settings) const {
  settings.FontData = FontData;
  settings.FontData.Style = nullptr;
  settings.BackColor = BackColor;
  settings.HighlightColor = HighlightColor;
  settings.HighlightTextColor = HighlightTextColor;
  settings.ColumnWidths = ColumnWidths;
  settings.ColumnAligns = ColumnAligns;
}

void TListWindowInfo::ApplySettings(const ListWindowSettings& settings) {
  FontData = settings.FontData;
  FontData.Style = nullptr;
  BackColor = settings.BackColor;
  HighlightColor = settings.HighlightColor;
  HighlightTextColor = settings.HighlightTextColor;
  ColumnWidths = settings.ColumnWidths;
  ColumnAligns = settings.ColumnAligns;
  RebuildResources();
}

// The order is the file format and must match Read: 12 bytes of colours, 400 of widths and
// alignments, then the font in the remaining 82 of the 494. After a failed write the rest is
// skipped.
bool ListWindowSettings::Write(TFile& file) const {
  TFieldWriter out(file);
  bool ok = out.UInt32(BackColor) && out.UInt32(HighlightColor) && out.UInt32(HighlightTextColor);
  for (std::int16_t w : ColumnWidths) ok = ok && out.Int16(w);
  for (std::int16_t a : ColumnAligns) ok = ok && out.Int16(a);
  return ok && out.FontData(FontData);
}

// Widths and alignments are brought into range even when reading failed: a width of 5000 becomes
// 639, a width of 0 becomes 7. A false result can leave the record partly filled.
bool ListWindowSettings::Read(TFile& file) {
  TFieldReader in(file);
  bool ok = in.UInt32(BackColor) && in.UInt32(HighlightColor) && in.UInt32(HighlightTextColor);
  for (std::int16_t& w : ColumnWidths) ok = ok && in.Int16(w);
  for (std::int16_t& a : ColumnAligns) ok = ok && in.Int16(a);
  // A damaged file cannot make the window draw columns without limit.
  for (std::int16_t& w : ColumnWidths)
    w = static_cast<std::int16_t>(
        std::clamp<int>(w, TListWindowInfo::kMinColumnWidth, TListWindowInfo::kMaxColumnWidth - 1));
  for (std::int16_t& a : ColumnAligns)
    if (a < 0 || a > 2) a = 0;
  return ok && in.FontData(FontData);
}

// Transparent mode keeps the background already under the cell. Colour, font and mode are put
// back, so the next user of the DC finds them as before.
void TListTextCell::Draw(TDC& dc, const TRect& rect, bool selected) {
  const int previousMode = dc.SetBkMode(TRANSPARENT);
  if (Info.FontObject) dc.SelectObject(*Info.FontObject);
  const COLORREF previousColour = dc.SetTextColor(selected ? Info.HighlightTextColor : Info.FontData.Color);
  TRect r = rect;
  const UINT align = Align == 1 ? DT_CENTER : Align == 2 ? DT_RIGHT : DT_LEFT;
  dc.DrawText(Text.c_str(), -1, r, align | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
  dc.SetTextColor(previousColour);
  dc.RestoreFont();
  dc.SetBkMode(previousMode);
}
