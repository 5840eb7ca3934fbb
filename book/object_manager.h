#pragma once
// TObjectManager owns everything of the page on show: its objects, the
// objects shared by all pages, and the page's own records (header, page
// header record, background, hidden ids, tab order, options, the eight page
// actions, the two menus, the 12 tool palettes and the status line, the
// object groups, the database reference). One manager per open book; the
// book creates it with its file and page window.
//
// Objects lie in layer order, the lowest layer first (painted first, hit
// last); within a layer the object inserted last comes first. Each object's
// TProperty flags give its scope: 0x4 a page object (stored with its page),
// 0x1 a shared object (in the book's shared-object list, kept over page
// changes), 0x2 a shared object with page data (its header in the book's
// shared-header list, its data record in each page's data list).
//
// The readers and writers of the stored page record and the shared lists
// (see page_record.h) work on BookFile; the page loader (LoadPage) reads a
// whole page in its order under the book's version gates. Counts, offsets
// and lengths read from the file are checked against the file's size and
// the slots that exist: a violation is a damaged page and the reader fails.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/action_records.h"
#include "book/balloon_help.h"
#include "book/book_file.h"
#include "book/book_options.h"
#include "book/menu_records.h"
#include "book/object_element.h"
#include "book/object_factory.h"
#include "book/object_groups.h"
#include "book/object_records.h"
#include "book/page_database.h"
#include "book/page_record.h"
#include "book/paint_info.h"
#include "book/palette_records.h"
#include "platform/file.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/window/messages.h"

class TWindow;

// An object of a kind this build does not create, as it was read: kept
// aside so that writing its list back loses nothing.
struct TKeptObject {
  TObjectInfo Info;
  // None for a shared object with page data between pages.
  std::unique_ptr<TData> Data;
  std::int32_t DataOffset = -1;
  // Counted with the objects' InsertionOrder: where it stands among them.
  std::uint64_t InsertionOrder = 0;
};

// One default record and header per object type, read from "STANDARD.DAT"
// in the program folder; design mode only.
struct TStandardTemplate {
  std::unique_ptr<TData> Data;
  std::unique_ptr<TObjectInfo> Info;
};
extern std::array<TStandardTemplate, kObjectTypeCount> StandardTemplates;
extern std::uint8_t StandardTemplatesLoaded;
// Reads up to 25 template records (magic, object header record, data record
// of type n) into the table, stopping at the first short or foreign one.
// False when the file cannot be opened.
bool ReadStandardTemplates(std::string_view path);
// Writes the 25 templates of the table (the defaults where one is missing).
bool WriteStandardTemplates(std::string_view path);
// Empties the table.
void FreeStandardTemplates();

// Set by every editing operation; writing a page clears it.
extern std::uint8_t BookModified;
// Whether the page shown before the current one had options of its own.
extern std::uint8_t PreviousPageHadOwnOptions;

class TObjectManager {
 public:
  static constexpr int kPaletteCount = 12;
  static constexpr int kStatusLine = 12;
  static constexpr int kBarRecordCount = 13;
  static constexpr int kPageActionSets = 2;
  static constexpr int kActionsPerSet = 4;
  static constexpr std::int32_t kFirstTableViewId = 31970;
  static constexpr std::int32_t kLastTableViewId = 31999;
  static constexpr std::int32_t kFirstCommandId = 100;
  static constexpr std::uint32_t kHiddenInEditor = TProperty::kHiddenInEditor;
  static constexpr std::int16_t kTableViewType = TObjectElement::kTableViewType;
  // CopyFileRange moves at most this many bytes at a time.
  static constexpr std::size_t kCopyBlock = 32766;

  // Both may be none (a writer without a window, a test).
  explicit TObjectManager(TWindow* pageWindow = nullptr, TFile* bookFile = nullptr);
  TObjectManager(const TObjectManager&) = delete;
  TObjectManager& operator=(const TObjectManager&) = delete;
  virtual ~TObjectManager();

