/*
 * Registers a named window class for the program's module, once, with its large and small icons
 * loaded at the system's icon sizes.
 */
#include "app/win32/window_class.h"

namespace tolva::win32 {

namespace {
HICON LoadIconOfSize(HINSTANCE instance, int icon, int metric) {
  // Icon id 0 leaves the class without that icon; otherwise the image is loaded square, as wide
  // and high as the metric says.
  if (icon == 0) return nullptr;
  const int side = ::GetSystemMetrics(metric);
  return static_cast<HICON>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(icon), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
}
}  // namespace

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int icon, HBRUSH background) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // A class already registered under this name keeps its first procedure, icons and brush, and
  // this call changes nothing.
  if (::GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconOfSize(instance, icon, SM_CXICON);
  window_class.hIconSm = LoadIconOfSize(instance, icon, SM_CXSMICON);
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = background;
  window_class.lpszClassName = name;
  ::RegisterClassExW(&window_class);
}

}  // namespace tolva::win32
