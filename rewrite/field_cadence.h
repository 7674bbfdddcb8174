// How many fields each picture lasts: planned for pulldown, and told from the flags a stream
// carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rewrite/rate_fraction.h"

namespace tolva {

// The fields each of `pictures` pictures made at `from` lasts when shown at `to` (1 <= to/from
// <= 1.5), in display order: 2 or 3 each, the 3s spread as evenly as the ratio allows and the
// first picture a 3 wherever the ratio asks for any, so that 23.976 -> 29.97 gives 3:2:3:2 and
// 24 -> 25 one 3 in twelve. Picture n ends at field ceil(2 (n + 1) to / from).
std::vector<uint8_t> PlanFieldCounts(uint64_t pictures, RateFraction from, RateFraction to);

// Whether `to`/`from` lies between 1 and 1.5, the ratios a cadence of 2 and 3 fields can make.
bool IsPulldownRatio(RateFraction from, RateFraction to);

// "none" when every picture lasts 2 fields, "3:2" when 3s and 2s alternate (either first; the
// last picture may break the pattern), "irregular" otherwise.
std::string CadenceName(const std::vector<uint8_t>& fields_in_display_order);

}  // namespace tolva
