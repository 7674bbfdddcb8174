// The file dialog that chooses several videos at once (Add in the edit window), and the reading of
// the list it hands back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tolva::win32 {

// The paths in what GetOpenFileNameW writes with OFN_ALLOWMULTISELECT | OFN_EXPLORER: one full
// path alone, or the folder followed by the names chosen in it; each ends with a NUL, the list
// with a second one.
std::vector<std::wstring> SplitMultipleSelection(const std::wstring& buffer);

// Asks for one or more existing files, video files listed first; none when the user cancels.
std::vector<std::string> ChooseVideoFiles(HWND owner);

}  // namespace tolva::win32