  // --- objects ---
  // Design mode only: the templates from "STANDARD.DAT", once per run.
  void LoadStandardTemplates();
  // The factory entry of the info's type with PageWindow as parent; none for
  // a type outside 0-24 or a kind not built. The data record is taken only
  // when an object is returned. Inserts nothing.
  TObjectElement* CreateElement(const TObjectInfo& info, TData* data);
  // A record of the type with its defaults; none outside 0-24.
  std::unique_ptr<TData> CreateData(std::int16_t type) const;
  // With isNew the info gets a new id. Creates, inserts, names and (outside
  // design mode) hides the object; none when the factory made none, and the
  // data record is then still the caller's.
  TObjectElement* CreateObject(TObjectInfo& info, TData* data, bool isNew);
  std::int32_t NextObjectId(std::int16_t type) const;
  // Takes the object; with isNew it gets its id and creation time.
  void InsertObject(TObjectElement* object, bool isNew);
  // Keeps an object of a kind not built as its records, standing where
  // InsertObject would have put it.
  void KeepObject(TObjectInfo info, std::unique_ptr<TData> data, std::int32_t dataOffset);
  // A copy of the same type from the object's header and a copy of its
  // record; not inserted.
  TObjectElement* CloneObject(const TObjectElement* object);

  int ObjectCount() const { return static_cast<int>(Objects.size()); }
  bool GetObjectAt(int index, TObjectElement*& out) const;
  bool IsValidIndex(int index) const { return index >= 0 && index < ObjectCount(); }
  // The first object with the id, in list order.
  TObjectElement* FindObject(std::int32_t id) const;
  // The index of the entry with the object's id.
  bool IndexOfObject(const TObjectElement* object, int& index) const;
  // The first object whose name equals the text without regard to case.
  TObjectElement* FindObjectByName(std::string_view name) const;
  // The object when that very pointer is in the list.
  TObjectElement* ContainsObject(const TObjectElement* object) const;
  // With ask, string 1002 asks first. Hides the object, destroys its window
  // and deletes it.
  bool DeleteObject(TObjectElement* object, bool ask);
  bool SetObjectLayer(TObjectElement* object, std::int16_t layer);
  // Leaving a page: deletes the page objects, keeps the shared ones in
  // their order and takes the page data of those with page data.
  void ClearPageObjects();
  // Before the shared lists are read again: deletes every object that is not
  // a page object.
  void DeleteSharedObjects();
  // Drops empty entries.
  void CompactObjectList();
  bool IsOnActiveLayer(const TObjectElement* object) const;
  bool IsHidden(const TObjectElement* object) const;
  // Sets DesignMode and repaints the whole page window.
  void SetDesignMode(std::uint8_t on);
  // The page window becomes the parent of every object not on a palette.
  void AttachToPageWindow(TWindow* window);
  // Deletes every object, the kept ones and the clipboard.
  void ReleaseAll();

  // --- stored pages and shared lists ---
  // False when the 48 bytes do not lie inside the file or the magic differs.
  bool ReadPageHeader(std::int32_t offset, TPageHeader& header);
  bool ReadRecordAt(std::int32_t offset, TBackground& record);
  bool ReadIdListAt(std::int32_t offset, TLongArray& ids);
  // The object header record.
  bool ReadObjectInfoAt(std::int32_t offset, TObjectInfo& info);
  // The page object list: creates each entry's object with its data record,
  // scaled by the zoom (none: as stored). Without create it only reads the
  // table. A table given is filled with the relocated entry offsets. False
  // for a table outside the file, a stored type outside 0-24 (the objects
  // made before stay) or a damaged entry.
  bool LoadPageObjects(std::int32_t listOffset, std::int16_t count, std::vector<std::int32_t>* table, bool create,
                       const TObjectZoom* zoom);
  // The page data list: each entry's record goes to the object with its id.
  bool ReloadObjectData(std::int32_t listOffset, std::int16_t count, std::vector<std::int32_t>* table, bool create,
                        bool refresh);
  bool ReadSharedObjects(std::int32_t offset, const TObjectZoom* zoom);
  bool ReadSharedObjectHeaders(std::int32_t offset);
  // The background of another page, through its header.
  bool ReadPageBackground(const std::vector<TPagePointer>& pageTable, int index, TBackground& out);

