// The results of tolva-cli as text for people and as JSON Lines for programs.
#pragma once

#include <string>

#include "rewrite/stream_report.h"

namespace tolva::cli {

// info's report: aligned "name: value" lines, warnings last.
std::string ReportText(const std::string& file, const StreamReport& report);
// info's report as one JSON object on one line: "file", "size" and the report's keys.
std::string ReportJson(const std::string& file, const StreamReport& report);
// check's result as one JSON object on one line: {"file": ..., "rate": ...}.
std::string CheckJson(const std::string& file, const std::string& rate);

}  // namespace tolva::cli
