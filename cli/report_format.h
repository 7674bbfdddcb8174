// The results of tolva-cli as text for people and as JSON Lines for programs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/stream_report.h"
#include "operation/batch_outcome.h"

namespace tolva::cli {

// What Tolva keeps beside a video: the restore file of `convert`, and the operations the undo
// journal holds, newest first.
struct FileHistory {
  std::optional<std::string> restore_file;
  std::vector<std::string> undo_journal;
  bool undo_journal_damaged = false;  // then JSON gives null, and the text says so
};

// info's report: aligned "name: value" lines, warnings last.
std::string ReportText(const std::string& file, const StreamReport& report,
                       const FileHistory& history);
// info's report as one JSON object on one line: "file", "size" and the report's keys.
std::string ReportJson(const std::string& file, const StreamReport& report,
                       const FileHistory& history);
// check's result as one JSON object on one line: {"file": ..., "rate": ...}.
std::string CheckJson(const std::string& file, const std::string& rate);
// What became of one file, for every command but check and info, as one JSON object on one
// line: {"file": ..., "outcome": "done"|"unchanged"|"refused"|"failed", "message": ...}.
std::string OutcomeJson(const FileOutcome& outcome);

}  // namespace tolva::cli
