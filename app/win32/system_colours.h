// The system colours the windows are drawn in.
#pragma once

#include <windows.h>

namespace tolva::win32 {

// The background of the current file's label and of the About window's link: the colour of
// title-bar text. Where that colour is as dark as window text (Windows 10 and later draw title
// bars with black text) the text on it could not be read, and the window colour stands in.
COLORREF CaptionTextBackground();

}  // namespace tolva::win32
