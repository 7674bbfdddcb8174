#include "rewrite/field_cadence.h"

#include <algorithm>

namespace tolva {

namespace {

// ceil(2 n to / from) with to = a/b and from = c/d: ceil(2 n a d / (b c)).
uint64_t FieldsBefore(uint64_t n, RateFraction from, RateFraction to) {
  const uint64_t numerator = 2 * n * to.numerator * from.denominator;
  const uint64_t denominator = to.denominator * from.numerator;
  return (numerator + denominator - 1) / denominator;
}

}  // namespace

bool IsPulldownRatio(RateFraction from, RateFraction to) {
  // 1 <= (a/b) / (c/d) <= 3/2, in integers.
  const uint64_t to_scaled = to.numerator * from.denominator;
  const uint64_t from_scaled = from.numerator * to.denominator;
  return to_scaled >= from_scaled && 2 * to_scaled <= 3 * from_scaled;
}

std::vector<uint8_t> PlanFieldCounts(uint64_t pictures, RateFraction from, RateFraction to) {
  std::vector<uint8_t> fields;
  fields.reserve(pictures);
  uint64_t before = 0;
  for (uint64_t n = 0; n < pictures; ++n) {
    const uint64_t after = FieldsBefore(n + 1, from, to);
    fields.push_back(static_cast<uint8_t>(after - before));
    before = after;
  }
  return fields;
}

std::string CadenceName(const std::vector<uint8_t>& fields) {
  if (std::all_of(fields.begin(), fields.end(), [](uint8_t f) { return f == 2; })) return "none";
  if (fields.size() < 2) return "irregular";
  for (const uint8_t f : fields) {
    if (f != 2 && f != 3) return "irregular";
  }
  // The last picture is left out: a film may end on either.
  for (size_t i = 0; i + 2 < fields.size(); ++i) {
    if (fields[i] == fields[i + 1]) return "irregular";
  }
  return "3:2";
}

}  // namespace tolva
