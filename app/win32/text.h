// Window texts as Tolva keeps every text, UTF-8, at the edge of the W functions.
#pragma once

#include <windows.h>

#include <string>

namespace tolva::win32 {

std::string WindowText(HWND window);
void SetWindowText(HWND window, const std::string& text);

}  // namespace tolva::win32