  // Writes the page's record at the end of the file; the offset is its
  // header's. `header` none: PageHeader. Clears BookModified unless kept.
  bool WritePageRecord(std::int32_t& offset, TPageHeader* header = nullptr, bool keepModified = false);
  bool WritePageObjects(std::int32_t& offset, std::int16_t& count, std::vector<std::int32_t>* table = nullptr);
  bool WritePageObjectData(std::int32_t& offset, std::int16_t& count, std::vector<std::int32_t>* table = nullptr);
  bool WriteSharedObjects(std::int32_t& offset);
  bool WriteSharedObjectHeaders(std::int32_t& offset);
  bool WritePageHeader(std::int32_t offset, const TPageHeader& header);
  // Both shared lists at the end, their offsets into ObjectDirectory.
  bool WriteSharedObjectLists();
  // Optionally writes both lists, then reads them again; the result is the
  // header list's.
  bool RebuildSharedObjects(bool writeFirst);
  // Counts objects and kept objects per scope; the result is the list length.
  int CountObjectsByScope(int& pageObjects, int& sharedObjects, int& sharedWithPageData) const;
  void ClearPageActions();

  // --- the page loader ---
  // Reads the page whose header is at the offset (into `header`, none:
  // PageHeader), objects scaled by the zoom (which also refreshes the
  // objects that get page data), then builds its bars. False when the page
  // was not loaded; the parts read so far stay.
  bool LoadPage(std::int32_t pageOffset, TPageHeader* header = nullptr, const TObjectZoom* zoom = nullptr);
  bool HasActivePalettes() const;
  // Closes the balloon help and starts a new hover (balloon_help.cpp).
  void CloseBalloonHelp(bool alsoShown);

  // --- painting (page_painting.cpp) ---
  // The page's options when it has its own, else the book's.
  const TBookStructOptions& EffectiveOptions() const;
  // Paints the page area `paintRect` (page coordinates) double-buffered:
  // background and objects into an off-screen bitmap (the caller's, or the
  // program's cached one), the bitmap onto the window DC at the paint
  // rectangle (at (0, 0) with toOrigin), then the focus and selection
  // frames onto the window DC. Objects whose ids are in `excluded` are left
  // out; `extraFlags` join the PaintInfo flags.
  void PaintObjects(TDC& windowDC, void* drawDib, const TRect& paintRect, const TRect& clientRect, bool snapshot,
                    TBitmap* bitmap, bool toOrigin, const std::vector<TObjectElement*>* excluded,
                    std::uint32_t extraFlags);
  // The objects into the bitmap, lowest layer first.
  void PaintObjectLayer(PaintInfo& info, const std::vector<TObjectElement*>* excluded);
  // The frames that lie on top, onto the window DC.
  void PaintObjectFrames(PaintInfo& info, const std::vector<TObjectElement*>* excluded);
  // The page window's scroll position in pixels; false and (0, 0) without
  // a page window that scrolls.
  bool GetScrollOffset(std::int32_t& x, std::int32_t& y) const;
  // The editor's dot grid and tracking rectangle (design mode).
  void DrawGrid(TDC& dc, const TRect& rect);
  void DrawTrackingRect(const TRect& rect);

  // A client DC of the page window with its origin at minus the scroll
  // offset; restores the origin and deletes the DC when it goes.
  class PaintDevice {
   public:
    explicit PaintDevice(TObjectManager& manager);
    virtual ~PaintDevice();
    PaintDevice(const PaintDevice&) = delete;
    PaintDevice& operator=(const PaintDevice&) = delete;
    // None when the page window cannot draw outside its paint.
    TDC* DC() const { return dc_.get(); }
    void DrawTrackingRect(const TRect& rect);

   private:
    std::unique_ptr<TDC> dc_;
    TObjectManager& manager_;
    TPoint previousOrigin_;
    TPoint scroll_;
  };

  // --- presentation services (input_routing.cpp) ---
  // The topmost visible object containing the page point (guide lines and,
  // with an active layer, other layers skipped); with notifyOthers every
  // further visible object that misses the point gets MouseLeave.
  bool ObjectFromPoint(const TPoint& point, TObjectElement*& object, bool notifyOthers);
  // The first object whose own window is the handle (or, with
  // includeChildren, has it as a child window); none for none.
  TObjectElement* FindObjectByWindow(HWND window, bool includeChildren) const;
  // Outside design mode every object's UpdateToolTip (after scrolling).
  void UpdateToolTips();
  // Whether the key is one of the book's quit keys.
  bool IsQuitKey(UINT key) const;

