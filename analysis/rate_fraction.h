// The exact rate of each frame_rate_code, as a fraction of frames per second, and what follows
// from it for time codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolva {

struct RateFraction {
  uint64_t numerator = 0;
  uint64_t denominator = 1;
};

// Codes 1..7: 24000/1001, 24, 25, 30000/1001, 30, 50, 60000/1001. Nothing for other codes.
std::optional<RateFraction> RateFractionOf(int code);

// The frames a time code counts in a second at that rate: 24, 25, 30, 50 or 60.
int NominalFramesPerSecond(int code);

// Whether a time code may drop frame numbers at that rate: 29.97 and 59.94 only.
bool AllowsDropFrame(int code);

// The code of the seven whose rate lies nearest `frames_per_second`, if within `tolerance`
// (relative) of it.
std::optional<int> RateCodeNear(double frames_per_second, double tolerance = 0.001);

double FramesPerSecond(int code);

// The name of the seven rate `frames_per_second` is (within 0.1 %), "23.976fps"; else the number,
// "14.985fps".
std::string RateNameNear(double frames_per_second);

}  // namespace tolva
