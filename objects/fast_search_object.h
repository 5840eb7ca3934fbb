#pragma once
// The quick-search object (type 14): a one-line field on the page. Return
// looks the typed value up in one field of the book's open database,
// exactly but for case and surrounding spaces, and makes the entry found
// the current record; otherwise a message says that nothing was found.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/object_element.h"
#include "book/object_records.h"
#include "platform/choose_font.h"
#include "platform/gdi/objects.h"
#include "objects/page_edit.h"
#include "platform/window/controls.h"

class TFastSearchData : public TData {
 public:
  static constexpr std::int16_t kType = 14;
  static constexpr std::size_t kReservedSize = 32;

  TFastSearchData() { TFastSearchData::InitDefaults(); }
  ~TFastSearchData() override { TFastSearchData::FreeResources(); }

  void InitDefaults() override;
  void FreeResources() override;
  void LoadResources() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;

  COLORREF BackColor = RGB(192, 192, 192);
  TChooseFontDialog::TData Font;  // its colour is the text colour
  std::string Text;
  std::string FieldName;
  std::array<std::uint8_t, kReservedSize> Reserved{};

  // Run time only.
  std::unique_ptr<TFont> FontObject;
  std::unique_ptr<TBrush> BackBrush;
};

// One entry of the hit list.
struct TSearchTripelAndString {
  std::int32_t EntryId = -1;
  std::string Value;  // trimmed and lower case
};

class TFastSearchObject : public TPageEdit {
 public:
  // Without a record the object makes one with the defaults.
  TFastSearchObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TFastSearchObject() override;

  HWND GetHandle() override { return TWindow::GetHandle(); }
  void SetData(TData* data) override;
  void AssignData(const TData& data) override;
  HBRUSH CtlColor(TDC& dc) override;
  void LButtonDown(UINT, const TPoint&) override {}
  void LButtonDblClk(UINT, const TPoint&) override {}
  void SetContent(const std::string& text) override;
  int GetFileRefCount() override { return 0; }
  bool GetFileRef(int, bool& linked, std::string&, std::string&) override {
    linked = false;
    return false;
  }
  bool ResolveFileRef(int, std::string&, int& a, int& b) override {
    a = b = -1;
    return false;
  }

  void SetupWindow() override;
  TFastSearchData* GetFastSearchData() const { return dynamic_cast<TFastSearchData*>(Data); }
  // Font, colours and text from the record.
  void ApplyData();
  // Return pressed in the field.
  void Search();

  // Sorted by Value; equal values in the order they came.
  std::vector<TSearchTripelAndString> HitList;
  // The database the list was built for; empty until the first search.
  std::string HitListDatabase;

  DECLARE_RESPONSE_TABLE(TFastSearchObject);

 private:
  // False (with its message shown) when the field is unknown.
  bool RebuildHitList(const std::string& databaseName);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  LRESULT EvNcHitTest(WPARAM, LPARAM);
};

TData* CreateFastSearchData();
// None when the window cannot be made (the record is then still the caller's).
TObjectElement* CreateFastSearchObject(TWindow* parent, const TObjectInfo& info, TData* data);
