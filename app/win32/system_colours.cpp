/*
 * Chooses the background of labels from the title-bar text colour, falling back to the window
 * colour when that is too close in brightness to window text, and keeps one GDI brush of the
 * chosen colour alive for WM_CTLCOLORSTATIC.
 */
#include "app/win32/system_colours.h"

#include <cstdlib>

namespace tolva::win32 {

namespace {

// Below this difference of brightness (0..255) text cannot be told from its background.
constexpr int kLeastReadableContrast = 96;

int Brightness(COLORREF colour) {
  // Weighted brightness 0..255: white gives 255, black 0, pure red 299 * 255 / 1000 = 76.
  return (299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour)) / 1000;
}

}  // namespace

COLORREF CaptionTextBackground() {
  const COLORREF caption_text = ::GetSysColor(COLOR_CAPTIONTEXT);
  const COLORREF window_text = ::GetSysColor(COLOR_WINDOWTEXT);
  if (std::abs(Brightness(caption_text) - Brightness(window_text)) < kLeastReadableContrast) {
    return ::GetSysColor(COLOR_WINDOW);
  }
  return caption_text;
}

CaptionTextBrush::~CaptionTextBrush() {
  if (brush_ != nullptr) ::DeleteObject(brush_);
}

void CaptionTextBrush::Renew() {
  // The old brush is deleted before the new one is made, so colour_ and brush_ always match.
  if (brush_ != nullptr) ::DeleteObject(brush_);
  colour_ = CaptionTextBackground();
  brush_ = ::CreateSolidBrush(colour_);
}

LRESULT CaptionTextBrush::Colour(HDC dc, COLORREF text) const {
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, colour_);
  // The brush stays owned by this object.
  return reinterpret_cast<LRESULT>(brush_);
}

}  // namespace tolva::win32