  // --- input from the page window (input_routing.cpp) ---
  // Points are page coordinates; `origin` is the object whose own window
  // had the input, none for the page window. Nothing happens while
  // PageShown is 0.
  void MouseMove(UINT keys, const TPoint& point, TObjectElement* origin);
  void LButtonDown(UINT keys, const TPoint& point, TObjectElement* origin);
  void LButtonUp(UINT keys, const TPoint& point, TObjectElement* origin);
  void RButtonDown(UINT keys, const TPoint& point, TObjectElement* origin);
  void LButtonDblClk(UINT keys, const TPoint& point, TObjectElement* origin);
  void KeyDown(UINT key, UINT repeatCount, UINT flags);
  void SysKeyDown(UINT key, UINT repeatCount, UINT flags);
  void KeyUp(UINT key, UINT repeatCount, UINT flags);
  void KeyChar(UINT character, UINT repeatCount, UINT flags);
  // The mouse left the page window.
  void PageMouseLeave();
  // The page window got the keyboard focus: nothing to do.
  void PageGotFocus() {}
  // The object gets the keys from now on.
  void SetKeyFocusObject(TObjectElement* object);
  void BroadcastTimer(UINT_PTR timerId);
  void BroadcastLostFocus(HWND gainingFocus);
  // A chosen entry of the run-time menu bar or of the context menu shown.
  void RunMenuCommand(std::int32_t commandId);
  // The next visible object of the tab order (Shift held: the one before),
  // which becomes the tab position; none when there is none.
  TObjectElement* NextTabObject();
  // The n-th (0-3) number of a tree position; -1 when it has fewer than four.
  static int TreeNumber(const std::string& position, int n);
  bool GetCommandText(std::int32_t commandId, std::string& text) const;

  // The running id of menu entries read without one (counted up first).
  std::int32_t NextMenuEntryId() { return ++MenuEntryCounter; }

  // --- the editor's selection (object_selection.cpp; design mode only) ---
  // The first group holding the id: its name and index, its ids appended.
  bool GetGroupOf(std::int32_t id, std::string* name, int* index, std::vector<std::int32_t>* ids) const;
  void DeselectAll();
  void SelectObject(TObjectElement* object, bool withGroup);
  void SelectGroupOf(TObjectElement* object, bool mark);
  // The rectangle in window coordinates.
  void SelectInRect(const TRect& rect);
  int CollectSelected(std::vector<TObjectElement*>& out, bool onlyShown, bool onlyMovable, bool onlySizable,
                      bool stopAtFirst);
  int CollectSelectedShown(std::vector<TObjectElement*>& out) { return CollectSelected(out, true, false, false, false); }
  bool HasSelection(bool onlyMovable, bool onlySizable);
  // Kind 0 display rectangles, 1 with the sizing handles, 2 placement.
  int SelectionBounds(TRect& rect, int kind, bool onlyMovable, bool onlySizable);
  bool GroupBounds(TObjectElement* object, TRect& rect, int kind, std::string* groupName);
  bool DeleteSelection();
  bool CopySelection(bool cut);
  bool CutSelection() { return CopySelection(true); }
  bool CopySelectionOnly() { return CopySelection(false); }
  bool SetObjectMark(int index, std::uint8_t mark);
  void SetAllObjectMarks(std::uint8_t mark);
  void ShowAllObjects();
  void SetActiveLayer(std::int16_t layer);
  void RebuildTabOrder();
  bool HasTabStops() const;
  bool MoveTrackingRect(std::int32_t dx, std::int32_t dy);
  bool SizeTrackingRect(int handle, std::int32_t dx, std::int32_t dy);
  // Handles 0-8 as the cells of a 3 x 3 grid over the rectangle, 4 inside.
  bool HitSizingHandle(int& handle, const TRect& rect, const TPoint& point) const;
  void ResizeByHandle(int handle, TRect& rect, std::int32_t dx, std::int32_t dy) const;
  int SetHandleCursor(int handle);
  // The cursor for the point while no object is dragged: 1 move, 2 size,
  // 0 arrow or nothing to do.
  int UpdateEditCursor(const TPoint& point);
  // The mouse captured for the page window while the editor tracks.
  void BeginMouseCapture();
  void EndMouseCapture();
  void SnapToGrid(TRect& rect) const;
  int IndexOfObjectAt(const TPoint& point) const;
  bool GetObjectRect(int index, TRect& rect) const;

