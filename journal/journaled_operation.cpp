#include "journal/journaled_operation.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "analysis/memory_shortage.h"
#include "analysis/stream_reading.h"
#include "journal/journal_check.h"
#include "journal/named_write_error.h"
#include "journal/operation_words.h"
#include "journal/undo_journal.h"
#include "journal/video_fingerprint.h"
#include "mpeg/pass_reader.h"
#include "operation/operation_host.h"
#include "operation/operation_texts.h"
#include "operation/pass_progress.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "platform/file_attributes.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kReading[] = N_("読み込み中");
constexpr char kWriting[] = N_("書き込み中");
constexpr char kUndoing[] = N_("取り消し中");
constexpr char kNothingToUndo[] = N_("取り消す操作はありません");
constexpr char kFinishingOperation[] = N_("中断されていた操作「%s」を最後まで行います");
constexpr char kRollingBackOperation[] = N_("中断されていた操作「%s」を元に戻します");
constexpr char kFinishingUndo[] = N_("中断されていた「%s」の取り消しを最後まで行います");
constexpr char kFinishedInterruptedOperation[] = N_("中断されていた操作「%s」を最後まで行いました");
constexpr char kUndone[] = N_("「%s」を取り消しました");
constexpr char kNothingWritten[] = N_("%s。動画も取り消し記録も変更していません");
constexpr char kStoppedAfter[] = N_("%d 個の操作を取り消したあと、その前の操作で止まりました: %s");
constexpr char kChangedDuringRead[] =
    N_("動画 %s は読んでいるあいだにほかから変えられました (%d バイトから %d バイトに)");
constexpr char kChangedDuringWrite[] =
    N_("動画 %s は書き込んでいるあいだにほかから変えられました (%d バイトから %d バイトに)。"
       "書いたバイトは元に戻しました");

constexpr char kCannotWriteVideo[] = N_("動画 %s に書き込めません: %s");
constexpr char kAppliedUnmarked[] =
    N_("「%s」は終わりましたが、%s。取り消し記録は次にこのファイルを開く操作が完了させます");
constexpr char kUndoneUnmarked[] =
    N_("「%s」は取り消しましたが、%s。取り消し記録は次にこのファイルを開く操作が完了させます");

std::string Printable(const std::string& text) { return platform::PrintableText(text); }

// An operation the journal records, as the user's front end names it.
std::string Named(const std::string& journal_text) {
  return platform::PrintableText(OperationWords(journal_text));
}

// Fails unless the video still has the size it was read with.
void RequireSize(const platform::ExclusiveFile& video, uint64_t size, const char* message) {
  if (video.Size() != size) {
    throw platform::Error(Format(Tr(message), {Printable(video.Path()), std::to_string(size),
                                               std::to_string(video.Size())}));
  }
}

// One read of the video: its fingerprint, the bytes at the changes of the journal's newest
// record and, when wanted, its report and layout.
struct VideoRead {
  VideoRead(std::span<const ByteChange> changes, std::optional<uint16_t> stream)
      : reading(stream), bytes(changes) {}
  StreamReading reading;
  FingerprintVisitor fingerprint;
  ChangedBytesVisitor bytes;
  VideoState state;
};

std::unique_ptr<VideoRead> ReadVideo(OperationHost& host, const platform::ExclusiveFile& video,
                                     std::span<const ByteChange> changes, bool analyse,
                                     std::optional<uint16_t> stream) {
  auto read = std::make_unique<VideoRead>(changes, stream);
  host.SetStatus(Tr(kReading));
  const uint64_t size = video.Size();
  try {
    mpeg::ReadPasses(video, {analyse ? &read->reading : nullptr, &read->fingerprint, &read->bytes},
                     GaugeProgress(host));
  } catch (const std::bad_alloc&) {
    const LayoutExtent extent = ExtentOf(read->reading.Layout());
    read.reset();
    throw MemoryShortage(video.Path(), extent, size);
  }
  // The lock keeps Tolva's other processes out, not every program.
  RequireSize(video, size, kChangedDuringRead);
  read->state = {size, read->fingerprint.Finish()};
  return read;
}

