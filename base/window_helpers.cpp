#include "base/window_helpers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "platform/window/application.h"
#include "platform/window/dialog.h"
#include "platform/window/frame_window.h"
#include "platform/window/menus.h"
#include "platform/window/user.h"

namespace {

// A quit taken during a long operation goes back, so the loop outside ends.
bool TakeOne(MSG& m) {
  if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(m.wParam));
    return false;
  }
  return true;
}

int CurrentItem(TListBox* list, bool bySelection) {
  if (!bySelection && list->IsMultipleSelection()) return list->GetCaretIndex();
  if (list->IsMultipleSelection()) {
    const auto sel = list->GetSelIndexes();
    return sel.empty() ? -1 : sel.front();
  }
  return list->GetSelIndex();
}

void PutCaret(TListBox* list, int index) {
  if (list->IsMultipleSelection()) list->SetCaretIndex(index);
  else list->SetSelIndex(index);
}

std::string ellipsized;

}  // namespace

void PumpAllMessages() {
  MSG m;
  while (TakeOne(m)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

bool PumpMessageStopOnEscape(bool* stop) {
  MSG m;
  if (!TakeOne(m)) return true;
  bool result = true;
  if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
    if (stop) *stop = true;
    result = false;
  }
  TranslateMessage(&m);
  DispatchMessage(&m);
  return result;
}

bool PumpPaintStopOnKey(bool* stop) {
  MSG m;
  if (!TakeOne(m)) return true;
  if (m.message == WM_KEYDOWN && (m.wParam == VK_ESCAPE || m.wParam == VK_RETURN)) {
    if (stop) *stop = true;
    return false;
  }
  if (m.message == WM_PAINT) DispatchMessage(&m);
  return true;
}

bool GetDlgItemClientRect(HWND dialog, int id, TRect& rect, bool destroyItem) {
  if (!IsWindow(dialog)) return false;
  const HWND item = GetDlgItem(dialog, id);
  if (!item) return false;
  TRect r;
  GetWindowRect(item, &r);
  TPoint tl = r.TopLeft();
  TPoint br = r.BottomRight();
  ScreenToClient(dialog, &tl);
  ScreenToClient(dialog, &br);
  rect = TRect(tl.x, tl.y, br.x, br.y);
  if (destroyItem) DestroyWindow(item);
  return true;
}

bool GetDlgItemClientRect(TWindow* dialog, int id, TRect& rect, bool destroyItem) {
  return dialog && GetDlgItemClientRect(dialog->GetHandle(), id, rect, destroyItem);
}

bool GetStaticItemClientRect(TWindow* dialog, int id, TRect& rect) {
  if (!dialog || !dialog->GetHandle()) return false;
  const HWND item = dialog->GetDlgItem(id);
  if (!item || !(SendMessage(item, WM_GETDLGCODE) & DLGC_STATIC)) return false;
  return GetDlgItemClientRect(dialog, id, rect, true);
}

void AddListItemWithData(TListBox* box, const char* text, LPARAM data) {
  if (!box) return;
  const int index = box->AddString(text);
  if (index >= 0) box->SetItemData(index, data);
}

bool GetSelectedItemText(TListBox* box, std::string& text) {
  text.clear();
  if (!box) return false;
  const int index = box->GetSelIndex();
  if (index < 0) return false;
  text = box->GetString(index);
  if (text.size() > 1023) text.resize(1023);
  return true;
}

bool SelectItemByData(TWindow* window, LPARAM value) {
  if (auto* list = dynamic_cast<TListBox*>(window)) {
    for (int i = 0, n = list->GetCount(); i < n; ++i)
      if (list->GetItemData(i) == value) {
        if (list->IsMultipleSelection()) list->SetSel(i, true);
        else list->SetSelIndex(i);
        return true;
      }
    return false;
  }
  auto* view = dynamic_cast<TListWindow*>(window);
  if (!view) return false;
  const int i = view->FindItemByData(value);
  return i >= 0 && view->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

LPARAM GetListViewItemData(TListWindow* list, int index) { return list ? list->GetItemData(index) : 0; }

void UpdateHorizontalExtent(TListBox* box, int margin) {
  if (!box) return;
  int widest = 0;
  for (int i = 0, n = box->GetCount(); i < n; ++i)
    widest = std::max(widest, platform::MeasureText(box->GetHandle(), box->GetString(i)));
  box->SetHorizontalExtent(widest + margin);
}

bool MoveListItemUp(TListBox* list, int& current, int& other, bool bySelection) {
  if (!list) return false;
  current = CurrentItem(list, bySelection);
  if (current <= 0) return false;
  other = current - 1;
  const std::string text = list->GetString(other);
  const LPARAM data = list->GetItemData(other);
  list->DeleteString(other);
  list->InsertString(text.c_str(), current);
  list->SetItemData(current, data);
  PutCaret(list, other);
  return true;
}

bool MoveListItemDown(TListBox* list, int& current, int& other, bool bySelection) {
  if (!list) return false;
  current = CurrentItem(list, bySelection);
  if (current < 0 || current + 1 >= list->GetCount()) return false;
  other = current + 1;
  const std::string text = list->GetString(other);
  const LPARAM data = list->GetItemData(other);
  list->DeleteString(other);
  list->InsertString(text.c_str(), current);
  list->SetItemData(current, data);
  PutCaret(list, other);
  return true;
}

bool ReplaceListItemText(TListBox* list, const char* text, int index, bool bySelection) {
  if (!list) return false;
  if (index == -1) index = CurrentItem(list, bySelection);
  if (index < 0 || index >= list->GetCount()) return false;
  const LPARAM data = list->GetItemData(index);
  list->DeleteString(index);
  list->InsertString(text ? text : "", index);
  list->SetItemData(index, data);
  PutCaret(list, index);
  if (bySelection && list->IsMultipleSelection()) list->SetSel(index, false);
  return true;
}

bool MoveListItemToList(TListBox* source, TListBox* target, int index, LPARAM data, std::string& text) {
  if (!source || !target) return false;
  if (index == -1) index = CurrentItem(source, false);
  if (index < 0 || index >= source->GetCount()) return false;
  text = source->GetString(index);
  source->DeleteString(index);
  const int left = source->GetCount();
  if (left > 0) PutCaret(source, std::min(index, left - 1));
  const int at = CurrentItem(target, false);
  const int pos = at >= 0 ? at + 1 : target->GetCount();
  const int inserted = target->InsertString(text.c_str(), pos);
  if (inserted >= 0) {
    target->SetItemData(inserted, data);
    PutCaret(target, inserted);
  }
  return true;
}

int GetTextWidth(TWindow* window, const char* text) {
  if (!window || !text) return 0;
  return platform::MeasureText(window->GetHandle(), text);
}

const char* EllipsizeTextToWidth(TWindow* window, const char* text) {
  if (!window || !text || !*text) return nullptr;
  const int width = window->GetClientRect().Width();
  const std::string s = text;
  if (GetTextWidth(window, text) <= width) {
    ellipsized = s;
    return ellipsized.c_str();
  }
  const int room = width - GetTextWidth(window, "...");
  // Not even one character fits: the dots alone.
  std::size_t n = s.size();
  for (; n >= 1; --n)
    if (GetTextWidth(window, s.substr(s.size() - n).c_str()) <= room) break;
  ellipsized = "..." + (n >= 1 ? s.substr(s.size() - n) : std::string());
  return ellipsized.c_str();
}

void InitFontData(TChooseFontDialog::TData& data, int size, bool scalableOnly, const char* face) {
  data.Flags = scalableOnly ? 0x30103 : 0x10103;
  data.DC = nullptr;
  data.LogFont = LOGFONT{};
  data.LogFont.lfHeight = size;
  data.LogFont.lfOutPrecision = 11;
  data.LogFont.lfQuality = 6;
  std::strncpy(data.LogFont.lfFaceName, face ? face : "Arial", LF_FACESIZE - 1);
  data.PointSize = size * 10;
  data.Color = RGB(0, 0, 0);
  data.Style = nullptr;
  data.FontType = 0x6000;
  data.SizeMin = 0;
  data.SizeMax = 0;
}

void InitFontDataFromPoints(TChooseFontDialog::TData& data, int points, bool scalableOnly, const char* face) {
  InitFontData(data, 0, scalableOnly, face);
  data.LogFont.lfHeight = -platform::MulDiv(points, platform::ScreenLogPixelsY(), 72);
  data.PointSize = points * 10;
}

int PointSizeToFontHeight(int tenths) {
  const int t = tenths * platform::ScreenLogPixelsY() / 720;
  // The screen's logical units are its pixels: the origin is 0.
  return -std::abs(t - 0);
}

TFont* CreateFontFromData(TChooseFontDialog::TData& data) {
  data.LogFont.lfOutPrecision = 11;
  data.LogFont.lfQuality = ANTIALIASED_QUALITY;
  return new TFont(data.LogFont);
}

void CenterWindow(TWindow* window, TWindow* other) {
  if (!window || !window->GetHandle()) return;
  const TRect r = window->GetWindowRect();
  const TRect target = other && other->GetHandle()
                           ? other->GetWindowRect()
                           : TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  TPoint p(target.left + (target.Width() - r.Width()) / 2, target.top + (target.Height() - r.Height()) / 2);
  if ((window->Attr.Style & WS_CHILD) && window->GetParent()) window->GetParent()->ScreenToClient(p);
  window->SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND GetTopLevelWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) hwnd = GetActiveWindow();
  while (HWND parent = GetParent(hwnd)) hwnd = parent;
  return hwnd;
}

bool IsShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool IsControlDown() { return GetKeyState(VK_CONTROL) < 0; }

bool FitRectKeepAspect(int sw, int sh, int tw, int th, bool stretch, TRect& rect) {
  rect = TRect();
  if (sw == 0 || sh == 0 || tw == 0 || th == 0) return false;
  double w = sw;
  double h = sh;
  if (stretch || !(sw < tw && sh < th)) {
    if (sh < sw) {
      const double scaled = static_cast<double>(sh) * tw / sw;
      if (scaled > th) {
        w = tw / (scaled / th);
        h = th;
      } else {
        w = tw;
        h = scaled;
      }
    } else {
      const double scaled = static_cast<double>(sw) * th / sh;
      if (scaled > tw) {
        w = tw;
        h = th / (scaled / tw);
      } else {
        w = scaled;
        h = th;
      }
    }
  }
  const int width = static_cast<int>(w + 0.5);
  const int height = static_cast<int>(h + 0.5);
  rect.left = (tw - width) / 2;
  rect.top = (th - height) / 2;
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  return true;
}

void UpdateRecentFileMenu(TWindow* window, int firstCommandId, int insertBefore, const char* iniFile,
                          const char* section, const char* newFile) {
  constexpr int kKeys = 10;
  auto key = [](int i) { return "FILE" + std::to_string(i); };
  std::vector<std::string> files;
  for (int i = 0; i < kKeys; ++i) {
    char value[MAX_PATH] = {};
    GetPrivateProfileString(section, key(i).c_str(), "", value, MAX_PATH, iniFile);
    if (*value && FileExists(value)) files.push_back(platform::Cp1252Lower(value));
  }
  if (newFile) {
    const std::string file = platform::Cp1252Lower(newFile);
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    if (files.size() > kKeys - 1) files.pop_back();
    files.insert(files.begin(), file);
    for (int i = 0; i < kKeys; ++i) {
      WritePrivateProfileString(section, key(i).c_str(), "", iniFile);
      if (i < static_cast<int>(files.size()))
        WritePrivateProfileString(section, key(i).c_str(), files[static_cast<std::size_t>(i)].c_str(), iniFile);
    }
  } else {
    TApplication* app = TApplication::Current();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    const HMENU menu = main ? GetMenu(main->GetHandle()) : nullptr;
    if (menu && InsertMenu(menu, static_cast<UINT>(insertBefore), MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr)) {
      for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string text = "&" + std::to_string(i + 1) + " " + files[i];
        InsertMenu(menu, static_cast<UINT>(insertBefore), MF_BYCOMMAND | MF_STRING,
                   static_cast<UINT_PTR>(firstCommandId + static_cast<int>(i)), text.c_str());
      }
    }
  }
  if (window && window->GetHandle()) DrawMenuBar(window->GetHandle());
}
