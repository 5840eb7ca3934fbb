#pragma once
// One-call common dialogs: colour, open and save file, font, folder. Each
// returns true and its result only when the user confirmed with OK; the
// caller's value stays as it was otherwise.

#include "platform/window/common_dialogs.h"
#include "platform/window/window.h"

// Path and folder buffers hold MAX_PATH bytes.
bool RunColorDialog(TWindow* parent, COLORREF& color);
bool RunFileDialog(TWindow* parent, char* path, bool open, const char* filter, const char* defaultExt, DWORD flags,
                   char* customFilter, const char* initialDir);
bool RunFontDialog(TWindow* parent, TChooseFontDialog::TData& data);
bool BrowseForFolder(TWindow* parent, char* folder, const char* title);
bool RunFolderDialog(TWindow* parent, char* folder, const char* title);
bool BrowseForFolderAt(HWND owner, char* folder, const char* title);
bool RunTargetFolderDialog(TWindow* parent, char* folder);

// The custom colours every colour dialog of the run shares.
const COLORREF* CustomColors();
