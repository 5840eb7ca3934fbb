#pragma once
// The effects library: transitions between two pictures, balloon help,
// owner-drawn menus and the calendar pop-up, as plain functions. Menus are
// Qt menus that draw themselves, so the draw and measure calls have nothing
// to do; balloons are small pop-up windows of the window layer; the
// calendar is a calendar widget in a pop-up.
//
// Nothing here blocks a test: while a platform::FxKitAnswers or a
// platform::DialogAnswers object lives, popup menus and the calendar take
// their answer from it (none left: closed without a choice).

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/geometry.h"
#include "platform/system_time.h"
#include "platform/window/menu_items.h"
#include "platform/window/messages.h"

class QImage;
class QMenu;

// ---- transitions ----
// The effects are drawn between the two pictures over the duration at the
// display's frame rate, in the rectangle of `window`'s client area (the
// device context is not needed for that). A hidden window or none sees
// nothing: the transition then ends at once.
//
// A handle for the other calls; 0 would mean that no transitions exist.
std::int32_t InitDXTrans(int reserved);
// Fills *names with *count effect names (valid until ExitDXTrans);
// non-zero when it did.
int DXGetEffects(std::int32_t handle, const char* const** names, int* count);
// Plays `effect` from the start picture to the end picture (bitmap files,
// read during the call: the caller may delete them once it returns) in the
// rectangle of `window`. Mode 1 returns when the effect has ended; mode 0
// returns at once and posts `message` with `parameter` as lParam to
// `notifyWindow` when it ends. An effect that is not offered ends at once.
// The id of the transition; 0 for a handle that InitDXTrans did not give.
std::int32_t AddDXTrans(std::int32_t handle, const char* effect, const char* startPicture, const char* endPicture,
                        double seconds, HDC dc, HWND window, HWND notifyWindow, UINT message, LPARAM parameter,
                        int left, int top, int right, int bottom, int mode);
// The same with the two pictures in memory (copied during the call).
std::int32_t AddDXTransImages(std::int32_t handle, const char* effect, const QImage& startPicture,
                              const QImage& endPicture, double seconds, HDC dc, HWND window, HWND notifyWindow,
                              UINT message, LPARAM parameter, int left, int top, int right, int bottom, int mode);
// Stops a running transition of mode 0 without its notification.
void DXStopTrans(std::int32_t handle, std::int32_t transition);
void DXStopAllTrans(std::int32_t handle);
void ExitDXTrans(std::int32_t handle);

// ---- balloon help ----
// Called once when the balloon closes (timeout, click, WM_CLOSE, its
// parent going away), with the balloon's window.
using BalloonCloseCallback = void (*)(HWND balloon);
// Opens a balloon at a screen point with a title (may be empty) and a text;
// it closes itself after `displayMs` (0: until clicked or closed). The icon
// is a system icon id (32516: information); `options` and `link` are
// accepted for the callers' sake and change nothing. The balloon's window,
// or none (no text, or no window system).
HWND BalloonHelp_LaunchBalloon(const char* title, const char* text, TPoint screenPosition, int iconId,
                               UINT options, HWND parent, const char* link, UINT displayMs,
                               BalloonCloseCallback onClose);

