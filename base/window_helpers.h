#pragma once
// Small user-interface helpers shared by the whole program: message pumps
// for long operations, dialog item rectangles, list and combo box filling,
// text measuring, font choice data, centring, fitting a picture into a
// rectangle, key state. Missing windows give neutral results.

#include <string>

#include "platform/gdi/objects.h"
#include "platform/geometry.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls.h"
#include "platform/window/list_window.h"
#include "platform/window/window.h"

// Message pumps.
void PumpAllMessages();
bool PumpMessageStopOnEscape(bool* stop);
bool PumpPaintStopOnKey(bool* stop);

// Dialog items.
bool GetDlgItemClientRect(TWindow* dialog, int id, TRect& rect, bool destroyItem);
bool GetDlgItemClientRect(HWND dialog, int id, TRect& rect, bool destroyItem);
bool GetStaticItemClientRect(TWindow* dialog, int id, TRect& rect);

// List and combo boxes (a combo box is a list box).
void AddListItemWithData(TListBox* box, const char* text, LPARAM data);
bool GetSelectedItemText(TListBox* box, std::string& text);
// A list box or combo box: selects the item; a list view: sets the item's
// selected state.
bool SelectItemByData(TWindow* window, LPARAM value);
LPARAM GetListViewItemData(TListWindow* list, int index);
void UpdateHorizontalExtent(TListBox* box, int margin);
// The current item is the caret item of a multiple-selection list, else
// the selected one; bySelection always takes the selected item.
bool MoveListItemUp(TListBox* list, int& current, int& other, bool bySelection = false);
bool MoveListItemDown(TListBox* list, int& current, int& other, bool bySelection = false);
bool ReplaceListItemText(TListBox* list, const char* text, int index = -1, bool bySelection = false);
bool MoveListItemToList(TListBox* source, TListBox* target, int index, LPARAM data, std::string& text);

// Texts.
int GetTextWidth(TWindow* window, const char* text);
// The text, or "..." and the longest ending that fits the client width.
// The result lives until the next call; null for no window or no text.
const char* EllipsizeTextToWidth(TWindow* window, const char* text);

// Fonts.
void InitFontData(TChooseFontDialog::TData& data, int size, bool scalableOnly, const char* face);
void InitFontDataFromPoints(TChooseFontDialog::TData& data, int points, bool scalableOnly, const char* face);
int PointSizeToFontHeight(int tenthsOfPoint);
// A new font of the record's LOGFONT (the caller deletes it); first sets the
// record's output precision to 11 and its quality to 4.
TFont* CreateFontFromData(TChooseFontDialog::TData& data);

// Windows and keys.
void CenterWindow(TWindow* window, TWindow* other);
HWND GetTopLevelWindow(HWND hwnd);
bool IsShiftDown();
bool IsControlDown();
bool FitRectKeepAspect(int sw, int sh, int tw, int th, bool stretch, TRect& rect);
// The recent-file list under FILE0 to FILE9 of the ini section: with a new
// file, it goes to the front of the list (at most ten names) and the list is
// written back; without one, the list's entries ("&1 name", ...) are put
// into the main window's menu before the command `insertBefore`, after a
// separator, with the ids from `firstCommandId`. The window's menu bar is
// drawn anew either way.
void UpdateRecentFileMenu(TWindow* window, int firstCommandId, int insertBefore, const char* iniFile,
                          const char* section, const char* newFile);
