/*
 * Converts window texts between the W functions' UTF-16 and UTF-8.
 */
#include "app/win32/text.h"

#include "platform/wide_path.h"

namespace tolva::win32 {

std::string WindowText(HWND window) {
  // One more character for the terminator; the string is then cut to the count copied.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return platform::WideToUtf8(text);
}

void SetWindowText(HWND window, const std::string& text) {
  ::SetWindowTextW(window, platform::Utf8ToWide(text).c_str());
}

}  // namespace tolva::win32
