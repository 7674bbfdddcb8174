// What the edit window shows of the current file's pulldown and time codes before anything runs,
// and which of its operations the file can take, with the reason where it cannot: worked out with
// no toolkit, from one analysis of the file, by planning each operation without writing anything.
#pragma once

#include <string>
#include <vector>

#include "analysis/stream_layout.h"
#include "analysis/stream_report.h"

namespace tolva::app {

struct OperationChoice {
  bool available = false;
  std::string reason;  // why not, in the user's language; empty when available
};

struct PulldownSummary {
  std::vector<std::string> lines;  // declared rate, rate played at, cadence, time codes, warnings
  OperationChoice apply;           // pulldown from the declared rate to one of the seven
  OperationChoice remove;          // pulldown removed
  OperationChoice time_codes;      // time codes counted again
  OperationChoice set_fields;      // header fields: any file with a sequence header
};

// `journal` holds the undoable operations, newest first.
PulldownSummary SummarisePulldown(const StreamReport& report, const StreamLayout& layout,
                                  const std::vector<std::string>& journal);

}  // namespace tolva::app