// ---- owner-drawn menus ----
// A new, non-zero menu id, not usable before CreateNewMenu or
// CreateNewMenuPopup.
int GetNewMenu();
BOOL CreateNewMenu(int menu);       // as a menu bar
BOOL CreateNewMenuPopup(int menu);  // as a popup
// The menu handle that menu items and DRAWITEMSTRUCT refer to; none for an
// unknown or uncreated id.
HMENU GetNewMenuHandle(int menu);
// Frees the id and its menu (its submenus stay with their own ids).
BOOL DeleteNewMenu(int menu);
// Appends an item: flags as AppendMenu (MF_POPUP: `item` is a submenu
// handle from GetNewMenuHandle, else the command id), a text (Windows-1252;
// a tab separates the key name), a bitmap or (HBITMAP)-1 for none.
BOOL NewMenuAppendMenu(int menu, UINT flags, UINT_PTR item, const char* text, HBITMAP bitmap);
BOOL NewMenuAppendMenu2(int menu, UINT flags, UINT_PTR item, const char* text, HBITMAP bitmap);
void NewMenuSetMenuDrawMode(int menu, UINT mode);
void NewMenuSetIconSize(int menu, int width, int height);
void NewMenuSetMenuTitle(int menu, const char* title, UINT style);
// Shows a popup at a screen point; the chosen item's command id is posted
// to `owner` as WM_COMMAND. TRUE when an item was chosen.
BOOL NewMenuTrackPopupMenu(int menu, UINT flags, int x, int y, HWND owner, const TRect* exclude);
// The owner-drawn message handlers. The menus draw themselves: the drawing
// and measuring calls answer FALSE (not handled here).
BOOL NewMenuDrawItem(const DRAWITEMSTRUCT* item);
BOOL NewMenuDrawItem(int bar, const DRAWITEMSTRUCT* item);
BOOL NewMenuDrawItemEx(int bar, const DRAWITEMSTRUCT* item, BOOL ownBar);
void NewMenuOnInitPopupMenu(HWND window, HMENU menu, BOOL systemMenu);
BOOL NewMenuOnMeasureItem(const MSG* message);
BOOL NewMenuOnMeasureItemEx(HMENU menu, MEASUREITEMSTRUCT* item, int reserved);
// WM_MENUCHAR: 0 lets the system handle the character.
LRESULT NewMenuOnMenuChar(UINT character, UINT flags, HMENU menu);

// ---- calendar ----
// Lets the user pick a date, starting at the given one. Non-zero when a
// date was chosen: its year, month, day and weekday are then in *dateTime
// (the time of day stays); zero when the calendar was closed without one.
int OpenCalendar(HWND owner, SYSTEMTIME* dateTime);

namespace platform {

// The Qt menu behind a menu id or handle (for the window layer's menu bar).
QMenu* NewMenuWidget(int menu);
QMenu* NewMenuWidget(HMENU menu);
bool IsNewMenuBar(int menu);
// The command ids of a menu's items in order (submenus: 0), and its text
// items in UTF-8.
std::vector<UINT> NewMenuCommands(int menu);
std::vector<std::string> NewMenuTextsUtf8(int menu);
bool NewMenuItemChecked(int menu, UINT command);
// Open balloons (for tests).
int OpenBalloonCount();
// Transitions of mode 0 still running (for tests).
int RunningTransitionCount();

// While it lives, every frame a transition draws is kept here with its
// progress (for tests).
class TransitionFrameLog {
 public:
  TransitionFrameLog();
  ~TransitionFrameLog();
  TransitionFrameLog(const TransitionFrameLog&) = delete;
  TransitionFrameLog& operator=(const TransitionFrameLog&) = delete;

  struct Frame {
    std::string effect;
    double progress;
    std::shared_ptr<const QImage> image;
  };
  std::vector<Frame> Frames;
  static TransitionFrameLog* Current();

 private:
  TransitionFrameLog* previous_;
};

// Answers the effects library's pop-ups while it lives (see above).
class FxKitAnswers {
 public:
  FxKitAnswers();
  ~FxKitAnswers();
  FxKitAnswers(const FxKitAnswers&) = delete;
  FxKitAnswers& operator=(const FxKitAnswers&) = delete;

  // The command the next popup menu chooses (0: none chosen).
  void AnswerMenu(UINT command) { menus_.push_back(command); }
  void AnswerCalendar(const SYSTEMTIME& date) { dates_.push_back(date); }
  void CancelCalendar() { dates_.push_back(std::nullopt); }

  struct TrackedMenu {
    int menu;
    TPoint at;
    HWND owner;
  };
  std::vector<TrackedMenu> Tracked;
  std::vector<SYSTEMTIME> CalendarStarts;

  static FxKitAnswers* Current();
  std::optional<UINT> TakeMenu();
  std::optional<std::optional<SYSTEMTIME>> TakeCalendar();

 private:
  FxKitAnswers* previous_;
  std::deque<UINT> menus_;
  std::deque<std::optional<SYSTEMTIME>> dates_;
};

}  // namespace platform
