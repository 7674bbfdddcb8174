// Gauge1: a horizontal bar of 0..100 with its value as "N%" centred on it, black on white, the
// part of the text over the bar in white. Drawn by the program itself.
#pragma once

#include <windows.h>

#include <string>

namespace tolva::win32 {

class TGauge {
 public:
  // Creates the control as a child of `parent`, at 0 %.
  void Create(HWND parent);
  HWND Handle() const { return hwnd_; }

  // Clamps to 0..100; when the shown percentage changes, repaints at once, without waiting
  // for the event loop (during a scan no event is handled until the next pass).
  void SetProgress(int percent);
  int Progress() const { return progress_; }
  std::wstring Text() const;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void Paint(HDC dc) const;

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;  // the parent's, set through WM_SETFONT
  int progress_ = 0;
};

}  // namespace tolva::win32
