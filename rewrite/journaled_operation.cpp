#include "rewrite/journaled_operation.h"

#include <algorithm>
#include <optional>

#include "mpeg/pass_reader.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "platform/file_attributes.h"
#include "rewrite/main_window_operations.h"
#include "rewrite/operation_texts.h"
#include "rewrite/pass_progress.h"
#include "rewrite/undo_journal.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kReading[] = N_("読み込み中");
constexpr char kWriting[] = N_("書き込み中");
constexpr char kUndoing[] = N_("取り消し中");
constexpr char kNothingToUndo[] = N_("取り消す操作はありません");
constexpr char kFinishedInterruptedOperation[] = N_("中断されていた操作「%s」を最後まで行いました");
constexpr char kFinishedInterruptedUndo[] =
    N_("中断されていた「%s」の取り消しを最後まで行いました");
constexpr char kUndone[] = N_("「%s」を取り消しました");

std::string HexByte(uint8_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

platform::Error Differs(uint64_t position, uint8_t found, uint8_t expected) {
  return platform::Error(
      Format(Tr("位置 %d のバイトは 0x%s で、記録にある 0x%s ではありません。何も変更していません"),
             {std::to_string(position), HexByte(found), HexByte(expected)}));
}

uint8_t ByteAt(const platform::ExclusiveFile& video, uint64_t position) {
  uint8_t byte = 0;
  if (video.ReadAt(position, {&byte, 1}) != 1) {
    throw platform::Error(Format(Tr("位置 %d はファイルの範囲外です"), {std::to_string(position)}));
  }
  return byte;
}

// How the bytes are checked before they are written.
enum class Check {
  kNone,          // the plan was made from this very read, the file held without sharing since
  kExact,         // each byte must hold the value being replaced
  kTolerateDone,  // or already the value being written: a crash may have put it on the disk
};
enum class Direction { kForward, kBack };

// Writes the new (forward) or old (back) value of each change, neighbouring bytes in one write,
// and flushes them. A byte that fails its check stops everything before any write.
void WriteChanges(MainWindowOperations& form, platform::ExclusiveFile& video,
                  const std::vector<ByteChange>& changes, Direction direction, Check check) {
  const auto from = [&](const ByteChange& c) {
    return direction == Direction::kForward ? c.old_value : c.new_value;
  };
  const auto to = [&](const ByteChange& c) {
    return direction == Direction::kForward ? c.new_value : c.old_value;
  };
  std::vector<ByteChange> to_write;  // positions with the value each gets
  for (const ByteChange& change : changes) {
    if (check != Check::kNone) {
      const uint8_t found = ByteAt(video, change.position);
      if (found == to(change) && check == Check::kTolerateDone) continue;
      if (found != from(change)) throw Differs(change.position, found, from(change));
    }
    to_write.push_back({change.position, from(change), to(change)});
  }
  std::vector<uint8_t> run;
  for (size_t k = 0; k < to_write.size();) {
    form.SetProgress(static_cast<int>((k + 1) * 100 / to_write.size()));
    const uint64_t start = to_write[k].position;
    run.clear();
    while (k < to_write.size() && to_write[k].position == start + run.size()) {
      run.push_back(to_write[k++].new_value);
    }
    video.WriteAt(start, run);
  }
  // Success is told only once the bytes are on the disk.
  video.Flush();
}

void RequireSize(const platform::ExclusiveFile& video, const JournalRecord& record) {
  if (video.Size() != record.video_size) {
    throw platform::Error(
        Format(Tr("取り消し記録はこのファイルの %d バイトのときのものです (今は %d バイト)"),
               {std::to_string(record.video_size), std::to_string(video.Size())}));
  }
}

enum class Recovered { kNothing, kOperation, kUndo };

// Brings an operation or undo that was cut short to its end. Bytes that already hold the value
// being written are left: a crash may have put any of them on the disk.
Recovered FinishInterrupted(MainWindowOperations& form, platform::ExclusiveFile& video,
                            UndoJournal& journal, std::string& operation) {
  if (journal.empty()) return Recovered::kNothing;
  const JournalRecord& newest = journal.records().back();
  operation = newest.operation;
  if (newest.undoing) {
    RequireSize(video, newest);
    WriteChanges(form, video, newest.changes, Direction::kBack, Check::kTolerateDone);
    journal.DropNewest();
    return Recovered::kUndo;
  }
  if (!newest.applied) {
    RequireSize(video, newest);
    WriteChanges(form, video, newest.changes, Direction::kForward, Check::kTolerateDone);
    journal.MarkApplied();
    return Recovered::kOperation;
  }
  return Recovered::kNothing;
}

bool RefusedAsReadOnly(MainWindowOperations& form, const std::string& path) {
  if (!platform::IsReadOnly(path)) return false;
  form.ShowMessage(Tr(kReadOnlyFile));
  return true;
}

}  // namespace

