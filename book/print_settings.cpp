#include "book/print_settings.h"

#include <cstring>

void InitPrintFontData(TChooseFontDialog::TData& font) {
  font = TChooseFontDialog::TData();
  font.Flags = 327939 | 0x2000;
  font.LogFont.lfHeight = -13;
  std::strcpy(font.LogFont.lfFaceName, "Courier New");
  font.PointSize = 100;
  font.Color = 0;
  font.FontType = 0x6000;
  font.SizeMin = 1;
  font.SizeMax = 36;
}

TBasePrintOutInfo::TBasePrintOutInfo() {
  InitPrintFontData(PageNumberFont);
  InitPrintFontData(TitleFont);
}

bool TBasePrintOutInfo::Read(TFieldReader& r) {
  std::uint16_t pageNumber, title, titleAlign, numberAlign, options;
  std::uint8_t landscape;
  if (!r.UInt16(pageNumber) || !r.UInt16(title) || !r.String(Title) || !r.Double(LeftMargin) ||
      !r.Double(TopMargin) || !r.Double(RightMargin) || !r.Double(BottomMargin) ||
      !r.FontData(PageNumberFont) || !r.FontData(TitleFont) || !r.UInt16(titleAlign) || !r.UInt16(numberAlign) ||
      !r.UInt16(options) || !r.Double(TargetWidth) || !r.Double(TargetHeight) || !r.UInt8(landscape) ||
      !r.Bytes(Reserved.data(), Reserved.size()))
    return false;
  ShowPageNumber = pageNumber != 0;
  ShowTitle = title != 0;
  TitleAlignment = titleAlign;
  PageNumberAlignment = numberAlign;
  Options = options;
  Landscape = landscape != 0;
  return true;
}

bool TBasePrintOutInfo::Write(TFieldWriter& w) const {
  return w.UInt16(ShowPageNumber ? 1 : 0) && w.UInt16(ShowTitle ? 1 : 0) && w.String(Title) &&
         w.Double(LeftMargin) && w.Double(TopMargin) && w.Double(RightMargin) &&
         w.Double(BottomMargin) && w.FontData(PageNumberFont) && w.FontData(TitleFont) &&
         w.UInt16(static_cast<std::uint16_t>(TitleAlignment)) &&
         w.UInt16(static_cast<std::uint16_t>(PageNumberAlignment)) && w.UInt16(static_cast<std::uint16_t>(Options)) &&
         w.Double(TargetWidth) && w.Double(TargetHeight) && w.UInt8(Landscape ? 1 : 0) &&
         w.Bytes(Reserved.data(), Reserved.size());
}
