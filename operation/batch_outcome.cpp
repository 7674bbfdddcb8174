#include "operation/batch_outcome.h"

#include <new>

#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

FileOutcomeKind KindOfError(const std::exception& error) {
  if (dynamic_cast<const platform::IoError*>(&error) != nullptr ||
      dynamic_cast<const platform::FileOpenError*>(&error) != nullptr ||
      dynamic_cast<const platform::Error*>(&error) == nullptr) {
    return FileOutcomeKind::kFailed;
  }
  return FileOutcomeKind::kRefused;
}

std::vector<std::string> BatchSummaryLines(const std::vector<FileOutcome>& outcomes) {
  size_t counts[4] = {};
  for (const FileOutcome& outcome : outcomes) ++counts[static_cast<int>(outcome.kind)];
  std::vector<std::string> lines{
      Format(Tr("%d ファイル: 変更 %d、変更なし %d、拒否 %d、失敗 %d"),
             {std::to_string(outcomes.size()), std::to_string(counts[0]), std::to_string(counts[1]),
              std::to_string(counts[2]), std::to_string(counts[3])})};
  for (const FileOutcome& outcome : outcomes) {
    if (outcome.kind != FileOutcomeKind::kRefused && outcome.kind != FileOutcomeKind::kFailed) {
      continue;
    }
    const size_t slash = outcome.path.find_last_of("/\\");
    const std::string name =
        slash == std::string::npos ? outcome.path : outcome.path.substr(slash + 1);
    lines.push_back(
        Format(outcome.kind == FileOutcomeKind::kRefused ? Tr("拒否 %s: %s") : Tr("失敗 %s: %s"),
               {name, outcome.text}));
  }
  return lines;
}

}  // namespace tolva
