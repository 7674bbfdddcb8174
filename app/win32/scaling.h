// Pixels as designed at 96 dots per inch, scaled to a window's own DPI, so that the windows are
// laid out alike from 100 % to 200 % and drawn sharp (the program is per-monitor DPI aware).
#pragma once

#include <windows.h>

#include "app/window_layout.h"

namespace tolva::win32 {

inline constexpr int kDesignDpi = 96;

using app::DesignRect;

// A design length at `dpi`.
inline int Scale(int length, int dpi) { return ::MulDiv(length, dpi, kDesignDpi); }

// Moves `control` to the design rectangle, scaled to `dpi`.
void PlaceControl(HWND control, const DesignRect& rect, int dpi);

// The DPI of the monitor the window is on.
int DpiOf(HWND window);

// Resizes `window` so that its client area is width x height (below the menu bar, if it has
// one), keeping its top-left corner.
void SetClientSize(HWND window, int width, int height);

// The position that centres a window of `size` over `area`, never left of or above 0.
POINT CentredIn(const RECT& area, SIZE size);

// Where a window of `size` goes beside `other` within `work`: right of it, else left, below,
// above; where none fits, the place within `work` that covers the least of `other`.
POINT BesideIn(const RECT& other, SIZE size, const RECT& work);

}  // namespace tolva::win32
