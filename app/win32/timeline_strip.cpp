/*
 * A focusable child window that keeps its own copy of a timeline and an optional keyboard mark.
 * Show replaces the timeline and clears the mark; Paint draws LayOutTimeline's rectangles and
 * lines, and the mark and focus rectangle while focused. HandleMessage turns pointer moves,
 * clicks, keys and focus changes into mark moves and calls to TellAt, which passes the caption of
 * one pixel, or the legend, to the callback given to Create.
 */
#include "app/win32/timeline_strip.h"

#include <algorithm>
#include <utility>

#include "app/win32/window_class.h"
#include "platform/wide_path.h"

namespace tolva::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TolvaTimeline";
// The steps of the arrow keys: a hundredth of the strip, a tenth with Page Up and Down.
constexpr int kArrowSteps = 100;
constexpr int kPageSteps = 10;

// 0xRRGGBB into a COLORREF: 0x102030 gives RGB(0x10, 0x20, 0x30).
COLORREF ColourRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  // A brush is made and deleted for each fill.
  const HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

}  // namespace

void TimelineStrip::Create(HWND parent, const std::string& name,
                           std::function<void(const std::string&)> tell) {
  RegisterWindowClass(kClassName, &RouteToOwner<TimelineStrip>, 0, nullptr);
  tell_ = std::move(tell);
  // WS_GROUP and WS_TABSTOP let dialog navigation stop on the strip.
  hwnd_ = ::CreateWindowExW(0, kClassName, platform::Utf8ToWide(name).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP, 0, 0, 0, 0,
                            parent, nullptr, ::GetModuleHandleW(nullptr), this);
}

void TimelineStrip::Show(const app::StreamTimeline* timeline) {
  if (timeline != nullptr) {
    // Copied, so the caller's timeline need not outlive the strip.
    timeline_ = *timeline;
  } else {
    timeline_.reset();
  }
  // A new timeline starts with no mark, and the legend is shown.
  mark_.reset();
  ::InvalidateRect(hwnd_, nullptr, FALSE);
  TellAt(std::nullopt);
}

int TimelineStrip::Width() const {
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  return client.right;
}

void TimelineStrip::TellAt(std::optional<int> x) {
  if (!tell_) return;
  const int width = Width();
  // The legend stands for no pixel, no timeline, a timeline of length 0, or a strip with no width.
  if (!x || !timeline_ || timeline_->length == 0 || width <= 0) {
    tell_(app::TimelineLegend());
    return;
  }
  // Keeps x on the strip's pixels: width 300 and x 305 give 299, a negative x gives 0.
  const int at = std::clamp(*x, 0, width - 1);
  tell_(app::TimelineCaption(*timeline_, app::TimelinePositionAt(*timeline_, at, width),
                             app::TimelineFieldsPerPixel(*timeline_, width)));
}

void TimelineStrip::MoveMark(int to) {
  // The upper bound stays at least 0, so the clamp's bounds are in order even when the width is 0.
  mark_ = std::clamp(to, 0, std::max(0, Width() - 1));
  ::InvalidateRect(hwnd_, nullptr, FALSE);
  TellAt(mark_);
}

void TimelineStrip::Paint(HDC dc, const RECT& client) const {
  Fill(dc, client, ::GetSysColor(COLOR_WINDOW));
  if (timeline_) {
    const app::TimelineDrawing drawing = app::LayOutTimeline(*timeline_, client.right);
    for (const app::TimelineRect& rect : drawing.rects) {
      Fill(dc, {rect.x, 0, rect.x + rect.width, client.bottom}, ColourRef(rect.colour));
    }
    for (const app::TimelineLine& line : drawing.lines) {
      // GOP lines: the lower third only, so that the sections stay readable between them.
      const int top = line.full_height ? 0 : client.bottom - client.bottom / 3;
      Fill(dc, {line.x, top, line.x + 1, client.bottom}, ColourRef(line.colour));
    }
  }
  // The mark, one inverted column, and the focus rectangle appear only while the strip has the
  // focus.
  if (::GetFocus() == hwnd_) {
    if (mark_) {
      RECT mark{*mark_, 0, *mark_ + 1, client.bottom};
      ::InvertRect(dc, &mark);
    }
    RECT focus = client;
    ::DrawFocusRect(dc, &focus);
  }
}

LRESULT TimelineStrip::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(window, &paint);
      RECT client{};
      ::GetClientRect(window, &client);
      // Drawn off screen first: the strip does not flicker while the pointer moves.
      const HDC buffer = ::CreateCompatibleDC(dc);
      // The bitmap is made compatible with the screen DC; one made from the memory DC would be
      // monochrome.
      const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
      const HGDIOBJ old = ::SelectObject(buffer, bitmap);
      Paint(buffer, client);
      ::BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
      ::SelectObject(buffer, old);
      ::DeleteObject(bitmap);
      ::DeleteDC(buffer);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client{};
      ::GetClientRect(window, &client);
      // WM_PRINTCLIENT draws straight into the DC it is given.
      Paint(reinterpret_cast<HDC>(wparam), client);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // Paint covers every pixel
    case WM_MOUSEMOVE:
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
        // Asks once for WM_MOUSELEAVE; tracking_ is reset there so that the next move asks again.
        tracking_ = ::TrackMouseEvent(&track) != FALSE;
      }
      // The short cast keeps a negative x negative.
      TellAt(static_cast<short>(LOWORD(lparam)));
      return 0;
    case WM_MOUSELEAVE:
      tracking_ = false;
      // After the pointer leaves, a focused strip tells what lies under its mark, an unfocused one
      // the legend.
      TellAt(::GetFocus() == window ? mark_ : std::nullopt);
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(window);
      MoveMark(static_cast<short>(LOWORD(lparam)));
      return 0;
    case WM_GETDLGCODE:
      // Arrow keys reach the strip instead of moving the focus under IsDialogMessageW.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      const int width = Width();
      // A width of 250 gives steps of 2 and 25 pixels; below 100 pixels an arrow still moves 1.
      const int arrow = std::max(1, width / kArrowSteps);
      const int page = std::max(1, width / kPageSteps);
      // With no mark yet the keys move from the left edge.
      const int at = mark_.value_or(0);
      switch (wparam) {
        case VK_LEFT:
          MoveMark(at - arrow);
          return 0;
        case VK_RIGHT:
          MoveMark(at + arrow);
          return 0;
        case VK_PRIOR:
          MoveMark(at - page);
          return 0;
        case VK_NEXT:
          MoveMark(at + page);
          return 0;
        case VK_HOME:
          MoveMark(0);
          return 0;
        case VK_END:
          MoveMark(width - 1);
          return 0;
        default:
          break;
      }
      // Other keys get the default handling.
      break;
    }
    case WM_SETFOCUS:
      // Gaining the focus shows the mark, at the left edge the first time, and repaints.
      MoveMark(mark_.value_or(0));
      return 0;
    case WM_KILLFOCUS:
      ::InvalidateRect(window, nullptr, FALSE);
      TellAt(std::nullopt);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tolva::win32
