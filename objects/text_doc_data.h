#pragma once
// The record of the rich-text kinds (document, transparent rich text and
// input field): the content (a linked RTF or text file, or text stored in
// the record), background and font, the behaviour flags, the inner margin,
// the input field's Return target and the settings of the bitmap scroll
// bar the transparent kind draws.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "book/object_records.h"
#include "objects/scroll_bar.h"
#include "platform/choose_font.h"
#include "platform/gdi/objects.h"

class TTextDocData : public TData {
 public:
  static constexpr std::int16_t kDocumentType = 8;
  static constexpr std::int16_t kTransparentType = 15;
  static constexpr std::int16_t kInputFieldType = 23;

  static constexpr std::uint32_t DocFlagWrap = 0x1;
  static constexpr std::uint32_t DocFlagVScroll = 0x2;
  static constexpr std::uint32_t DocFlagHScroll = 0x4;
  static constexpr std::uint32_t DocFlagScrollBarBlock = 0x40;
  static constexpr std::uint32_t DocFlagEmbedded = 0x80;
  static constexpr std::uint32_t DocFlagEmbeddedRtf = 0x100;
  static constexpr std::uint32_t DocFlagLinks = 0x200;
  static constexpr std::uint32_t DocFlagSingleClick = 0x400;
  static constexpr std::uint32_t DocFlagMouseSelect = 0x800;
  static constexpr std::uint32_t DocFlagSingleLine = 0x20000;
  static constexpr std::uint32_t DocFlagSystemColor = 0x40000;
  static constexpr std::uint32_t DocFlagTabInText = 0x80000;
  static constexpr std::uint32_t DocFlagAddressBar = 0x100000;
  static constexpr std::uint32_t kDefaultDocFlags = 0x41403;

  static constexpr std::size_t kReservedSize = 9;
  // A linked plain-text file is read up to this many bytes.
  static constexpr std::size_t kPlainTextLimit = 32766;

  TTextDocData() { TTextDocData::InitDefaults(); }
  ~TTextDocData() override { TTextDocData::FreeResources(); }

  void InitDefaults() override;
  void FreeResources() override;
  void LoadResources() override;
  void Assign(const TData* other) override;
  // Records with neither embedded nor linked content are old linked ones
  // whose text follows the fixed fields.
  bool Read(TFieldReader& reader) override;
  // Always with the scroll-bar block.
  bool Write(TFieldWriter& writer) override;

  // Fills Text from a linked plain-text file (from the open file
  // container when it holds the name); RTF files are left to the loader.
  bool LoadLinkedPlainText();

  bool IsLinked() const { return Flags & kLinkedContent; }
  bool IsEmbedded() const { return Flags & DocFlagEmbedded; }

  COLORREF BackColor = RGB(192, 192, 192);
  TChooseFontDialog::TData Font;  // its colour is the text colour
  std::string FileName;
  std::uint8_t TranspMark = 0;
  std::uint16_t Margin = 0;
  std::int32_t TargetObjectId = -1;
  std::array<std::uint8_t, kReservedSize> Reserved{};
  std::string Text;
  // Only its settings are stored; its bitmaps are its own.
  TNLT_Scroller ScrollBar;

  // Run time only.
  std::unique_ptr<TBrush> BackBrush;
  std::unique_ptr<TFont> FontObject;

 private:
  void BuildResources();
};

// The factory's data entry of types 8, 15 and 23.
TData* CreateTextDocData();
