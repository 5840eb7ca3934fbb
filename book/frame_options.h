#pragma once
// How a book's (or page's) options shape the presentation window: full
// work area, a fixed size centred on the screen, or a captioned window with
// chosen buttons, optionally always on top and cut to an outline; and how
// far a page's objects are zoomed to the screen.

#include "book/book_options.h"
#include "book/object_element.h"
#include "platform/window/frame_window.h"

class QIcon;

constexpr DWORD WS_EX_WINDOWEDGE = 0x100;

// The frame's position, size, styles, caption, icon and shape from the
// options. With `live` false (start-up) the frame's creation attributes are
// set and the frame is created here, which creates its client; with `live`
// true the existing window is changed. `noBorder` is bit 0x1 of the book
// options' Flags2. The result of the final window positioning.
BOOL ApplyWindowOptions(TFrameWindow* frame, const TBookStructOptions& options, bool live, bool noBorder);

// The frame style the options ask for.
DWORD FrameStyleOf(const TBookStructOptions& options, bool noBorder);

// Where the frame goes on a screen of `screen` size with `workArea`: the
// work area for 0x40 or 0x100000 (false when the work area is empty: the
// frame stays where it is), else the options' window size centred and cut
// to the screen.
bool FramePlacementOf(const TBookStructOptions& options, const TSize& screen, const TRect& workArea, TRect& placement);

// The zoom from a design rectangle to a target: both scales, positions and
// sizes scaled (flag word 3). False for an empty design rectangle.
bool PageZoomOf(const TRect& design, const TRect& target, TObjectZoom& zoom);

// The program's icon (the frame's "ZAV_LOGO").
QIcon ProgramIcon();
