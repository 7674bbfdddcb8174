#include "conversion/restore_check.h"

#include <algorithm>
#include <optional>

#include "analysis/frame_rate_table.h"
#include "journal/journaled_request.h"
#include "journal/operation_words.h"
#include "journal/undo_journal.h"
#include "journal/video_fingerprint.h"
#include "operation/advice.h"
#include "operation/byte_change.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

namespace {

// The oldest journaled operation whose last word at one of the positions is not the old byte:
// it and everything after it must be undone first. When the byte there is no longer the one
// that operation left (a conversion came after it), undo refuses too until the rate it
// declared is converted back: the message says so.
void CheckJournalledPositions(const UndoJournal& journal, const std::string& video_path,
                              const platform::ExclusiveFile& video,
                              const std::vector<uint64_t>& sorted, uint8_t old_byte) {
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
  uint8_t left = 0;
  for (size_t i = 0; i < last.size(); ++i) {
    const bool newest = i + 1 == last.size() || last[i + 1].first != last[i].first;
    if (!newest || last[i].second.first == old_byte) continue;
    if (!oldest || last[i].second.second < *oldest) {
      oldest = last[i].second.second;
      where = last[i].first;
      left = last[i].second.first;
    }
  }
  if (!oldest) return;
  const std::string operation =
      platform::PrintableText(OperationWords(journal.records()[*oldest].operation));
  uint8_t now = left;
  if (video.ReadAt(where, {&now, 1}) == 1 && now != left) {
    const int declared = left & 0x0F;
    throw platform::Error(Format(
        Worded(N_("取り消し記録 %s の「%s」が、変換で書き換えた位置 %d を変換のあとでさらに書き"
                  "換え、そのあとでまた変換されています。先に %s に変換し直し (tolva-cli convert "
                  "--rate %s)、その操作とそれより新しい操作を取り消してから (tolva-cli undo) 復元"
                  "してください。何も変更していません"),
               N_("取り消し記録 %s の「%s」が、変換で書き換えた位置 %d を変換のあとでさらに書き"
                  "換え、そのあとでまた変換されています。先にメインウィンドウで %s を選んで「実行」"
                  "で変換し直し、「最後の操作を取り消す」でその操作とそれより新しい操作を取り消して"
                  "から「復元」してください。何も変更していません")),
        {UndoJournal::PathFor(video_path), operation, std::to_string(where), RateName(declared),
         RateWord(declared)}));
  }
  throw platform::Error(
      Format(Worded(N_("取り消し記録 %s の「%s」が、変換で書き換えた位置 %d を変換のあとでさらに"
                       "書き換えています。復元する前に、この操作とそれより新しい操作を取り消して"
                       "ください (tolva-cli undo)。何も変更していません"),
                    N_("取り消し記録 %s の「%s」が、変換で書き換えた位置 %d を変換のあとでさらに"
                       "書き換えています。復元する前に、「最後の操作を取り消す」でこの操作とそれ"
                       "より新しい操作を取り消してください。何も変更していません")),
             {UndoJournal::PathFor(video_path), operation, std::to_string(where)}));
}

// An operation journaled after the conversion that left the restore positions alone (time
// codes) still recorded the video with the converted rate in its fingerprint: a restore would
// put the journal out of step, and undo would refuse. Told by the fingerprint: a journal whose
// newest record fits the video as it is now was made after the conversion, or none came since.
void CheckJournalStaysInStep(const UndoJournal& journal, const std::string& video_path,
                             const platform::ExclusiveFile& video,
                             const std::vector<uint64_t>& sorted, uint8_t old_byte,
                             const mpeg::PassProgress& progress) {
  if (journal.records().empty()) return;
  const JournalEntry& newest = journal.records().back();
  if (!newest.fingerprint || !newest.applied || newest.video_size != video.Size()) return;
  const bool writes = std::any_of(sorted.begin(), sorted.end(), [&](uint64_t position) {
    uint8_t byte = old_byte;
    return video.ReadAt(position, {&byte, 1}) == 1 && byte != old_byte;
  });
  if (!writes) return;
  FingerprintVisitor fingerprint;
  mpeg::ReadPasses(video, {&fingerprint}, progress);
  if (!(fingerprint.Finish() == *newest.fingerprint)) return;
  throw platform::Error(
      Format(Worded(N_("取り消し記録 %s の「%s」は変換のあとの操作です。復元するとその取り消し"
                       "ができなくなるため、先に変換のあとの操作を取り消してください (tolva-cli "
                       "undo)。何も変更していません"),
                    N_("取り消し記録 %s の「%s」は変換のあとの操作です。復元するとその取り消し"
                       "ができなくなるため、先に「最後の操作を取り消す」で変換のあとの操作を取り"
                       "消してください。何も変更していません")),
             {UndoJournal::PathFor(video_path),
              platform::PrintableText(OperationWords(newest.operation))}));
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
                      const std::vector<uint64_t>& positions, uint8_t old_byte,
                      const mpeg::PassProgress& progress) {
  std::vector<uint64_t> sorted = positions;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const UndoJournal journal = UndoJournal::Open(video_path, platform::ExclusiveFile::Access::kRead);
  CheckJournalledPositions(journal, video_path, video, sorted, old_byte);
  CheckOneByte(video, sorted, old_byte);
  CheckJournalStaysInStep(journal, video_path, video, sorted, old_byte, progress);
}

}  // namespace tolva
