// The windows' font, at a height in design pixels scaled to the window's DPI. In Japanese it is
// the designed face "ＭＳ Ｐゴシック", asked for with the Shift-JIS character set, so that where
// the face is missing the system's font mapper picks one that has Japanese glyphs. In English it
// is the system's UI font (the message font), which has the glyphs of the user's own language
// on every Windows, where the Japanese face and its substitutes may lack them.
#pragma once

#include <windows.h>

namespace tolva::win32 {

// The height of the controls' text; the system's UI font is used at its own size for it.
inline constexpr int kWindowFontHeight = 12;

// A new font the caller deletes with DeleteObject, in the face of the interface's language.
HFONT CreateWindowFont(int height, int dpi);

// The size `text` takes in `font`.
SIZE TextExtent(HWND window, HFONT font, const wchar_t* text);

}  // namespace tolva::win32
