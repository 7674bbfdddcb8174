/*
 * Maps the seven frame_rate_code values to exact fractions and derives from them the floating
 * rate, the nominal time-code rate and a nearest-code lookup used to name measured rates.
 */
#include "analysis/rate_fraction.h"

#include <cmath>
#include <cstdio>

#include "analysis/frame_rate_table.h"

namespace tolva {

std::optional<RateFraction> RateFractionOf(int code) {
  switch (code) {
    case 1:
      return RateFraction{24000, 1001};
    case 2:
      return RateFraction{24, 1};
    case 3:
      return RateFraction{25, 1};
    case 4:
      return RateFraction{30000, 1001};
    case 5:
      return RateFraction{30, 1};
    case 6:
      return RateFraction{50, 1};
    case 7:
      return RateFraction{60000, 1001};
    default:
      return std::nullopt;
  }
}

double FramesPerSecond(int code) {
  const std::optional<RateFraction> rate = RateFractionOf(code);
  return rate ? static_cast<double>(rate->numerator) / static_cast<double>(rate->denominator) : 0;
}

// Rounds up, so 30000/1001 counts 30 and 24000/1001 counts 24; an unknown code gives 0.
int NominalFramesPerSecond(int code) {
  return static_cast<int>(std::lround(std::ceil(FramesPerSecond(code))));
}

bool AllowsDropFrame(int code) { return code == 4 || code == 7; }

std::optional<int> RateCodeNear(double frames_per_second, double tolerance) {
  // The nearest of the seven, not the first within reach: 24 and 24000/1001 lie exactly 0.1 %
  // apart, so a rate near either is within the tolerance of both.
  std::optional<int> nearest;
  double nearest_distance = 0;
  for (int code = kFirstRateCode; code <= kLastRateCode; ++code) {
    const double rate = FramesPerSecond(code);
    // The distance is relative to the table rate, so the tolerance is a fraction: 0.001 lets 25.02
    // match 25 (0.0008) but not 25.03 (0.0012).
    const double distance = std::abs(frames_per_second - rate) / rate;
    // The strict comparison keeps the lower code on an exact tie.
    if (distance <= tolerance && (!nearest || distance < nearest_distance)) {
      nearest = code;
      nearest_distance = distance;
    }
  }
  return nearest;
}

std::string RateNameNear(double frames_per_second) {
  if (const std::optional<int> code = RateCodeNear(frames_per_second)) return RateName(*code);
  char text[32];
  std::snprintf(text, sizeof text, "%.3ffps", frames_per_second);
  return text;
}

}  // namespace tolva
