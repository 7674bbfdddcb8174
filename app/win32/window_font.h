// The windows' font: the designed face "ＭＳ Ｐゴシック" at a height in design pixels, scaled to
// the window's DPI. It is asked for with the Shift-JIS character set, so that where the face is
// missing the system's font mapper picks one that has Japanese glyphs.
#pragma once

#include <windows.h>

namespace tolva::win32 {

inline constexpr int kWindowFontHeight = 12;

// A new font the caller deletes with DeleteObject.
HFONT CreateWindowFont(int height, int dpi);

// The size `text` takes in `font`.
SIZE TextExtent(HWND window, HFONT font, const wchar_t* text);

}  // namespace tolva::win32
