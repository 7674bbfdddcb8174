// A journaled operation as a user asks for it, from the command line or the pulldown window:
// what the journal records of it, and the planner that works out its changes. Both front ends
// build one, so that the journal names an operation alike whichever started it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "journal/header_field_plan.h"
#include "journal/journaled_operation.h"
#include "journal/time_code_plan.h"

namespace tolva {

enum class JournaledKind { kApplyPulldown, kRemovePulldown, kTimeCodes, kSetFields };

struct JournaledRequest {
  JournaledKind kind = JournaledKind::kApplyPulldown;
  std::optional<int> to_code;    // apply: the rate declared after; remove: instead of the implied
  std::optional<int> from_code;  // apply: the pictures' own rate, by default the declared one
  bool top_field_first = true;   // apply: the first picture's first field
  TimeCodeOptions time_codes;
  HeaderFieldOptions fields;       // set: the fields to give every sequence
  std::optional<uint16_t> stream;  // a container's video stream other than the first
};

// The operation as the undo journal records it, options in one order: "pulldown --to 29.97",
// "set --aspect 16:9 --bit-rate 9800000".
std::string OperationText(const JournaledRequest& request);

// A stream_id or PID as the journal and info spell it: "0xe0", "0x1011".
std::string StreamText(uint16_t stream);

// The planner of the request; applying pulldown needs a `to_code`.
OperationPlanner PlannerOf(const JournaledRequest& request);

// The spelling of a rate code that the journal records: the decimal name without "fps".
std::string RateWord(int code);

}  // namespace tolva
