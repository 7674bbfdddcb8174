// The changes that apply soft pulldown to a progressive stream, or take it away: the flags of
// each picture coding extension, progressive_sequence, the frame_rate_code of every sequence
// header, and the GOP time codes. Each planner raises Error, with the reason, for a stream it
// cannot change; nothing is changed then.
#pragma once

#include <optional>
#include <string>

#include "journal/journaled_operation.h"
#include "journal/time_code_plan.h"

namespace tolva {

struct PulldownOptions {
  int to_code = 0;               // the rate declared after
  std::optional<int> from_code;  // the pictures' own rate; by default the declared one
  bool top_field_first = true;   // the first picture's first field
  TimeCodeOptions time_codes;
};

// Whether pulldown to `to_code` repeats whole frames rather than fields: above 30 frames a
// second a sequence is progressive, and a field cadence there would make 100 or 120 fields a
// second, which no display shows.
bool RepeatsFrames(int to_code);

// Declares `to_code` and sets repeat_first_field and top_field_first so that each picture,
// made at `from`, lasts 2 or 3 fields (PlanFieldCounts), the field parity alternating across
// pictures; clears progressive_sequence. The stream must be MPEG-2 elementary video of
// progressive frame pictures that repeat no field, with to/from between 1 and 1.5.
OperationPlan PlanPulldown(const StreamReport& report, const StreamLayout& layout,
                           const PulldownOptions& options);

// Clears every repeat_first_field; top_field_first made consistent (0 for all when every
// picture is a progressive frame, which sets progressive_sequence again; else the first
// picture's for all); declares the rate the fields imply (2 x pictures / fields x declared), or
// `to_code` when given; refused when the implied rate is none of the seven and no `to_code`.
OperationPlan PlanPulldownRemoval(const StreamReport& report, const StreamLayout& layout,
                                  std::optional<int> to_code, const TimeCodeOptions& time_codes);

// The GOP time codes of the stream as it stands, at its declared rate.
OperationPlan PlanTimeCodeRewrite(const StreamReport& report, const StreamLayout& layout,
                                  const TimeCodeOptions& time_codes);

}  // namespace tolva
