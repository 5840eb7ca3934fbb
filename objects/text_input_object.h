#pragma once
// The input-field object (type 23): an edit field on the page. Bound to a
// field of the book's database it shows the current record's value and
// writes what was typed back when it loses the focus, before the current
// record changes, or when a date is picked from its calendar button; as an
// address bar, Return sends its text to an HTML window of the page. A field
// that is neither is disabled.

#include <cstdint>
#include <string>

#include <QImage>

#include "book/object_element.h"
#include "objects/page_edit.h"
#include "objects/text_doc_data.h"
#include "platform/system_time.h"
#include "platform/window/controls.h"

class QWidget;

class TTextInputObject : public TPageEdit {
 public:
  // The calendar button's width at the field's right edge, and the hit code
  // of a point on it.
  static constexpr int kCalendarWidth = 16;
  static constexpr LRESULT kCalendarHit = 100;

  TTextInputObject(TWindow* parent, const TObjectInfo& info, TData* data);
  ~TTextInputObject() override;

  HWND GetHandle() override { return TWindow::GetHandle(); }
  void SetData(TData* data) override;
  void Show(bool updateNow, bool force) override;
  HBRUSH CtlColor(TDC& dc) override;
  void Paint(PaintInfo& info) override;
  void SetContent(const std::string& text) override;
  // True when the edit's change was written to the bound field.
  bool CommitInput() override;
  bool CanChooseContentFile() override { return true; }
  int GetFileRefCount() override { return 0; }
  bool GetFileRef(int, bool& linked, std::string& path, std::string&) override {
    linked = false;
    path.clear();
    return true;
  }
  bool ResolveFileRef(int, std::string&, int& a, int& b) override {
    a = b = -1;
    return true;
  }

  void SetupWindow() override;
  TTextDocData* GetTextDocData() const { return dynamic_cast<TTextDocData*>(Data); }
  // The edit style for the record and the bound field's type; numbers,
  // booleans and dates make the record single-line.
  DWORD InputStyle(DWORD style);
  void ApplyData();
  // The bound field's type, -1 when the object is not bound.
  int BoundType() const;
  bool HasCalendar() const;
  // The private hit code for a point in the window's coordinates, else 0.
  LRESULT CalendarHitTest(const TPoint& point) const;
  // The calendar button was pressed.
  void PickDate();

  std::string EditText;
  std::string CommittedText;

  DECLARE_RESPONSE_TABLE(TTextInputObject);

 private:
  // Whether the edit control is to see the key (step 3 of the key rules).
  bool EditGetsKey(UINT key, bool isChar) const;
  void ApplyMargin();
  void ShowCalendarButton();
  void EvLButtonDown(UINT keys, const TPoint& point);
  void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvChar(UINT character, UINT repeatCount, UINT flags);
  LRESULT EvKillFocus(WPARAM, LPARAM);
  LRESULT EvNcHitTest(WPARAM, LPARAM);

  QWidget* calendarButton_ = nullptr;  // a child of the edit's widget
};

// The program's bitmap "IDB_MONTHCAL": 16 x 14, a black field with four
// rows of five white 2 x 2 squares.
QImage MonthCalendarBitmap();

// The stored form of a date and time (day.month.year.hour.minute.second.
// milliseconds) and back; a text that is not a stored date gives the
// current local time.
std::string SystemTimeToStoredDate(const SYSTEMTIME& time);
SYSTEMTIME StoredDateToSystemTime(const std::string& text);

// The factory entry of type 23: no object when its window cannot be made.
TObjectElement* CreateTextInputObject(TWindow* parent, const TObjectInfo& info, TData* data);