  // The editor's tracking state.
  TRect TrackingRect;
  TRect TrackingStartRect;
  int SizingHandle = -1;
  TObjectElement* TrackedObject = nullptr;  // the object being dragged; not owned

  // --- data ---
  std::vector<std::unique_ptr<TObjectElement>> Objects;
  std::vector<std::unique_ptr<TObjectElement>> Clipboard;
  std::vector<TKeptObject> KeptObjects;
  std::uint8_t KeyboardMove = 0;  // the editor's arrow keys move the selection
  TFile* BookFile = nullptr;      // not owned
  std::int16_t ActiveLayer = 0;   // the editor's filter; 0: all layers
  TGroupInfoManager Groups;
  TZAVMenuDataManager PageMenu;
  TZAVMenuDataManager PageContextMenu;
  std::uint8_t PageShown = 1;  // 0 while a page change runs
  TPageHeader PageHeader;
  TSectionDirectory SectionDirectory;
  TObjectDirectory ObjectDirectory;
  TObjectInfo PageInfo;  // Id: the page id
  TBackground PageBackground;
  TLongArray HiddenIds;  // hidden when the page starts
  TLongArray TabOrder;
  std::int32_t TabPosition = -1;
  TBookStructOptions PageOptions;
  std::int16_t HasOwnOptions = 0;  // not 0: PageOptions replace the book's
  std::array<std::array<TActionStruct, kActionsPerSet>, kPageActionSets> PageActions;
  TWindow* PageWindow = nullptr;  // parent of every page object; not owned
  TdBaseInfo PageDatabase;
  std::int32_t MenuBarHandle = 0;  // the run-time menus of the menus subsystem
  std::int32_t ContextMenuHandle = 0;
  std::array<TToolPalButtonInfoManager, kBarRecordCount> Palettes;  // 0-11 palettes, 12 the status line
  TBalloonHelpState Balloon;
  std::int32_t NextCommandId = kFirstCommandId;
  std::int32_t MenuEntryCounter = 0;
  // Counts the insertions into Objects and KeptObjects.
  std::uint64_t InsertionCounter = 0;
  // The book's options, which pages without their own use; none: defaults.
  const TBookStructOptions* BookOptions = nullptr;
  // The editor's dot grid.
  std::uint8_t GridShown = 0;
  std::int32_t GridStep = 8;

 private:
  void MoveTabFocus();
  void CheckExclusiveEntry(TZAVMenuEntries& entries, const TZAVMenuData& chosen);

 public:
  // --- media and the window size (presentation_services.cpp) ---
  // Media commands of the objects' MediaCommand.
  static constexpr int kMediaStart = 0, kMediaStop = 1, kMediaPause = 2, kMediaContinue = 6;
  // Every object stops (or pauses); without all, sounds go on.
  void StopMedia(bool all, bool pause);
  void StopSounds();
  // An object that has appeared: starts its media when it asks for it; a
  // shared object started before continues, a shared sound goes on as is.
  void StartMedia(TObjectElement* object);
  void StopObjectMedia(TObjectElement* object);
  // The objects follow the window's zoom; scales below 1 count as 1. With
  // a list, changed objects are appended for the caller to refresh.
  void ApplyZoom(const TObjectZoom& zoom, std::vector<TObjectElement*>* deferred);
  // A mouse message bound for a window inside an embedded browser, Flash
  // or video object; false when it became the object's event (consumed).
  bool RouteEmbeddedMouse(const MSG& message);
  // Each group's first initially pressed button goes down, its group
  // follows; run when a page is shown.
  void InitButtonGroups();
  // The other buttons of the button's group show the opposite state.
  void SyncButtonGroup(TObjectElement* button);
  // The bars of PaletteBars go on the decorated frame around the page
  // window: each empties of its buttons, and one not docked yet (still
  // marked visible) docks, the status line at the frame's bottom, each
  // palette in its harbor at its place. Nothing in design mode or on
  // another kind of frame.
  void DockToolPalettes();
  // The files a page refers to: the picture of the effective options'
  // background, of the page background, the outline file; the length of
  // the name, 0 (and `file` untouched) when there is none.
  std::size_t GetOptionsBackgroundFileRef(std::string& file) const;
  std::size_t GetPageBackgroundFileRef(std::string& file) const;
  std::size_t GetOutlineFileRef(std::string& file) const;

