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

// One summary of a batch, in the user's language: first a line of counts, then one line per
// refused or failed file, in the batch's order, with its file name (its path where another file
// of the batch has the same name) and its reason.
std::vector<std::string> BatchSummaryLines(const std::vector<FileOutcome>& outcomes);

}  // namespace tolva
