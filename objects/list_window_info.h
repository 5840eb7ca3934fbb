#pragma once
// The look of the owner-drawn list window: font, colours, row height, the
// widths and alignments of up to 100 columns, cell paddings and the parts
// shown; the text cell that paints one cell; and the user-adjustable part
// of the look with its file form.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/choose_font.h"
#include "platform/gdi/objects.h"

class TFile;

// The classic system colours the window takes by default.
constexpr COLORREF kListWindowColour = 0xFFFFFF;
constexpr COLORREF kListHighlightColour = 0x800000;  // navy
constexpr COLORREF kListHighlightTextColour = 0xFFFFFF;
constexpr COLORREF kListButtonShadowColour = 0x808080;
constexpr COLORREF kListButtonFaceColour = 0xC0C0C0;
constexpr COLORREF kListButtonHighlightColour = 0xFFFFFF;

struct ListWindowSettings;

class TListWindowInfo {
 public:
  static constexpr int kMaxColumns = 100;
  static constexpr std::int16_t kDefaultColumnWidth = 80;
  static constexpr int kMinColumnWidth = 7;
  static constexpr int kMaxColumnWidth = 640;  // exclusive

  TListWindowInfo();
  TListWindowInfo(const TListWindowInfo& other);
  TListWindowInfo& operator=(const TListWindowInfo&) = delete;
  ~TListWindowInfo() { FreeResources(); }

  void RebuildResources() { RebuildFont(); }
  // The font from FontData, and the row height from it.
  void RebuildFont();
  void FreeResources() { FontObject.reset(); }

  TSize MeasureText(const std::string& text) const;
  TRect CellInnerRect(const TRect& cell) const;
  static bool IsValidColumnWidth(int width) { return width >= kMinColumnWidth && width < kMaxColumnWidth; }
  // Whole rows only.
  int IntegralHeight(int height) const;
  // Widths of columns from … to - 1, and never past the column count.
  int SumWidths(int from, int to) const;
  // (sum of the first n widths, n), n at most 100.
  std::pair<int, int> SumFirstWidths(int n) const;
  int ColumnAtX(int x) const;
  // The column count as the window may use it: 0 … 100.
  int BoundedColumnCount() const;

  void CopyToSettings(ListWindowSettings& settings) const;
  void ApplySettings(const ListWindowSettings& settings);

  TChooseFontDialog::TData FontData;
  COLORREF BackColor = kListWindowColour;
  COLORREF HighlightColor = kListHighlightColour;
  COLORREF HighlightTextColor = kListHighlightTextColour;
  COLORREF GridColor = kListButtonShadowColour;
  std::int16_t RowHeight = 1;
  std::array<std::int16_t, kMaxColumns> ColumnWidths{};
  std::array<std::int16_t, kMaxColumns> ColumnAligns{};
  std::int32_t RowCount = 0;
  std::int32_t ColumnCount = 0;
  std::int16_t CellPadX = 4;
  std::int16_t CellPadY = 2;
  std::unique_ptr<TFont> FontObject;
  bool ShowHeader = true;
  bool ShowFooter = true;
  bool ColumnsResizable = true;
  bool ShowCornerBox = true;
};

// The user-adjustable look, 494 bytes in a file.
struct ListWindowSettings {
  static constexpr std::size_t kFileSize = 494;
  TChooseFontDialog::TData FontData;
  COLORREF BackColor = 0;
  COLORREF HighlightColor = 0;
  COLORREF HighlightTextColor = 0;
  std::array<std::int16_t, TListWindowInfo::kMaxColumns> ColumnWidths{};
  std::array<std::int16_t, TListWindowInfo::kMaxColumns> ColumnAligns{};

  bool Write(TFile& file) const;
  bool Read(TFile& file);
};

class TListCell {
 public:
  explicit TListCell(const TListWindowInfo& info) : Info(info) {}
  virtual ~TListCell() = default;
  virtual void Draw(TDC& dc, const TRect& rect, bool selected) = 0;

  const TListWindowInfo& Info;
};

class TListTextCell : public TListCell {
 public:
  TListTextCell(const TListWindowInfo& info, const char* text, std::int16_t align)
      : TListCell(info), Text(text ? text : ""), Align(align) {}
  // Single line, vertically centred, tabs expanded, in the highlight text
  // colour when selected, else in the font's colour.
  void Draw(TDC& dc, const TRect& rect, bool selected) override;

  std::string Text;
  std::int16_t Align;
};
