// Where everything lies in the desktop windows, in pixels at 96 DPI, the same in every front end.
#pragma once

#include <algorithm>

namespace tolva::app {

struct DesignRect {
  int left;
  int top;
  int width;
  int height;
};

struct DesignPoint {
  int x;
  int y;
};

// The main window: its client area below the menu bar, and each control within it.
inline constexpr int kMainClientWidth = 434;
inline constexpr int kMainClientHeight = 207;
inline constexpr DesignRect kLabel1Rect{16, 16, 329, 17};
inline constexpr DesignRect kButton1Rect{352, 16, 75, 25};
inline constexpr DesignRect kButton2Rect{264, 56, 75, 25};
inline constexpr DesignRect kGroupBox1Rect{24, 48, 145, 137};
inline constexpr DesignRect kCheckBox1Rect{184, 120, 161, 17};
inline constexpr DesignRect kButton3Rect{352, 56, 75, 25};
inline constexpr DesignRect kGauge1Rect{184, 96, 241, 17};
inline constexpr DesignRect kStatusBar1Rect{0, 188, 434, 19};
inline constexpr int kStatusPanelWidth = 200;

// The radio buttons of codes 1 to 7, within the group box: 8 in, the first 16 down, 16 apart.
inline constexpr int kRateLeft = 8;
inline constexpr int kRateTop = 16;
inline constexpr int kRateStep = 16;
inline constexpr int kRateHeight = 17;
inline constexpr int kRateWidths[] = {121, 41, 33, 113, 41, 41, 113};

// A radio button's width: the designed one, or what a wider font needs for the whole caption,
// up to the room the group box leaves.
constexpr int RateButtonWidth(int needed, int designed, int room) {
  return std::clamp(needed, designed, std::max(designed, room));
}

// The About window: its client area, and the top-left corner of each label.
inline constexpr int kAboutClientWidth = 351;
inline constexpr int kAboutClientHeight = 100;
inline constexpr DesignPoint kAboutLabel1At{32, 8};
inline constexpr DesignPoint kAboutLabel2At{216, 40};
inline constexpr DesignPoint kAboutLabel3At{168, 64};

}  // namespace tolva::app