// The bytes the video holds at `changes`, from a read that stops at the last of them. The gauge
// stays at the write before; the events are handled once a pass, as in every read.
std::vector<uint8_t> BytesAt(OperationHost& host, const platform::ExclusiveFile& video,
                             std::span<const ByteChange> changes) {
  ChangedBytesVisitor visitor(changes);
  if (!changes.empty()) {
    mpeg::ReadPasses(video, {&visitor}, [&host](int) { host.ProcessMessages(); });
  }
  return visitor.found();
}

enum class Direction { kForward, kBack };

uint8_t Target(const ByteChange& c, Direction direction) {
  return direction == Direction::kForward ? c.new_value : c.old_value;
}

void WriteRuns(OperationHost& host, platform::ExclusiveFile& video,
               std::span<const ByteChange> changes, Direction direction,
               std::span<const uint8_t> found) {
  std::vector<uint8_t> run;
  int shown = -1;
  for (size_t k = 0; k < changes.size();) {
    if (!found.empty() && found[k] == Target(changes[k], direction)) {
      ++k;
      continue;
    }
    // The events are handled once a percent, as a read handles them once a pass: a write of
    // many changes leaves the window live, and a byte costs no pump.
    if (const int percent = static_cast<int>((k + 1) * 100 / changes.size()); percent != shown) {
      shown = percent;
      host.SetProgress(percent);
      host.ProcessMessages();
    }
    const uint64_t start = changes[k].position;
    run.clear();
    while (k < changes.size() && changes[k].position == start + run.size() &&
           (found.empty() || found[k] != Target(changes[k], direction))) {
      run.push_back(Target(changes[k++], direction));
    }
    video.WriteAt(start, run);
  }
  // Success is told only once the bytes are on the disk.
  video.Flush();
}

// Writes the new (forward) or old (back) value of each change, neighbouring bytes in one write,
// and flushes them. Where `found` (the bytes the video holds there) is given, a byte that holds
// its value already is left: a crash may have put it on the disk.
void WriteChanges(OperationHost& host, platform::ExclusiveFile& video,
                  std::span<const ByteChange> changes, Direction direction,
                  std::span<const uint8_t> found = {}) {
  WritingTo(video.Path(), kCannotWriteVideo,
            [&] { WriteRuns(host, video, changes, direction, found); });
}

// The fingerprint once every change holds its value of `direction`, from bytes `found`.
VideoFingerprint Rewritten(VideoFingerprint fingerprint, std::span<const ByteChange> changes,
                           std::span<const uint8_t> found, Direction direction) {
  for (size_t k = 0; k < changes.size(); ++k) {
    fingerprint = fingerprint.Moved(changes[k].position, found[k], Target(changes[k], direction));
  }
  return fingerprint;
}

// A message after a write. The input that came since the write's last pump (its last bytes,
// the flush, the journal's mark) is handled first, while the operation still holds the window:
// a key pressed meanwhile must not close the message the moment it shows.
void TellAfterWrite(OperationHost& host, const std::string& text) {
  host.ProcessMessages();
  host.ShowMessage(text);
}

enum class Recovered { kNothing, kOperation, kRolledBack, kUndo };

// Checks the journal's newest record against the read, and brings an operation or undo that a
// crash cut short to its end, saying so first: an undo is finished, an operation finished or,
// with `roll_back`, taken back. Then `state` is the video's.
Recovered Recover(OperationHost& host, platform::ExclusiveFile& video, UndoJournal& journal,
                  std::span<const ByteChange> changes, const VideoRead& read, bool roll_back,
                  VideoState& state) {
  const JournalEntry& newest = journal.records().back();
  const bool pending = !newest.applied || newest.undoing;
  const std::span<const uint8_t> found = read.bytes.found();
  RequireRecordFits(video.Path(), journal, newest, changes, found, read.state, pending);
  state = read.state;
  if (!pending) return Recovered::kNothing;
  RequireInsideStructures(newest, changes, read.reading.Layout());
  const std::string operation = Named(newest.operation);
  const bool undoing = newest.undoing;
  Direction direction = Direction::kBack;
  if (undoing) {
    host.ShowMessage(Format(Tr(kFinishingUndo), {operation}));
  } else if (roll_back) {
    host.ShowMessage(Format(Tr(kRollingBackOperation), {operation}));
  } else {
    host.ShowMessage(Format(Tr(kFinishingOperation), {operation}));
    direction = Direction::kForward;
  }
  WriteChanges(host, video, changes, direction, found);
  state.fingerprint = Rewritten(state.fingerprint, changes, found, direction);
  if (direction == Direction::kForward) {
    journal.MarkApplied();
    return Recovered::kOperation;
  }
  journal.DropNewest();
  return undoing ? Recovered::kUndo : Recovered::kRolledBack;
}

