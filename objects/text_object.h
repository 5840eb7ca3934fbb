#pragma once
// The text object (type 0): plain text in one font and colour, with an
// optional shadow, horizontal and vertical alignment, word wrap and
// rotation. It has no window; it draws into the page's paint context.
//
// It is also the pattern of every page-object kind: the data class holds
// and stores the record, the object class shows it and reaches the record
// only through a type-tested cast.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "book/object_element.h"
#include "book/object_records.h"
#include "platform/choose_font.h"
#include "platform/gdi/objects.h"

class TTextData : public TData {
 public:
  static constexpr std::int16_t kType = 0;
  static constexpr std::uint32_t TextFlagWordWrap = 0x1;
  static constexpr std::uint32_t TextFlagShadow = 0x2;
  static constexpr std::uint32_t kDefaultTextFlags = TextFlagWordWrap;
  static constexpr std::size_t kReservedSize = 12;

  struct TShadowOffset {
    std::int32_t Vertical = 2;
    std::int32_t Horizontal = 2;
    friend bool operator==(const TShadowOffset&, const TShadowOffset&) = default;
  };

  TTextData() { TTextData::InitDefaults(); }
  ~TTextData() override { TTextData::FreeResources(); }

  // Every field of the text record; the head's length and integers stay.
  void InitDefaults() override;
  void FreeResources() override;
  void LoadResources() override;
  // Resets the record; copies everything from another text record.
  void Assign(const TData* other) override;
  // Books before 2.5 store the shadow offset as two int16.
  bool Read(TFieldReader& reader) override;
  // Always the current form.
  bool Write(TFieldWriter& writer) override;

  COLORREF ShadowColor = 0;
  TShadowOffset ShadowOffset;
  std::int16_t Rotation = 0;
  std::int32_t Alignment = 0;          // 0 left, 1 centre, 2 right
  TChooseFontDialog::TData Font;       // its colour is the text colour
  std::string Text;
  std::int32_t VerticalAlignment = 0;  // 0 top, 1 centre, 2 bottom
  std::array<std::uint8_t, kReservedSize> Reserved{};

  std::unique_ptr<TFont> FontObject;  // run time only
};

class TTextObject : public TObjectElement {
 public:
  // Without a record the object makes one with the defaults.
  TTextObject(TWindow* parent, const TObjectInfo& info, TData* data);

  void Paint(PaintInfo& info) override;
  void SetContent(const std::string& text) override;
  int GetFileRefCount() override { return 0; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;

  // Null when the record is of another kind.
  TTextData* GetTextData() const { return dynamic_cast<TTextData*>(Data); }

  // Where a rotated line starts inside its rectangle, from the angle and
  // the line's unrotated extent.
  static TPoint RotatedTextStart(int angle, const TSize& extent);

 private:
  // One line turned by the angle, clipped to the rectangle.
  void DrawRotatedText(TDC& dc, const TRect& rect, int angle, const TSize& extent);
};

// The factory's creators of type 0.
TData* CreateTextData();
TObjectElement* CreateTextObject(TWindow* parent, const TObjectInfo& info, TData* data);
