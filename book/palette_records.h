#pragma once
// The stored records of a page's 12 tool palettes and its status line: one
// TToolPalButtonInfoManager per palette (flags, shown switch, font, buttons)
// holding TToolPalButtonInfo buttons. What the bars show and do with them
// belongs to the menus subsystem; these classes read, write and copy them.
//
// Stored palette: uint32 flags, uint16 shown switch, uint32 button count,
// the buttons, the 82-byte font record when flag 0x1 is set.
// Stored button: uint32 flags; three embedded picture files (name, int32
// length, bytes); tool tip and status text strings; int32 id; uint8 kind;
// the action list; the drop-down menu in the wide form; eight int16 (three
// frame counts, three shown frames, reserved, gap).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/field_io.h"
#include "book/action_records.h"
#include "book/menu_records.h"
#include "platform/choose_font.h"
#include "platform/dib.h"
#include "platform/geometry.h"

class TToolPalButtonInfo {
 public:
  // Kinds.
  static constexpr std::uint8_t kPictureButton = 0;
  static constexpr std::uint8_t kDecoration = 1;
  static constexpr std::uint8_t kMenuButton = 2;
  static constexpr std::uint8_t kObjectButton = 3;  // a page object serves as the button
  // Flags.
  static constexpr std::uint32_t kFiresObjectEvent = 0x1;
  static constexpr std::uint32_t kMenuBarEntry = 0x4;
  static constexpr std::uint32_t kTransparent = 0x8;
  static constexpr int kPictureCount = 3;
  // The least a stored button takes (the menu's header not counted).
  static constexpr std::uint64_t kMinStoredSize = 4 + 3 * 6 + 2 + 2 + 4 + 1 + 2 + 4 + 16;

  TToolPalButtonInfo() = default;
  TToolPalButtonInfo(const TToolPalButtonInfo& other) { Assign(other); }
  TToolPalButtonInfo& operator=(const TToolPalButtonInfo& other) {
    Assign(other);
    return *this;
  }

  // False for a damaged record.
  bool Read(TFieldReader& reader);
  // The pictures are stored from their files as they are on disk now.
  bool Write(TFieldWriter& writer);
  // Deep copy of every part.
  void Assign(const TToolPalButtonInfo& other);
  // Kind 3: the size of the hosted object's display rectangle in the open
  // book's object manager (1 x 1 when there is none); else the widest frame
  // and the tallest picture, at least 1 x 1. Frame counts below 2 become 1.
  TSize GetSize();

  TSActionStructArrayManager Actions;
  TZAVMenuDataManager Menu;
  std::uint8_t Kind = kPictureButton;
  std::uint32_t Flags = 0;
  std::string ToolTip;
  std::string StatusText;
  std::int32_t Id = -1;
  std::array<std::string, kPictureCount> PictureFiles;
  std::array<std::unique_ptr<TDib>, kPictureCount> Pictures;
  std::array<std::int16_t, kPictureCount> FrameCounts{1, 1, 1};
  std::array<std::int16_t, kPictureCount> ShownFrames{1, 1, 1};
  std::int16_t Reserved = -1;
  std::int16_t Gap = 2;
  std::uint8_t Flat = 0;  // run time only
};

class TToolPalButtonInfoManager {
 public:
  static constexpr std::uint32_t kFontStored = 0x1;
  static constexpr std::uint32_t kFlatButtons = 0x4;
  static constexpr std::uint32_t kDefaultFlags = kFlatButtons;
  // The least a stored palette takes: flags, shown switch, count.
  static constexpr std::uint64_t kMinStoredSize = 4 + 2 + 4;

  // No buttons, not shown, flags 4, the default font.
  TToolPalButtonInfoManager();
  TToolPalButtonInfoManager(const TToolPalButtonInfoManager& other) { Assign(other); }
  TToolPalButtonInfoManager& operator=(const TToolPalButtonInfoManager& other) {
    Assign(other);
    return *this;
  }

  // Back to the defaults above.
  void Reset();
  // Empties the buttons, reads the record. False for a damaged one (a
  // button count the bytes left cannot hold, a damaged button); the buttons
  // read before stay.
  bool Read(TFieldReader& reader);
  // Sets kFontStored.
  bool Write(TFieldWriter& writer);
  void Assign(const TToolPalButtonInfoManager& other);
  // The largest button width and height; 0 x 0 without buttons.
  void GetExtent(TSize& size);

  std::vector<std::unique_ptr<TToolPalButtonInfo>> Buttons;
  std::int16_t Active = 0;
  std::uint32_t PaletteFlags = kDefaultFlags;
  TChooseFontDialog::TData PaletteFont;
};
