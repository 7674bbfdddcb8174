// The picture and extension parsers and the pulldown and time-code planners, on any bytes: they
// must never crash or read outside them; every change they plan must lie inside the bytes and
// start from the byte that is there; a pulldown they plan must show, once written, the cadence
// they planned, from the first picture a decoder shows; and the cadence planner must give 2 or
// 3 fields a picture that add up to the film's length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <span>
#include <vector>

#include "analysis/field_cadence.h"
#include "analysis/stream_report.h"
#include "journal/pulldown_plan.h"
#include "platform/errors.h"
#include "platform/random_access_source.h"

namespace {

struct Analysed {
  tolva::StreamReport report;
  tolva::StreamLayout layout;
};

Analysed Analyse(std::span<const uint8_t> bytes) {
  const tolva::platform::MemorySource source(bytes);
  tolva::StreamAnalyser analyser;
  tolva::mpeg::ReadPasses(source, {&analyser}, nullptr, 4096);
  return {analyser.Finish(bytes.size()), analyser.layout()};
}

// Checks the plan against the bytes and writes it into them.
void Apply(std::vector<uint8_t>& bytes, const tolva::OperationPlan& plan) {
  for (const tolva::ByteChange& change : plan.changes) {
    if (change.position >= bytes.size() || bytes[change.position] != change.old_value) std::abort();
    bytes[change.position] = change.new_value;
  }
}

void CheckCadence(int from_code, int to_code, uint64_t pictures) {
  const auto from = *tolva::RateFractionOf(from_code);
  const auto to = *tolva::RateFractionOf(to_code);
  if (!tolva::IsPulldownRatio(from, to)) return;
  const std::vector<uint8_t> fields = tolva::PlanFieldCounts(pictures, from, to);
  uint64_t total = 0;
  for (const uint8_t f : fields) {
    if (f != 2 && f != 3) std::abort();
    total += f;
  }
  // The shown fields last as long as the pictures, within one field: |total/(2 to) - n/from|.
  const double after = static_cast<double>(total) * to.denominator / (2.0 * to.numerator);
  const double before = static_cast<double>(pictures) * from.denominator / from.numerator;
  if (std::abs(after - before) >
      static_cast<double>(to.denominator) / (2.0 * to.numerator) + 1e-9) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 3) return 0;
  // The first bytes choose the rates and the field order; the rest is the stream.
  const int to_code = 1 + input[0] % 7;
  const int from_code = 1 + input[1] % 7;
  const bool top_first = (input[2] & 1) != 0;
  CheckCadence(from_code, to_code, input[2] * 7u + size % 1000);

  std::vector<uint8_t> bytes(input + 3, input + size);
  const Analysed analysed = Analyse(bytes);
  tolva::PulldownOptions options;
  options.to_code = to_code;
  if (input[2] & 2) options.from_code = from_code;
  options.top_field_first = top_first;
  try {
    std::vector<uint8_t> changed = bytes;
    Apply(changed, tolva::PlanPulldown(analysed.report, analysed.layout, options));
    // Written, the flags show in display order, from the first picture a decoder shows, the
    // cadence planned for the pictures' rate: in fields, or in frames where whole frames are
    // repeated. The pictures before it repeat nothing. (A plan with nothing to change leaves
    // the stream as it was, which repeats nothing either.)
    const Analysed after = Analyse(changed);
    const std::vector<uint8_t> fields = after.layout.FieldsShown();
    const std::vector<size_t> order = after.layout.DisplayOrder();
    const size_t leading = after.layout.LeadingUndecodable(order);
    const bool frames = tolva::RepeatsFrames(to_code);
    std::vector<uint8_t> shown;
    for (size_t d = 0; d < order.size(); ++d) {
      const uint8_t count = frames ? fields[order[d]] / 2 : fields[order[d]];
      if (d < leading) {
        if (count != (frames ? 1 : 2)) std::abort();
      } else {
        shown.push_back(count);
      }
    }
    const int pictures_rate = options.from_code.value_or(analysed.report.first_header->rate_code);
    const auto from = *tolva::RateFractionOf(pictures_rate);
    const auto to = *tolva::RateFractionOf(to_code);
    const std::vector<uint8_t> planned = frames ? tolva::PlanFrameCounts(shown.size(), from, to)
                                                : tolva::PlanFieldCounts(shown.size(), from, to);
    const uint8_t base = frames ? 1 : 2;
    const bool repeats =
        std::any_of(planned.begin(), planned.end(), [&](uint8_t c) { return c != base; });
    if (repeats && shown != planned) std::abort();
  } catch (const tolva::platform::Error&) {
  }
  try {
    std::vector<uint8_t> changed = bytes;
    Apply(changed, tolva::PlanPulldownRemoval(analysed.report, analysed.layout, std::nullopt, {}));
    for (const tolva::LayoutPicture& picture : Analyse(changed).layout.pictures) {
      if (picture.coding && picture.coding->repeat_first_field) std::abort();
    }
  } catch (const tolva::platform::Error&) {
  }
  try {
    std::vector<uint8_t> changed = bytes;
    Apply(changed, tolva::PlanTimeCodeRewrite(analysed.report, analysed.layout, {}));
  } catch (const tolva::platform::Error&) {
  }
  return 0;
}
