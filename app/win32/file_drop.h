// Files dropped on a window (WM_DROPFILES): the first item is taken, whatever its type or length;
// the others are ignored.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <optional>
#include <string>

namespace tolva::win32 {

// The first dropped path, in UTF-8; nothing for an empty drop. Finishes the drop in every case.
std::optional<std::string> TakeFirstDroppedPath(HDROP drop);

// Removes the clicks and key presses queued for `controls`, so that none of them starts another
// operation once the buttons are enabled again.
void RemoveQueuedInput(std::initializer_list<HWND> controls);

}  // namespace tolva::win32
