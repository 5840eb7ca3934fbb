#pragma once
// How a book's (or page's) options shape the presentation window: full
// work area, a fixed size centred on the screen, or a captioned window with
// chosen buttons, optionally always on top.

#include "book/book_options.h"
#include "platform/window/frame_window.h"

constexpr DWORD WS_EX_WINDOWEDGE = 0x100;

// The frame's position, size, styles and caption from the options. With
// `live` false (start-up) the frame's creation attributes are set and the
// frame is created here, which creates its client; with `live` true the
// existing window is changed. `noBorder` is bit 0x1 of the book options'
// Flags2. The result of the final window positioning.
BOOL ApplyWindowOptions(TFrameWindow* frame, const TBookStructOptions& options, bool live, bool noBorder);

// The frame style the options ask for.
DWORD FrameStyleOf(const TBookStructOptions& options, bool noBorder);
