// A helper of the Windows package check: waits for Tolva's main window in another process,
// prints the current file its label shows (UTF-8), and closes the window. Exit status 1 when no
// window came within ten seconds.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  HWND window = nullptr;
  for (int i = 0; i < 100 && window == nullptr; ++i) {
    window = ::FindWindowW(L"TolvaMainWindow", nullptr);
    if (window == nullptr) ::Sleep(100);
  }
  if (window == nullptr) return 1;
  // Label1 is the first child, the static control that shows the current file.
  const HWND label = ::FindWindowExW(window, nullptr, L"STATIC", nullptr);
  wchar_t text[4096] = {};
  ::SendMessageW(label, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
  char utf8[16384] = {};
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  std::fwrite(utf8, 1, length > 0 ? static_cast<size_t>(length - 1) : 0, stdout);
  std::fputc('\n', stdout);
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  return 0;
}
