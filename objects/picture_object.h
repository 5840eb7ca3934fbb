#pragma once
// The picture object (type 1): one picture on the page, embedded in the
// book as a DIB or linked as a file, drawn stretched into the object's
// rectangle, fitted keeping its aspect, or with one colour transparent. A
// double click can show it in the picture dialog.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "book/object_element.h"
#include "book/object_records.h"
#include "pictures/dib_draw.h"
#include "platform/dib.h"

class TPictureData : public TData {
 public:
  static constexpr std::int16_t kType = 1;
  // Flags.
  static constexpr std::uint32_t kOpenDialog = 0x1;
  static constexpr std::uint32_t kDialogFullScreen = 0x2;
  static constexpr std::uint32_t kHasPictureByte = 0x4;
  static constexpr std::size_t kReservedSize = 5;

  TPictureData() { TPictureData::InitDefaults(); }
  ~TPictureData() override { TPictureData::FreeResources(); }

  void InitDefaults() override;
  void FreeResources() override;
  // A linked picture is loaded from its file.
  void LoadResources() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;
  // Loads FileName with the record's Photo CD settings; whether a picture
  // was made.
  bool LoadFromFile();

  std::string FileName;
  std::uint8_t Transparent = 0;
  COLORREF TransparentColor = 0;
  COLORREF ViewerBackColor = 0;
  std::uint8_t PhotoCDResolution = 3;
  std::uint8_t PhotoCDFormat = 2;
  std::array<std::uint8_t, kReservedSize> Reserved{};

  std::unique_ptr<TDib> Picture;  // run time only
};

class TPicObject : public TObjectElement {
 public:
  // The object's property flag that fits the picture keeping its aspect.
  static constexpr std::uint32_t kKeepAspect = 0x80000;
  // The second property word's bit that keeps the size on a new picture.
  static constexpr std::uint32_t kKeepSize2 = 0x40;

  TPicObject(TWindow* parent, const TObjectInfo& info, TData* data);

  void LButtonDblClk(UINT keys, const TPoint& point) override;
  void Paint(PaintInfo& info) override;
  void SetContent(const std::string& text) override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;
  bool NeedsParentPaint() override;

  TPictureData* GetPictureData() const { return dynamic_cast<TPictureData*>(Data); }
  // Where the opaque picture goes in the destination.
  TRect DrawRect(const TRect& destination) const;

  TTransDib TransDib{nullptr, 0};
};

TData* CreatePictureData();
TObjectElement* CreatePicObject(TWindow* parent, const TObjectInfo& info, TData* data);
