#pragma once
// The button object (type 6): the page's clickable control without a
// window. It draws one of seven kinds (a 3-D face with a caption, one to
// three state bitmaps, a system icon, an icon from a file, or nothing as a
// hot spot), follows the mouse through up, pressed and hover, and is a push
// button, a toggle or a member of a group of exclusive buttons. The object
// manager fires its click actions; its hot key or Return fires them all.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "book/action_records.h"
#include "book/button_groups.h"
#include "book/object_element.h"
#include "book/object_records.h"
#include "pictures/dib_draw.h"
#include "platform/choose_font.h"
#include "platform/dib.h"

class TButtonData : public TData {
 public:
  static constexpr std::int16_t kType = 6;
  // Kinds.
  static constexpr std::int16_t kCaption = 0;
  static constexpr std::int16_t kOneBitmap = 1;
  static constexpr std::int16_t kSystemIcon = 2;
  static constexpr std::int16_t kInvisible = 3;
  static constexpr std::int16_t kTwoBitmaps = 4;
  static constexpr std::int16_t kFileIcon = 5;
  static constexpr std::int16_t kThreeBitmaps = 6;
  // Behaviours.
  static constexpr std::int16_t kPush = 0;
  static constexpr std::int16_t kGroup = 1;
  static constexpr std::int16_t kToggle = 2;
  static constexpr std::int16_t kGroupWritesField = 3;
  static constexpr std::int16_t kToggleWritesField = 4;
  // Flags.
  static constexpr std::uint32_t kNoCaption = 0x2;
  static constexpr std::uint32_t kHasPictureByte = 0x4;
  static constexpr std::uint32_t kNoActionRecords = 0x1000000;
  static constexpr std::uint32_t kDefaultButtonFlags = 0x1001000;
  // StyleFlags.
  static constexpr std::int32_t kCaptionStored = 0x10;
  static constexpr std::int32_t kGroupStored = 0x20;
  static constexpr std::int32_t kInitiallySelected = 0x40;
  static constexpr std::int32_t kBehaviourStored = 0x80;
  static constexpr int kOldActionCount = 4;
  static constexpr int kNameString = 1038;

  TButtonData() { TButtonData::InitDefaults(); }
  ~TButtonData() override { TButtonData::FreeResources(); }

  void InitDefaults() override;
  void FreeResources() override;
  // Linked bitmaps are loaded from their files.
  void LoadResources() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;
  // All three bitmaps from their files, linked or not.
  void ReloadBitmaps();

  bool HasCaption() const { return Kind == kCaption || Kind == kTwoBitmaps || Kind == kThreeBitmaps ||
                                    (StyleFlags & kCaptionStored); }

  std::int16_t Kind = kCaption;
  COLORREF FaceColor = 0xC0C0C0;
  std::uint8_t Transparent1 = 0;
  std::uint8_t Transparent2 = 0;
  std::uint8_t Transparent3 = 0;
  COLORREF TransparentColor1 = 0;
  COLORREF TransparentColor2 = 0;
  COLORREF TransparentColor3 = 0;
  std::int16_t CaptionAlignment = 0;  // 0 centred, 1 left, 2 right
  std::int32_t StyleFlags = 0;
  std::string Caption;
  TChooseFontDialog::TData Font;  // its colour is the caption's
  std::string BitmapFile1;
  std::string BitmapFile2;
  std::string BitmapFile3;
  std::int16_t IconIndex = 0;
  std::int16_t Reserved3 = 0;
  std::int16_t CellCount = 1;
  std::int16_t CellIndex = 1;
  std::int16_t GroupNumber = -1;
  std::int16_t Behaviour = kPush;

  // Run time only.
  std::int32_t MouseState = 0;  // 0 up, 1 pressed, 2 hover
  std::unique_ptr<TDib> Bitmap1;
  std::unique_ptr<TDib> Bitmap2;
  std::unique_ptr<TDib> Bitmap3;
  // Records of older writers carry four actions of their own.
  std::array<TActionStruct, kOldActionCount> Actions;

 private:
  bool ReadBitmap(TFieldReader& reader, std::string& file, std::unique_ptr<TDib>& bitmap);
  bool WriteBitmap(TFieldWriter& writer, const std::string& file, const TDib* bitmap);
};

class TButtonItem : public TObjectElement, public TGroupButton {
 public:
  // Without a record the object makes one with the defaults.
  TButtonItem(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TButtonItem() override = default;

  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  void LButtonDown(UINT keys, const TPoint& point) override;
  void LButtonUp(UINT keys, const TPoint& point) override;
  void LButtonDblClk(UINT keys, const TPoint& point) override;
  void MouseMove(UINT keys, const TPoint& point) override;
  void MouseLeave(UINT keys, const TPoint& point) override;
  bool SysKeyDown(UINT key, UINT repeatCount, UINT flags) override;
  void KeyChar(UINT character, UINT repeatCount, UINT flags) override;
  void Paint(PaintInfo& info) override;
  void SetContent(const std::string& text) override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override;
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;
  bool NeedsParentPaint() override;
  // Its group is kept by the object manager.
  std::int16_t ButtonGroup() const override;
  int ButtonMode() const override;
  bool InitiallyPressed() const override;
  bool IsPressed() const override { return Selected; }
  void SetPressed(bool pressed, std::int32_t stateValue) override;

  TButtonData* GetButtonData() const { return dynamic_cast<TButtonData*>(Data); }
  bool GetRadioGroup(std::int16_t& group) const;
  bool IsToggle() const;
  bool RadioWritesBoundField() const;
  bool ToggleWritesBoundField() const;
  bool IsRadioDefault() const;
  bool MatchesHotKey(UINT key) const;
  // Migrates the actions of old records, prepares the transparent bitmaps.
  void PrepareResources();
  void DrawButton(TDC& dc, const TPoint& origin);
  void DrawCaption(TDC& dc, const TRect& rect);
  // The page is shown: the range-jump position (the manager selects the
  // groups' initial buttons).
  void PageShown();

  // The icon of kinds 2 and 5, drawn with its surround left out.
  std::unique_ptr<TDib> Icon;
  std::array<TTransDib, 3> TransDibs{TTransDib(nullptr, 0), TTransDib(nullptr, 0), TTransDib(nullptr, 0)};
  std::int32_t SequencePosition = 0;
  // The toggle's or group button's state (the base's Selected is the editor's).
  bool Selected = false;

 private:
  void Click();
  void SetTransDib(int index, TDib* bitmap, COLORREF colour, bool reset);
};

TData* CreateButtonData();
TObjectElement* CreateButtonItem(TWindow* parent, const TObjectInfo& info, TData* data);
// Run for every button once its page is loaded.
void ButtonPageLoaded(TObjectElement& object);
