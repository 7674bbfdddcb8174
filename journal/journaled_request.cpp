/*
 * Turns a JournaledRequest into two things: the text the undo journal records for it, and the
 * planner that works out its byte changes. OperationText writes each option that is set in one
 * fixed order, so the same request gives the same text whichever front end built it. The planner
 * runs the kind's stream planner first, then InFile. InFile moves the changes to file positions
 * and adds any timestamp changes.
 */
#include "journal/journaled_request.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "analysis/time_code_counting.h"
#include "journal/pulldown_plan.h"
#include "journal/timestamp_plan.h"

namespace tolva {

namespace {

// By frame_rate_code - 1.
constexpr std::array<const char*, 7> kRateWords = {"23.976", "24", "25",   "29.97",
                                                   "30",     "50", "59.94"};

}  // namespace

// Codes 1 to 7 index kRateWords at code - 1, so 4 gives "29.97". Any other code comes back as its
// decimal, so 9 gives "9".
std::string RateWord(int code) {
  if (code < 1 || code > static_cast<int>(kRateWords.size())) return std::to_string(code);
  return kRateWords[static_cast<size_t>(code - 1)];
}

std::string StreamText(uint16_t stream) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "0x";
  bool leading = true;
  // Walks the four nibbles from the top one down and skips zeros only while leading and above
  // shift 4. For 0x00e0, shifts 12 and 8 are skipped, giving "0xe0"; 0x0005 gives "0x05". The
  // result always has two to four lowercase digits, which is what StreamOfOperation parses back.
  for (int shift = 12; shift >= 0; shift -= 4) {
    const int digit = (stream >> shift) & 0xF;
    // At least two digits: 0xe0, 0x1011.
    if (leading && digit == 0 && shift > 4) continue;
    leading = false;
    text += kDigits[digit];
  }
  return text;
}

namespace {

// Only the fields that are set add an option. display_height is dereferenced whenever
// display_width is set, so the two must come together.
std::string SetText(const HeaderFieldOptions& fields) {
  std::string text = "set";
  if (fields.aspect) text += " --aspect " + DisplayRatioText(*fields.aspect);
  if (fields.display_width) {
    text += " --display-size " + std::to_string(*fields.display_width) + "x" +
            std::to_string(*fields.display_height);
  }
  if (fields.variable_bit_rate) text += " --bit-rate variable";
  if (fields.bit_rate) text += " --bit-rate " + std::to_string(*fields.bit_rate);
  if (fields.vbv_kib) text += " --vbv-buffer-size " + std::to_string(*fields.vbv_kib);
  if (fields.colour) {
    text += " --colour " + std::to_string(fields.colour->colour_primaries) + "," +
            std::to_string(fields.colour->transfer_characteristics) + "," +
            std::to_string(fields.colour->matrix_coefficients);
  }
  return text;
}

}  // namespace

// " --stream" always comes last, so StreamOfOperation finds the hex digits running to the end of
// the text.
std::string OperationText(const JournaledRequest& request) {
  if (request.kind == JournaledKind::kSetFields) {
    std::string text = SetText(request.fields);
    if (request.stream) text += " --stream " + StreamText(*request.stream);
    return text;
  }
  // Covers both apply and remove.
  const bool pulldown = request.kind != JournaledKind::kTimeCodes;
  std::string text = pulldown ? "pulldown" : "timecodes";
  if (pulldown) {
    const bool remove = request.kind == JournaledKind::kRemovePulldown;
    if (remove) text += " --remove";
    if (request.to_code) text += " --to " + RateWord(*request.to_code);
    if (request.from_code) text += " --from " + RateWord(*request.from_code);
    // Only apply writes the field order; remove never reads top_field_first.
    if (!remove && !request.top_field_first) text += " --bottom-field-first";
  }
  if (request.time_codes.drop_frame == DropFrame::kOn) text += " --drop-frame on";
  if (request.time_codes.drop_frame == DropFrame::kOff) text += " --drop-frame off";
  if (request.time_codes.start) {
    // The journal spells the start as the command line takes it, with a colon throughout.
    text += " --start " + TimeCodeText(*request.time_codes.start).replace(8, 1, ":");
  }
  if (request.stream) text += " --stream " + StreamText(*request.stream);
  return text;
}

namespace {

// The plan, worked out in stream positions, at its file positions; where the stream lies in a
// container and its pictures' fields or rate change, with the video's timestamps moved to match.
OperationPlan InFile(OperationPlan plan, const StreamLayout& layout) {
  // Outside a container, stream positions already are file positions.
  if (!layout.container) return plan;
  // Timestamps are planned from the stream-position changes before they are moved out, since the
  // move leaves plan.changes empty.
  std::vector<ByteChange> timestamps = PlanTimestamps(layout, plan.changes);
  plan.changes = layout.InFile(std::move(plan.changes));
  plan.changes.insert(plan.changes.end(), timestamps.begin(), timestamps.end());
  // The timestamp changes are appended after the moved ones, so sorting restores the increasing
  // order the journal needs.
  std::sort(plan.changes.begin(), plan.changes.end(),
            [](const ByteChange& a, const ByteChange& b) { return a.position < b.position; });
  return plan;
}

// Each lambda captures its options by value, so the planner can outlive the request.
OperationPlanner StreamPlannerOf(const JournaledRequest& request) {
  const TimeCodeOptions time_codes = request.time_codes;
  switch (request.kind) {
    case JournaledKind::kTimeCodes:
      return [time_codes](const StreamReport& report, const StreamLayout& layout) {
        return PlanTimeCodeRewrite(report, layout, time_codes);
      };
    case JournaledKind::kRemovePulldown:
      return [time_codes, to = request.to_code](const StreamReport& report,
                                                const StreamLayout& layout) {
        return PlanPulldownRemoval(report, layout, to, time_codes);
      };
    case JournaledKind::kSetFields:
      return [fields = request.fields](const StreamReport& report, const StreamLayout& layout) {
        return PlanHeaderFields(report, layout, fields);
      };
    case JournaledKind::kApplyPulldown:
      break;
  }
  // An apply request without a rate is refused here, when the planner is built, before any file is
  // read.
  if (!request.to_code)
    throw std::invalid_argument("pulldown without a rate to declare");  // a caller's fault
  const PulldownOptions options{*request.to_code, request.from_code, request.top_field_first,
                                time_codes};
  return [options](const StreamReport& report, const StreamLayout& layout) {
    return PlanPulldown(report, layout, options);
  };
}

}  // namespace

// The composed planner receives the same report and layout as both steps.
OperationPlanner PlannerOf(const JournaledRequest& request) {
  return [in_stream = StreamPlannerOf(request)](const StreamReport& report,
                                                const StreamLayout& layout) {
    return InFile(in_stream(report, layout), layout);
  };
}

}  // namespace tolva