 private:
  // Reads one object list entry at the reader's position (header, data
  // record unless headerOnly) and creates or keeps its object. False for a
  // type outside 0-24 or a damaged entry.
  bool ReadObjectEntry(TFieldReader& reader, bool headerOnly, const TObjectZoom* zoom);
  bool ReadOffsetTable(TFieldReader& reader, std::int32_t listOffset, std::int64_t count,
                       std::int64_t storedBaseAt, std::vector<std::int32_t>& table);
  bool WriteOffsetList(std::int32_t& offset, std::int16_t& count, std::vector<std::int32_t>* table,
                       std::uint32_t scope);
  bool WriteSharedList(std::int32_t& offset, std::uint32_t scope);
  bool WriteObjectEntry(TFieldWriter& writer, TObjectInfo& info, TData* data, bool withHeader);
  TKeptObject* FindKept(std::int32_t id);
  bool IdInUse(std::int32_t id) const;
  // While one lives, the readers of BookFile share a block buffer over it
  // (the page load, the shared lists); BookFile is not written meanwhile.
  class TBufferedBookRead {
   public:
    explicit TBufferedBookRead(TObjectManager& manager);
    ~TBufferedBookRead();
    TBufferedBookRead(const TBufferedBookRead&) = delete;
    TBufferedBookRead& operator=(const TBufferedBookRead&) = delete;

   private:
    TObjectManager& manager_;
    std::unique_ptr<TBufferedHandleBytes> source_;
  };
  // A reader of BookFile at its position, through the buffer when one is set.
  TFieldReader BookReader();
  void SeekBookToEnd(TFieldReader& reader);
  std::int64_t FileLength() const;
  // Seeks to an offset at which `need` bytes lie inside the file.
  bool SeekInside(TFieldReader& reader, std::int64_t offset, std::uint64_t need) const;
  void ReadPageSections(TFieldReader& reader, std::int32_t directoryOffset, bool& ok);
  void ConvertLegacyMenuPositions();

  TBufferedHandleBytes* bufferedBook_ = nullptr;
};

// The program's off-screen page bitmap: made at first use at least as
// large as the screen, replaced by one of exactly the needed size when a
// larger area is painted, never shrunk. Below 0x180000 pixels it is
// device-compatible, else a true-colour DIB.
struct TPageBitmapCache {
  static constexpr std::int64_t kCompatibleLimit = 0x180000;
  std::unique_ptr<TBitmap> Bitmap;
  bool DeviceCompatible = true;
};
extern TPageBitmapCache PageBitmapCache;
// At the end of the program (and between tests).
void ReleasePageBitmap();

// The entries of the context menu on screen, or none.
extern TZAVMenuEntries* PopupMenuEntries;

// Dragging the main window by its page: the press point (page
// coordinates) and the outline the frame would take.
struct TWindowDrag {
  bool Active = false;
  TPoint Last;
  TRect Outline;
};
extern TWindowDrag WindowDrag;
// The status line shows a text a page object or palette button put there.
extern std::uint8_t StatusTextShown;

// The mouse-leave poll of a window: a 100-ms timer that posts WM_MOUSELEAVE
// once the cursor is outside the window's client area.
struct TMouseLeaveRequest {
  std::int32_t Size = 12;
  std::int32_t Flags = 1;
  HWND Window = nullptr;
};
// Starts the poll; false for a request that is too small, has no window or
// lacks flag 0x1.
bool TrackMouseLeave(const TMouseLeaveRequest& request);
void MouseLeavePollProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);

// Whether one of the shown palette or status-line records holds a kind-3
// button for the object's id.
bool IsPaletteButtonObject(const TObjectManager& manager, const TObjectElement* object);

// Copies length bytes from the current position of one file to the current
// position of the other; false as soon as a block is read or written short.
bool CopyFileRange(TFile& source, TFile& target, std::int64_t length);