bool RefusedAsReadOnly(OperationHost& host, const std::string& path) {
  // A file that is not there is left to the open, which names it: it is not read-only.
  if (!platform::FileExists(path) || !platform::IsReadOnly(path)) return false;
  host.ShowMessage(Tr(kReadOnlyFile));
  return true;
}

std::vector<ByteChange> NewestChanges(const UndoJournal& journal) {
  return journal.empty() ? std::vector<ByteChange>{} : journal.Changes(journal.records().back());
}

bool Pending(const UndoJournal& journal) {
  return !journal.empty() &&
         (!journal.records().back().applied || journal.records().back().undoing);
}

}  // namespace

JournaledEnd RunJournaledOperation(OperationHost& host, const std::string& path,
                                   const std::string& operation, const OperationPlanner& plan,
                                   std::optional<uint16_t> stream) {
  if (RefusedAsReadOnly(host, path)) return JournaledEnd::kReadOnly;
  auto video = platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kReadWrite);
  UndoJournal journal = UndoJournal::Open(path);

  std::vector<ByteChange> newest = NewestChanges(journal);
  // A record cut short is checked against the stream it was made on.
  const std::optional<uint16_t> recorded =
      journal.empty() ? stream : StreamOfOperation(journal.records().back().operation);
  auto read = ReadVideo(host, video, newest, true, recorded);
  if (!journal.empty()) {
    const std::string interrupted = journal.records().back().operation;
    VideoState state;
    Recovered recovered = Recovered::kNothing;
    try {
      recovered = Recover(host, video, journal, newest, *read, false, state);
    } catch (const RecordRefused& e) {
      throw platform::Error(Format(Tr(kNothingWritten), {e.what()}));
    }
    if (recovered == Recovered::kOperation && interrupted == operation) {
      TellAfterWrite(host, Format(Tr(kFinishedInterruptedOperation), {Named(interrupted)}));
      return JournaledEnd::kFinishedInterrupted;
    }
    // The operation is planned on the stream asked for, which need not be the record's.
    if (recovered != Recovered::kNothing || recorded != stream) {
      read.reset();
      read = ReadVideo(host, video, {}, true, stream);
    }
  }
  newest = {};

  const uint64_t size = read->state.size;
  OperationPlan planned;
  try {
    planned = plan(read->reading.Finish(size), read->reading.Layout());
  } catch (const std::bad_alloc&) {
    const LayoutExtent extent = ExtentOf(read->reading.Layout());
    read.reset();
    throw MemoryShortage(path, extent, size);
  }
  if (planned.changes.empty()) {
    host.SetStatus("");
    host.ShowMessage(planned.nothing_text.empty() ? std::string(Tr(kNothingToChange))
                                                  : planned.nothing_text);
    return JournaledEnd::kNothingToChange;
  }
  std::sort(planned.changes.begin(), planned.changes.end(),
            [](const ByteChange& a, const ByteChange& b) { return a.position < b.position; });
  // The journal takes one change a position, in increasing order; two would make a record
  // that no undo could read back.
  const auto twice = std::adjacent_find(
      planned.changes.begin(), planned.changes.end(),
      [](const ByteChange& a, const ByteChange& b) { return a.position == b.position; });
  if (twice != planned.changes.end()) {
    throw platform::Error(
        Format(Tr("位置 %d を二度書き換える計画になったため、何も変更していません"),
               {std::to_string(twice->position)}));
  }
  const VideoFingerprint after = read->state.fingerprint.Forward(planned.changes);
  read.reset();  // the layout is not needed past the plan

  // The record of every change comes first: once it is on the disk, nothing below can lose the
  // original.
  RequireSize(video, size, kChangedDuringRead);
  journal.Append({operation, size, planned.changes, after});
  host.SetStatus(Tr(kWriting));
  WriteChanges(host, video, planned.changes, Direction::kForward);
  if (video.Size() != size) {
    // Another program wrote to the file meanwhile: what this operation wrote is taken back.
    const uint64_t now = video.Size();
    WriteChanges(host, video, planned.changes, Direction::kBack);
    journal.DropNewest();
    throw platform::Error(Format(Tr(kChangedDuringWrite),
                                 {Printable(path), std::to_string(size), std::to_string(now)}));
  }
  try {
    journal.MarkApplied();
  } catch (const platform::IoError& e) {
    // The video is written and on the disk: only the mark is missing, which the recovery of the
    // next operation on the file writes, finding every byte done.
    TellAfterWrite(host, Format(Tr(kAppliedUnmarked), {Named(operation), e.what()}));
  }
  host.SetStatus(planned.done_text);
  TellAfterWrite(host, Tr(kFinished));
  return JournaledEnd::kDone;
}

