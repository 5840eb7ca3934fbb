#pragma once
// The HTML-window object (type 18): a web page or a local HTML or PDF file
// in a rectangle of the page, shown by one browser element of the web
// plug-in inside a container window of the object's own. The container
// hands its mouse and key input to the object manager. Without the plug-in
// the object is an empty container and its commands do nothing.

#include <array>
#include <cstdint>
#include <string>

#include "book/object_records.h"
#include "objects/hosted_window_object.h"

class TIEData : public TData {
 public:
  static constexpr std::int16_t kType = 18;
  // The browser's scroll bars lie outside the container (hidden).
  static constexpr std::uint32_t kHideHScrollBar = 0x1;
  static constexpr std::uint32_t kHideVScrollBar = 0x2;
  static constexpr std::size_t kReservedSize = 16;

  TIEData() { TIEData::InitDefaults(); }

  void InitDefaults() override;
  void Assign(const TData* other) override;
  bool Read(TFieldReader& reader) override;
  bool Write(TFieldWriter& writer) override;

  std::string Address;  // empty: "about:blank"
  std::array<std::uint8_t, kReservedSize> Reserved{};
};

class TIEObject : public THostedWindowObject {
 public:
  static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

  TIEObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TIEObject() override;

  void SetData(TData* data) override;
  void Paint(PaintInfo& info) override;
  void SetContent(const std::string& text) override;
  void ChooseContentFile() override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 1; }
  bool GetFileRef(int index, bool& linked, std::string& path, std::string& field) override;
  bool ResolveFileRef(int index, std::string& path, int& a, int& b) override;

  void SetupWindow() override;
  void CleanupWindow() override;

  // Shows the text (empty: "about:blank"); the plug-in's answer.
  bool Navigate(const char* text);
  virtual bool NavigateToData();
  bool GoBack();
  bool GoForward();
  bool GoHome();
  bool Refresh();
  bool Stop();
  bool Print();
  bool ViewFontsLargest();
  bool ViewFontsLarge();
  bool ViewFontsMedium();
  bool ViewFontsSmall();
  bool ViewFontsSmallest();

  TIEData* GetIEData() const { return dynamic_cast<TIEData*>(Data); }
  // The browser element's rectangle for a container client rectangle.
  static TRect BrowserRect(const TRect& client, std::uint32_t flags);
  // Gives the browser element its rectangle in the container.
  void FitBrowser();

  std::int32_t ElementId = -1;

  DECLARE_RESPONSE_TABLE(TIEObject);
  LRESULT EvSize(WPARAM wParam, LPARAM lParam);

 private:
  void End();
};

// The factory entries of type 18.
TObjectElement* CreateIEObject(TWindow* parent, const TObjectInfo& info, TData* data);
TData* CreateIEData();
