#include "app/win32/window_font.h"

#include <cwchar>

#include "app/win32/scaling.h"

namespace tolva::win32 {

HFONT CreateWindowFont(int height, int dpi) {
  return ::CreateFontW(-Scale(height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
}

SIZE TextExtent(HWND window, HFONT font, const wchar_t* text) {
  SIZE size{};
  const HDC dc = ::GetDC(window);
  const HGDIOBJ old = ::SelectObject(dc, font);
  ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return size;
}

}  // namespace tolva::win32
