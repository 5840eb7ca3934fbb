#pragma once
// Media elements: each plays one medium inside a window and posts 1037
// (wParam 0, lParam = the element id) to that window when the medium has
// played to its end. Positions and lengths in seconds; an end of -1.0
// plays to the end of the medium. All on the GUI thread.

#include "platform/geometry.h"
#include "platform/win_types.h"

constexpr UINT kEndOfPlayMessage = 1037;

int DXS_AddEle(HWND window);
// The path is a Linux path. Shows the picture in the window when video is 1.
int DXS_Load(int element, const char* path, HWND window, int video);
int DXS_SetVolume(int element, int volume);
// Non-zero when the medium has a picture, with its own size.
int DXS_GetVideoSize(int element, int* width, int* height);
int DXS_SetEleRect(int element, const TRect* rect);
int DXS_ShowEle(int element, BOOL show);
int DXS_StartEle(int element, double start, double end);
int DXS_Seek(int element, double position);
int DXS_StopEle(int element);
int DXS_PauseEle(int element);
int DXS_SeekToBegin(int element);
int DXS_SeekToEnd(int element);
double DXS_GetPlayTime(int element);
double DXS_GetCurPos(int element);
// A packed 24-bit DIB of the picture now shown, owned by the caller; null
// without one.
HGLOBAL DXS_GetCurrentImage(int element);
int DXS_DeleteEle(int element);
