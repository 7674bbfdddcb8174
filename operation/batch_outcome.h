// What became of each file of a batch (an operation run on many files one after another), and
// the one summary both front ends show at its end instead of a message per file.
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace tolva {

enum class FileOutcomeKind { kDone, kUnchanged, kRefused, kFailed };

struct FileOutcome {
  std::string path;
  FileOutcomeKind kind = FileOutcomeKind::kDone;
  std::string text;  // what became of it: the done status, or the reason refused or failed
};

// Refused: a foreseen refusal (platform::Error and its kinds other than the two below, a
// damaged journal included); failed: IoError, FileOpenError, std::bad_alloc, anything else.
FileOutcomeKind KindOfError(const std::exception& error);

// The batch's summary in the user's language: a line of counts, then one line per file refused
// or failed, its name and its reason.
std::vector<std::string> BatchSummaryLines(const std::vector<FileOutcome>& outcomes);

}  // namespace tolva
