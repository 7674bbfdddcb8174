#include "operation/batch_outcome.h"

#include <map>

#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kCounts[] = N_("%d ファイル: 変更 %d、変更なし %d、拒否 %d、失敗 %d");
constexpr char kRefusedLine[] = N_("拒否 %s: %s");
constexpr char kFailedLine[] = N_("失敗 %s: %s");

// The name after the last separator (either one on Windows); a path that ends in one, such as
// a folder named "dir/" that does not open, keeps its whole path rather than an empty name.
std::string FileName(const std::string& path) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.find_last_of('/');
#endif
  if (slash == std::string::npos || slash + 1 == path.size()) return path;
  return path.substr(slash + 1);
}

// A reason written for a message box may break its line; in the summary it takes one.
std::string OnOneLine(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    line.push_back(text[i] == '\r' || text[i] == '\n' ? ' ' : text[i]);
    i += pair ? 1 : 0;
  }
  return line;
}

size_t CountOf(const std::vector<FileOutcome>& outcomes, FileOutcomeKind kind) {
  size_t count = 0;
  for (const FileOutcome& outcome : outcomes) count += outcome.kind == kind ? 1 : 0;
  return count;
}

}  // namespace

FileOutcomeKind KindOfError(const std::exception& error) {
  if (dynamic_cast<const platform::IoError*>(&error) != nullptr ||
      dynamic_cast<const platform::FileOpenError*>(&error) != nullptr) {
    return FileOutcomeKind::kFailed;
  }
  return dynamic_cast<const platform::Error*>(&error) != nullptr ? FileOutcomeKind::kRefused
                                                                 : FileOutcomeKind::kFailed;
}

std::vector<std::string> BatchSummaryLines(const std::vector<FileOutcome>& outcomes) {
  const auto number = [&](FileOutcomeKind kind) { return std::to_string(CountOf(outcomes, kind)); };
  std::vector<std::string> lines = {
      Format(Tr(kCounts), {std::to_string(outcomes.size()), number(FileOutcomeKind::kDone),
                           number(FileOutcomeKind::kUnchanged), number(FileOutcomeKind::kRefused),
                           number(FileOutcomeKind::kFailed)})};
  std::map<std::string, size_t> name_uses;
  for (const FileOutcome& outcome : outcomes) ++name_uses[FileName(outcome.path)];
  for (const FileOutcome& outcome : outcomes) {
    if (outcome.kind != FileOutcomeKind::kRefused && outcome.kind != FileOutcomeKind::kFailed) {
      continue;
    }
    const std::string name = FileName(outcome.path);
    lines.push_back(
        Format(Tr(outcome.kind == FileOutcomeKind::kRefused ? kRefusedLine : kFailedLine),
               {name_uses[name] > 1 ? outcome.path : name, OnOneLine(outcome.text)}));
  }
  return lines;
}

}  // namespace tolva
