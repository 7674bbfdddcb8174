// The system colours the windows are drawn in.
#pragma once

#include <windows.h>

namespace tolva::win32 {

// The background of the current file's label and of the About window's link: the colour of
// title-bar text. Where that colour is as dark as window text (Windows 10 and later draw title
// bars with black text) the text on it could not be read, and the window colour stands in.
COLORREF CaptionTextBackground();

// A solid brush of CaptionTextBackground, for a static control's background.
class CaptionTextBrush {
 public:
  CaptionTextBrush() { Renew(); }
  ~CaptionTextBrush();
  CaptionTextBrush(const CaptionTextBrush&) = delete;
  CaptionTextBrush& operator=(const CaptionTextBrush&) = delete;

  // Made again from the system colours, after they have changed.
  void Renew();
  // Window text on this background set into `dc`; the brush for WM_CTLCOLORSTATIC.
  LRESULT Colour(HDC dc, COLORREF text) const;

 private:
  COLORREF colour_ = 0;
  HBRUSH brush_ = nullptr;
};

}  // namespace tolva::win32
