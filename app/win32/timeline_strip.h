// The selected file's timeline as a strip the program paints itself: the rectangles and lines
// that LayOutTimeline gives for its width, drawn off screen and copied in one go. What lies under
// the pointer (or under the keyboard's mark, moved with the arrow keys while the strip has the
// focus) is told to the window through a callback; the legend when the pointer has left.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "app/stream_timeline.h"

namespace tolva::win32 {

class TimelineStrip {
 public:
  // Creates the strip as a tab stop of `parent`; `name` is its window text, which screen
  // readers announce. `tell` receives the caption under the pointer or the legend.
  void Create(HWND parent, const std::string& name, std::function<void(const std::string&)> tell);
  HWND Handle() const { return hwnd_; }

  // Null: an empty strip.
  void Show(const app::StreamTimeline* timeline);
  bool HasTimeline() const { return timeline_.has_value(); }

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  int Width() const;
  void Paint(HDC dc, const RECT& client) const;
  // Tells what lies under pixel `x`, or the legend for no pixel.
  void TellAt(std::optional<int> x);
  void MoveMark(int to);

  HWND hwnd_ = nullptr;
  std::optional<app::StreamTimeline> timeline_;
  std::function<void(const std::string&)> tell_;
  bool tracking_ = false;
  std::optional<int> mark_;  // the keyboard's position, shown while the strip has the focus
};

}  // namespace tolva::win32
