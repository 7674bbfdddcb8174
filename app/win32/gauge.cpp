/*
 * A progress bar window the program draws itself. SetProgress stores a clamped value and repaints
 * synchronously; HandleMessage paints, skips erasing and keeps the font the parent sends. Paint
 * splits the client area at the percentage and draws the text twice, black clipped to the white
 * part and white clipped to the bar, so the text changes colour where the bar ends.
 */
#include "app/win32/gauge.h"

#include <algorithm>

#include "app/win32/window_class.h"

namespace tolva::win32 {

namespace {
constexpr wchar_t kClassName[] = L"TolvaGauge";
constexpr COLORREF kBar = RGB(0, 0, 0);
constexpr COLORREF kBackground = RGB(255, 255, 255);

}  // namespace

void TGauge::Create(HWND parent) {
  // The last argument of CreateWindowExW hands this object to the window.
  RegisterWindowClass(kClassName, &RouteToOwner<TGauge>, 0, nullptr);
  // WS_BORDER: the single-line border.
  hwnd_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0,
                            parent, nullptr, ::GetModuleHandleW(nullptr), this);
}

void TGauge::SetProgress(int percent) {
  const int clamped = std::clamp(percent, 0, 100);
  // An unchanged percentage neither stores nor repaints, so repeated calls with one value cost
  // nothing.
  if (clamped == progress_) return;
  progress_ = clamped;
  ::InvalidateRect(hwnd_, nullptr, FALSE);
  ::UpdateWindow(hwnd_);
}

std::wstring TGauge::Text() const { return std::to_wstring(progress_) + L"%"; }

LRESULT TGauge::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(window, &paint);
      Paint(dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // Paint covers every pixel
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wparam);
      // The low word of lparam is WM_SETFONT's redraw flag.
      if (LOWORD(lparam) != 0) ::InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

void TGauge::Paint(HDC dc) const {
  RECT inside{};
  ::GetClientRect(hwnd_, &inside);
  RECT bar = inside;
  // Multiplied before dividing: a width of 200 at 37 % gives a bar 74 pixels wide; 0 % leaves it
  // empty and 100 % fills the area.
  bar.right = inside.left + (inside.right - inside.left) * progress_ / 100;
  RECT rest = inside;
  rest.left = bar.right;

  const HGDIOBJ old_font =
      ::SelectObject(dc, font_ != nullptr ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring text = Text();
  // The white part with black text, then the bar with white text, each clipped to its own part.
  ::SetBkColor(dc, kBackground);
  ::SetTextColor(dc, kBar);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rest, nullptr, 0, nullptr);
  ::SetBkMode(dc, TRANSPARENT);
  // The saved state lets RestoreDC drop the first clip, so the bar's clip starts from the whole
  // area rather than from the white part.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, rest.left, rest.top, rest.right, rest.bottom);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inside,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::RestoreDC(dc, saved);

  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, kBar);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &bar, nullptr, 0, nullptr);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kBackground);
  ::IntersectClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inside,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectClipRgn(dc, nullptr);
  ::SelectObject(dc, old_font);
}

}  // namespace tolva::win32
