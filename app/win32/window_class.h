// A window class per kind of window, registered once, whose messages go to the C++ object
// handed to CreateWindowExW as its creation parameter.
#pragma once

#include <windows.h>

namespace tolva::win32 {

// Both windows: a single fixed border, the system menu and minimise; no maximise, no resizing.
inline constexpr DWORD kFixedWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Registers the class `name` once; later calls do nothing. `icon` is the id of an icon resource
// of the program, 0 for none.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int icon, HBRUSH background);

// The window procedure of a class whose windows belong to an Owner: messages before the owner
// is known (the first few of creation) get the default handling.
template <typename Owner>
LRESULT CALLBACK RouteToOwner(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  return owner->HandleMessage(window, message, wparam, lparam);
}

}  // namespace tolva::win32
