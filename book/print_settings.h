#pragma once
// The print settings record that the print actions store inside their
// action record: page title and number, margins, their fonts, the picture
// size and the paper orientation. Lengths are millimetres. The printouts
// that use it belong to the printing code; the record and its stored form
// (256 bytes plus the title) live here, beside the action record.

#include <array>
#include <cstdint>
#include <string>

#include "base/field_io.h"
#include "platform/choose_font.h"

class TBasePrintOutInfo {
 public:
  static constexpr std::int32_t kFillPage = 0x1;
  static constexpr std::int32_t kFixedSize = 0x2;
  static constexpr std::int32_t kKeepAspect = 0x4;
  static constexpr std::int32_t kHidePictureOptions = 0x8;
  static constexpr std::size_t kReservedSize = 31;

  TBasePrintOutInfo();
  virtual ~TBasePrintOutInfo() = default;
  TBasePrintOutInfo(const TBasePrintOutInfo&) = default;
  TBasePrintOutInfo& operator=(const TBasePrintOutInfo&) = default;

  bool Read(TFieldReader& reader);
  bool Write(TFieldWriter& writer) const;

  bool ShowPageNumber = false;
  bool ShowTitle = false;
  std::string Title;
  double LeftMargin = 0;
  double TopMargin = 0;
  double RightMargin = 0;
  double BottomMargin = 0;
  TChooseFontDialog::TData PageNumberFont;
  TChooseFontDialog::TData TitleFont;
  std::int32_t TitleAlignment = 1;  // 0 left, 1 centred, 2 right
  std::int32_t PageNumberAlignment = 1;
  std::int32_t Options = kFillPage | kKeepAspect;
  double TargetWidth = 100;
  double TargetHeight = 100;
  bool Landscape = false;
  std::array<std::uint8_t, kReservedSize> Reserved{};
};

// The print settings' font defaults: Courier New at 10 points, black,
// TrueType screen and printer fonts of 1 to 36 points.
void InitPrintFontData(TChooseFontDialog::TData& font);
