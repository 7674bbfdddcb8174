#include "app/win32/scaling.h"

#include <algorithm>

namespace tolva::win32 {

void PlaceControl(HWND control, const DesignRect& rect, int dpi) {
  ::MoveWindow(control, Scale(rect.left, dpi), Scale(rect.top, dpi), Scale(rect.width, dpi),
               Scale(rect.height, dpi), TRUE);
}

int DpiOf(HWND window) {
  const UINT dpi = ::GetDpiForWindow(window);
  return dpi != 0 ? static_cast<int>(dpi) : kDesignDpi;
}

void SetClientSize(HWND window, int width, int height) {
  // The menu bar can wrap onto a second line in a narrow window: measure the frame as it is
  // rather than compute it, and correct until the client area is right.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT outer{};
    RECT client{};
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    const int dx = width - (client.right - client.left);
    const int dy = height - (client.bottom - client.top);
    if (dx == 0 && dy == 0) return;
    ::SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dx,
                   outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

POINT CentredIn(const RECT& area, SIZE size) {
  return {std::max(0L, area.left + (area.right - area.left - size.cx) / 2),
          std::max(0L, area.top + (area.bottom - area.top - size.cy) / 2)};
}

POINT BesideIn(const RECT& other, SIZE size, const RECT& work) {
  const auto within = [&](LONG x, LONG y) {
    return POINT{std::max(work.left, std::min(x, work.right - size.cx)),
                 std::max(work.top, std::min(y, work.bottom - size.cy))};
  };
  const POINT candidates[] = {
      within(other.right, other.top), within(other.left - size.cx, other.top),
      within(other.left, other.bottom), within(other.left, other.top - size.cy)};
  const auto covered = [&](POINT at) {
    const LONG width = std::min(at.x + size.cx, other.right) - std::max(at.x, other.left);
    const LONG height = std::min(at.y + size.cy, other.bottom) - std::max(at.y, other.top);
    return width > 0 && height > 0 ? static_cast<long long>(width) * height : 0LL;
  };
  // The first that covers nothing wins; the strict comparison keeps the earlier of a tie.
  POINT best = candidates[0];
  for (const POINT& at : candidates) {
    if (covered(at) < covered(best)) best = at;
  }
  return best;
}

}  // namespace tolva::win32
