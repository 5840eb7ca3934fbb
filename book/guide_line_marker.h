#pragma once
// The guide line (object type 24): a horizontal or vertical line across the
// whole page that only the editor draws, to help align other objects. In
// presentation it paints nothing of its own and takes no input, but it is
// stored, loaded and created like every page object. Its record is the
// smallest example of the record framing.

#include <cstdint>

#include "book/object_element.h"
#include "book/object_records.h"

class TMarkerData : public TData {
 public:
  static constexpr std::int32_t kVersion = 2;

  TMarkerData() { TMarkerData::InitDefaults(); }
  ~TMarkerData() override { TMarkerData::FreeResources(); }

  void InitDefaults() override;
  // Resets the record; copies the head and the fields of another guide line.
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  // Always the current version.
  bool Write(TFieldWriter& writer) override;

  std::int32_t Version = kVersion;
  COLORREF LineColour = 0xFF0000;  // pure blue
  std::uint8_t Vertical = 0;
  std::uint8_t Laid = 0;     // laid out and named once by the editor
  std::uint8_t Centred = 0;  // in the middle of the page, drawn dotted
};

class TMarkerObject : public TObjectElement {
 public:
  static constexpr std::int16_t kType = 24;
  static constexpr int kThickness = 3;

  // Without a record the object makes one with the defaults.
  TMarkerObject(TWindow* parent, const TObjectInfo& info, TData* data);

  bool QueryTrait1() override { return false; }
  bool QueryTrait2() override { return false; }
  bool QueryTrait3() override { return false; }
  bool QueryTrait4() override { return false; }
  bool QueryTrait5() override { return false; }
  bool QueryTrait6() override { return false; }
  void Paint(PaintInfo& info) override;

  // Fixes the line's rectangle across the page and its name (editor only).
  void Layout();
  TMarkerData* MarkerData() const { return dynamic_cast<TMarkerData*>(Data); }
};

// The editor's switch that shows guide lines; on by default.
extern bool GuideLinesShown;

// The factory's creators of type 24.
TData* CreateMarkerData();
TObjectElement* CreateMarkerObject(TWindow* parent, const TObjectInfo& info, TData* data);
