// How many fields, or frames, each picture lasts: planned for pulldown, and told from the flags
// a stream carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/rate_fraction.h"

namespace tolva {

// The fields each of `pictures` pictures made at `from` lasts when shown at `to` (1 <= to/from
// <= 1.5), in display order: 2 or 3 each, the 3s spread as evenly as the ratio allows and the
// first picture a 3 wherever the ratio asks for any, so that 23.976 -> 29.97 gives 3:2:3:2 and
// 24 -> 25 one 3 in twelve. Picture n ends at field ceil(2 (n + 1) to / from).
std::vector<uint8_t> PlanFieldCounts(uint64_t pictures, RateFraction from, RateFraction to);

// The same in whole frames, for a progressive sequence that repeats frames (1 <= to/from <= 3):
// 1, 2 or 3 each, so that 23.976 -> 59.94 gives 3:2:3:2 frames. Picture n ends at frame
// ceil((n + 1) to / from).
std::vector<uint8_t> PlanFrameCounts(uint64_t pictures, RateFraction from, RateFraction to);

// Whether `to`/`from` lies between 1 and 1.5, the ratios a cadence of 2 and 3 fields can make.
bool IsPulldownRatio(RateFraction from, RateFraction to);
// Whether `to`/`from` lies between 1 and 3, the ratios a cadence of 1 to 3 frames can make.
bool IsFrameRepeatRatio(RateFraction from, RateFraction to);

// The cadence of repeat counts in display order (fields, or frames in a progressive sequence;
// `base` is what a picture without a repeat lasts, 2 fields or 1 frame): "none" when every
// picture lasts `base`; "3:2" when 3s and 2s alternate (either first); "even" when pictures
// last two neighbouring lengths, the longer at steady intervals (24 -> 25, one 3 in twelve;
// 23.976 -> 50, a third frame now and then), or all one length longer than `base` (25 -> 50);
// "irregular" otherwise. The last picture is left out: a film may end on either.
std::string CadenceName(const std::vector<uint8_t>& counts_in_display_order, uint8_t base = 2);

// The cadence's name in the user's language, "3:2", "なし"; `frames` says that it counts
// repeated frames.
std::string CadenceText(const std::string& name, bool frames);

}  // namespace tolva
