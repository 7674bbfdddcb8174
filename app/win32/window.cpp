/*
 * Base of the program's top-level windows. Create registers the class, creates the window with
 * this object attached and records windows made for dialog keys in a static list, which
 * TranslateNavigation walks newest first. HandleMessage takes commands, static colours, DPI and
 * system colour changes and the close box, and hands every other message to WndProc. PlaceOnce
 * positions the window the first time it is asked; LayOut applies the design sizes again at a
 * given DPI.
 */
#include "app/win32/window.h"

#include <algorithm>
#include <vector>

#include "app/win32/scaling.h"
#include "app/win32/window_class.h"

namespace tolva::win32 {

namespace {

// The windows that take keyboard navigation, oldest first.
std::vector<Window*>& NavigatedWindows() {
  // A function-local static, made on first use and shared by every window.
  static std::vector<Window*> windows;
  return windows;
}

}  // namespace

Window::~Window() {
  // Leaves the list before the window goes, so TranslateNavigation never reaches a destroyed
  // object.
  if (navigation_ == Navigation::kDialogKeys) std::erase(NavigatedWindows(), this);
  if (!::IsWindow(hwnd_)) return;
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  ::DestroyWindow(hwnd_);
}

void Window::Create(const Design& design) {
  // The background is a system brush, which is not deleted.
  RegisterWindowClass(design.class_name, &RouteToOwner<Window>, design.icon,
                      ::GetSysColorBrush(COLOR_BTNFACE));
  client_width_ = design.client_width;
  client_height_ = design.client_height;
  // Made at the unscaled design size; LayOut later sets the client area for the monitor's DPI.
  hwnd_ = ::CreateWindowExW(0, design.class_name, design.title.c_str(), kFixedWindowStyle,
                            CW_USEDEFAULT, CW_USEDEFAULT, design.client_width, design.client_height,
                            design.owner, design.menu, ::GetModuleHandleW(nullptr), this);
  navigation_ = design.navigation;
  if (navigation_ == Navigation::kDialogKeys) NavigatedWindows().push_back(this);
}

void Window::DestroyNow() {
  // Does nothing once the window is gone, so a second call is harmless.
  if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

void Window::ShowOnCaptionTextBackground(HWND label) {
  caption_text_label_ = label;
  // emplace makes the brush from the current system colours; a second call replaces it.
  caption_text_brush_.emplace();
}

void Window::CentreOnceOver(HWND over) {
  PlaceOnce(over, [](const RECT& outer, SIZE size) { return CentredIn(outer, size); });
}

void Window::PlaceOnceBeside(HWND other) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(other, MONITOR_DEFAULTTOPRIMARY), &monitor);
  PlaceOnce(other,
            [&](const RECT& outer, SIZE size) { return BesideIn(outer, size, monitor.rcWork); });
}

void Window::PlaceOnce(HWND other, const std::function<POINT(const RECT&, SIZE)>& where) {
  // placed_ is shared by both placements: after either one, the other does nothing too.
  if (placed_) return;
  RECT outer{};
  RECT own{};
  ::GetWindowRect(other, &outer);
  ::GetWindowRect(hwnd_, &own);
  const POINT at = where(outer, {own.right - own.left, own.bottom - own.top});
  ::SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  placed_ = true;
}

void Window::LayOut(int dpi) {
  PlaceControls(dpi);
  // A design client area of 400 x 300 at 144 DPI becomes 600 x 450.
  SetClientSize(hwnd_, Scale(client_width_, dpi), Scale(client_height_, dpi));
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

bool Window::TranslateNavigation(MSG& message) {
  // The newest first: the edit window before the main window, as each is asked only about
  // messages for itself and its controls.
  const std::vector<Window*>& windows = NavigatedWindows();
  // Stops at the first window that takes the message.
  return std::any_of(windows.rbegin(), windows.rend(), [&](Window* window) {
    return ::IsDialogMessageW(window->hwnd_, &message) != 0;
  });
}

LRESULT Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnStaticColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_DPICHANGED: {
      // Only the suggested position is used; LayOut sets the size from the design size.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The high word of wparam is the new DPI on the vertical axis.
      LayOut(HIWORD(wparam));
      return 0;
    }
    case WM_SYSCOLORCHANGE:
      // Without a caption text brush the message goes on to WndProc.
      if (!caption_text_brush_) break;
      caption_text_brush_->Renew();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    default:
      break;
  }
  return WndProc(window, message, wparam, lparam);
}

LRESULT Window::OnStaticColour(HDC dc, HWND control) {
  // The label matches only once ShowOnCaptionTextBackground has made the brush.
  if (control == caption_text_label_ && caption_text_brush_) {
    return caption_text_brush_->Colour(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  }
  return StaticColours(dc, ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_BTNFACE),
                       ::GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Window::StaticColours(HDC dc, COLORREF text, COLORREF background, HBRUSH brush) {
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, background);
  return reinterpret_cast<LRESULT>(brush);
}

}  // namespace tolva::win32
