#include "analysis/field_cadence.h"

#include <algorithm>
#include <optional>

#include "text/translation.h"

namespace tolva {

namespace {

// ceil(units n to / from) with to = a/b and from = c/d: ceil(units n a d / (b c)).
uint64_t UnitsBefore(uint64_t n, uint64_t units, RateFraction from, RateFraction to) {
  const uint64_t numerator = units * n * to.numerator * from.denominator;
  const uint64_t denominator = to.denominator * from.numerator;
  return (numerator + denominator - 1) / denominator;
}

std::vector<uint8_t> PlanCounts(uint64_t pictures, uint64_t units, RateFraction from,
                                RateFraction to) {
  std::vector<uint8_t> counts;
  counts.reserve(pictures);
  uint64_t before = 0;
  for (uint64_t n = 0; n < pictures; ++n) {
    const uint64_t after = UnitsBefore(n + 1, units, from, to);
    counts.push_back(static_cast<uint8_t>(after - before));
    before = after;
  }
  return counts;
}

// 1 <= (a/b) / (c/d) <= most_numerator / most_denominator, in integers.
bool RatioWithin(RateFraction from, RateFraction to, uint64_t most_numerator,
                 uint64_t most_denominator) {
  const uint64_t to_scaled = to.numerator * from.denominator;
  const uint64_t from_scaled = from.numerator * to.denominator;
  return to_scaled >= from_scaled && most_denominator * to_scaled <= most_numerator * from_scaled;
}

// Whether the longer pictures (one more than the shorter) come at intervals of two
// neighbouring lengths only, from the start to the end: the mark of a cadence planned from a
// steady ratio. A run without them longer than the intervals (a film joined to video) is none.
bool SpreadEvenly(const std::vector<uint8_t>& counts, uint8_t longer) {
  std::vector<size_t> gaps;
  std::optional<size_t> first;
  std::optional<size_t> previous;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] != longer) continue;
    if (previous) gaps.push_back(i - *previous);
    if (!first) first = i;
    previous = i;
  }
  if (gaps.empty()) return false;
  const auto [shortest, longest] = std::minmax_element(gaps.begin(), gaps.end());
  return *longest - *shortest <= 1 && *first < *longest && counts.size() - *previous <= *longest;
}

}  // namespace

bool IsPulldownRatio(RateFraction from, RateFraction to) { return RatioWithin(from, to, 3, 2); }

bool IsFrameRepeatRatio(RateFraction from, RateFraction to) { return RatioWithin(from, to, 3, 1); }

std::vector<uint8_t> PlanFieldCounts(uint64_t pictures, RateFraction from, RateFraction to) {
  return PlanCounts(pictures, 2, from, to);
}

std::vector<uint8_t> PlanFrameCounts(uint64_t pictures, RateFraction from, RateFraction to) {
  return PlanCounts(pictures, 1, from, to);
}

std::string CadenceName(const std::vector<uint8_t>& counts, uint8_t base) {
  if (std::all_of(counts.begin(), counts.end(), [&](uint8_t c) { return c == base; })) {
    return "none";
  }
  if (counts.size() < 2) return "irregular";
  const std::vector<uint8_t> judged(counts.begin(), counts.end() - 1);
  const bool three_two =
      std::all_of(judged.begin(), judged.end(), [](uint8_t c) { return c == 2 || c == 3; }) &&
      std::adjacent_find(judged.begin(), judged.end()) == judged.end() &&
      std::find(counts.begin(), counts.end(), 3) != counts.end();
  if (three_two) return "3:2";
  // Two neighbouring lengths, the longer at steady intervals; or every picture repeated alike
  // (25 -> 50 doubles every frame).
  const auto [shortest, longest] = std::minmax_element(judged.begin(), judged.end());
  if (*shortest < base || *longest - *shortest > 1) return "irregular";
  if (*shortest == *longest) return *shortest > base ? "even" : "irregular";
  return SpreadEvenly(judged, *longest) ? "even" : "irregular";
}

std::string CadenceText(const std::string& name, bool frames) {
  std::string text = name == "none"        ? Tr("なし")
                     : name == "even"      ? Tr("均等")
                     : name == "irregular" ? Tr("不規則")
                                           : name;
  if (frames && name != "none") text += Tr(" (フレームの繰り返し)");
  return text;
}

}  // namespace tolva
