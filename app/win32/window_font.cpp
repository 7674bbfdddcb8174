/*
 * Creates the windows' font. In English it is the system's message font for the DPI, scaled by the
 * asked height. Otherwise, or when that font can't be read, it is the designed Japanese face
 * scaled to the DPI. TextExtent measures a string in such a font through the window's DC.
 */
#include "app/win32/window_font.h"

#include <cwchar>
#include <optional>

#include "app/win32/scaling.h"
#include "text/language.h"

namespace tolva::win32 {

namespace {

HFONT CreateDesignedFont(int height, int dpi) {
  // A negative height asks for the character height rather than the cell height, in pixels after
  // scaling to dpi.
  return ::CreateFontW(-Scale(height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
}

// The system's message font at `dpi`, a larger height (the About window's title) in proportion.
std::optional<LOGFONTW> SystemUiFont(int height, int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                                    static_cast<UINT>(dpi))) {
    return std::nullopt;
  }
  LOGFONTW font = metrics.lfMessageFont;
  // At kWindowFontHeight (12) the message font keeps its own size; a height of 24 doubles it, for
  // example -12 to -24.
  font.lfHeight = ::MulDiv(font.lfHeight, height, kWindowFontHeight);
  return font;
}

}  // namespace

HFONT CreateWindowFont(int height, int dpi) {
  if (CurrentLanguage() == Language::kEnglish) {
    if (const std::optional<LOGFONTW> font = SystemUiFont(height, dpi)) {
      return ::CreateFontIndirectW(&*font);
    }
  }
  return CreateDesignedFont(height, dpi);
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
