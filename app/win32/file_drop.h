// Files dropped on a window (WM_DROPFILES): the main window takes the first item, whatever its
// type or length, and ignores the others; the edit window takes every item.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

namespace tolva::win32 {

// The first dropped path, in UTF-8; nothing for an empty drop. Finishes the drop in every case.
std::optional<std::string> TakeFirstDroppedPath(HDROP drop);
// Every dropped path, files and folders alike, in the order of the drop; finishes the drop.
std::vector<std::string> TakeDroppedPaths(HDROP drop);

// Removes the clicks and key presses queued for `controls`, so that none of them starts another
// operation once the buttons are enabled again.
void RemoveQueuedInput(std::initializer_list<HWND> controls);

}  // namespace tolva::win32