JournaledEnd RunJournaledOperation(MainWindowOperations& form, const std::string& path,
                                   const std::string& operation, const OperationPlanner& plan) {
  if (RefusedAsReadOnly(form, path)) return JournaledEnd::kReadOnly;
  auto video = platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kReadWrite);
  UndoJournal journal = UndoJournal::Open(path);

  std::string interrupted;
  const Recovered recovered = FinishInterrupted(form, video, journal, interrupted);
  if (recovered == Recovered::kOperation && interrupted == operation) {
    form.ShowMessage(Format(Tr(kFinishedInterruptedOperation), {interrupted}));
    return JournaledEnd::kFinishedInterrupted;
  }

  form.SetPanelText(0, Tr(kReading));
  StreamAnalyser analyser;
  mpeg::ReadPasses(video, {&analyser}, GaugeProgress(form));
  const uint64_t size = video.Size();
  OperationPlan planned = plan(analyser.Finish(size), analyser.layout());
  if (planned.changes.empty()) {
    form.SetPanelText(0, "");
    form.ShowMessage(planned.nothing_text.empty() ? std::string(Tr(kNothingToChange))
                                                  : planned.nothing_text);
    return JournaledEnd::kNothingToChange;
  }
  std::sort(planned.changes.begin(), planned.changes.end(),
            [](const ByteChange& a, const ByteChange& b) { return a.position < b.position; });

  // The record of every change comes first: once it is on the disk, nothing below can lose the
  // original.
  journal.Append({operation, size, planned.changes});
  form.SetPanelText(0, Tr(kWriting));
  WriteChanges(form, video, planned.changes, Direction::kForward, Check::kNone);
  journal.MarkApplied();
  form.SetPanelText(0, planned.done_text);
  form.ShowMessage(Tr(kFinished));
  return JournaledEnd::kDone;
}

UndoEnd UndoOperations(MainWindowOperations& form, const std::string& path, bool all) {
  if (RefusedAsReadOnly(form, path)) return UndoEnd::kReadOnly;
  auto video = platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kReadWrite);
  UndoJournal journal = UndoJournal::Open(path);
  if (journal.empty()) {
    form.ShowMessage(Tr(kNothingToUndo));
    return UndoEnd::kNothingToUndo;
  }
  std::string interrupted;
  if (FinishInterrupted(form, video, journal, interrupted) == Recovered::kUndo) {
    form.ShowMessage(Format(Tr(kFinishedInterruptedUndo), {interrupted}));
    if (!all || journal.empty()) return UndoEnd::kFinishedInterrupted;
  }
  while (!journal.empty()) {
    const JournalRecord& newest = journal.records().back();
    const std::string undone = newest.operation;
    RequireSize(video, newest);
    form.SetPanelText(0, Tr(kUndoing));
    // Every byte is checked before the journal says the undo has begun.
    for (const ByteChange& change : newest.changes) {
      const uint8_t found = ByteAt(video, change.position);
      if (found != change.new_value) throw Differs(change.position, found, change.new_value);
    }
    journal.MarkUndoing();
    WriteChanges(form, video, journal.records().back().changes, Direction::kBack, Check::kNone);
    journal.DropNewest();
    form.SetPanelText(0, Format(Tr(kUndone), {undone}));
    if (!all) break;
  }
  form.ShowMessage(Tr(kFinished));
  return UndoEnd::kUndone;
}

std::vector<std::string> JournalledOperations(const std::string& path) {
  const UndoJournal journal = UndoJournal::Open(path);
  std::vector<std::string> operations;
  for (auto it = journal.records().rbegin(); it != journal.records().rend(); ++it) {
    operations.push_back(it->operation);
  }
  return operations;
}

}  // namespace tolva
