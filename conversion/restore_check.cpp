#include "conversion/restore_check.h"

#include <algorithm>
#include <optional>

#include "journal/undo_journal.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

namespace {

std::string HexByte(uint8_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

// The oldest journaled operation whose last word at one of the positions is not the old byte:
// it and everything after it must be undone first.
void CheckJournal(const std::string& video_path, const std::vector<uint64_t>& sorted,
                  uint8_t old_byte) {
  const UndoJournal journal = UndoJournal::Open(video_path, platform::ExclusiveFile::Access::kRead);
  // For each position the journal touches: the value its newest record leaves and that
  // record's index.
  std::vector<std::pair<uint64_t, std::pair<uint8_t, size_t>>> last;
  for (size_t r = 0; r < journal.records().size(); ++r) {
    for (const ByteChange& change : journal.Changes(journal.records()[r])) {
      if (!std::binary_search(sorted.begin(), sorted.end(), change.position)) continue;
      last.push_back({change.position, {change.new_value, r}});
    }
  }
  // Records in order: a stable sort by position keeps the newest record's entry last.
  std::stable_sort(last.begin(), last.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::optional<size_t> oldest;
  uint64_t where = 0;
  for (size_t i = 0; i < last.size(); ++i) {
    const bool newest = i + 1 == last.size() || last[i + 1].first != last[i].first;
    if (!newest || last[i].second.first == old_byte) continue;
    if (!oldest || last[i].second.second < *oldest) {
      oldest = last[i].second.second;
      where = last[i].first;
    }
  }
  if (!oldest) return;
  throw platform::Error(
      Format(Tr("取り消し記録 %s の「%s」が、変換で書き換えた位置 %d を変換のあとでさらに書き換え"
                "ています。復元する前に、この操作とそれより新しい操作を取り消してください "
                "(tolva-cli undo)。何も変更していません"),
             {UndoJournal::PathFor(video_path), journal.records()[*oldest].operation,
              std::to_string(where)}));
}

// The conversion wrote one byte at every position; a conversion cut short left the old byte at
// some. A third value means the byte was changed since.
void CheckOneByte(const platform::ExclusiveFile& video, const std::vector<uint64_t>& sorted,
                  uint8_t old_byte) {
  std::optional<std::pair<uint64_t, uint8_t>> written;
  for (const uint64_t position : sorted) {
    uint8_t byte = 0;
    if (video.ReadAt(position, {&byte, 1}) != 1 || byte == old_byte) continue;
    if (!written) {
      written = {position, byte};
    } else if (byte != written->second) {
      throw platform::Error(
          Format(Tr("位置 %d のバイトは 0x%s で、位置 %d の 0x%s と違います。変換のあとでほかの"
                    "プログラムが書き換えたため、復元できません。何も変更していません"),
                 {std::to_string(position), HexByte(byte), std::to_string(written->first),
                  HexByte(written->second)}));
    }
  }
}

}  // namespace

void CheckRestoreFits(const std::string& video_path, const platform::ExclusiveFile& video,
                      const std::vector<uint64_t>& positions, uint8_t old_byte) {
  std::vector<uint64_t> sorted = positions;
  std::sort(sorted.begin(), sorted.end());
  CheckJournal(video_path, sorted, old_byte);
  CheckOneByte(video, sorted, old_byte);
}

}  // namespace tolva