UndoEnd UndoOperations(OperationHost& host, const std::string& path, bool all) {
  if (RefusedAsReadOnly(host, path)) return UndoEnd::kReadOnly;
  auto video = platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kReadWrite);
  UndoJournal journal = UndoJournal::Open(path);
  if (journal.empty()) {
    host.ShowMessage(Tr(kNothingToUndo));
    return UndoEnd::kNothingToUndo;
  }
  std::vector<ByteChange> changes = NewestChanges(journal);
  auto read = ReadVideo(host, video, changes, Pending(journal),
                        StreamOfOperation(journal.records().back().operation));
  std::vector<uint8_t> found = read->bytes.found();
  uint64_t undone = 0;
  try {
    VideoState state;
    const Recovered recovered = Recover(host, video, journal, changes, *read, true, state);
    read.reset();
    if (recovered != Recovered::kNothing) {
      ++undone;
      if (!all || journal.empty()) return UndoEnd::kFinishedInterrupted;
      changes = NewestChanges(journal);
      found = BytesAt(host, video, changes);
    }
    while (!journal.empty()) {
      const JournalEntry& newest = journal.records().back();
      const std::string operation = newest.operation;
      RequireRecordFits(path, journal, newest, changes, found, state, false);
      host.SetStatus(Tr(kUndoing));
      journal.MarkUndoing();
      WriteChanges(host, video, changes, Direction::kBack);
      ++undone;
      host.SetStatus(Format(Tr(kUndone), {Named(operation)}));
      try {
        journal.DropNewest();
      } catch (const platform::IoError& e) {
        // The video is as before the operation; the record, marked undone, is finished by the
        // next operation on the file.
        TellAfterWrite(host, Format(Tr(kUndoneUnmarked), {Named(operation), e.what()}));
        break;
      }
      state.fingerprint = state.fingerprint.Back(changes);
      if (!all || journal.empty()) break;
      changes = NewestChanges(journal);
      found = BytesAt(host, video, changes);
    }
  } catch (const RecordRefused& e) {
    if (undone == 0) throw platform::Error(Format(Tr(kNothingWritten), {e.what()}));
    throw platform::Error(Format(Tr(kStoppedAfter), {std::to_string(undone), e.what()}));
  }
  TellAfterWrite(host, Tr(kFinished));
  return UndoEnd::kUndone;
}

std::vector<std::string> JournaledOperations(const std::string& path) {
  const UndoJournal journal = UndoJournal::Open(path, platform::ExclusiveFile::Access::kRead);
  std::vector<std::string> operations;
  for (auto it = journal.records().rbegin(); it != journal.records().rend(); ++it) {
    operations.push_back(it->operation);
  }
  return operations;
}

std::optional<uint16_t> StreamOfOperation(const std::string& operation) {
  constexpr std::string_view kOption = " --stream 0x";
  const size_t at = operation.find(kOption);
  if (at == std::string::npos) return std::nullopt;
  const size_t digits = at + kOption.size();
  const size_t end = operation.find(' ', digits);
  const std::string hex = operation.substr(digits, end == std::string::npos ? end : end - digits);
  if (hex.empty() || hex.size() > 4 ||
      hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(std::stoul(hex, nullptr, 16));
}

}  // namespace tolva
