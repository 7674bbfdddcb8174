// Operations whose every change the undo journal records first: pulldown applied or removed, GOP
// time codes rewritten, and undo itself. Each reads the video once, works out the bytes to
// change, has the journal's record on the disk, then writes only those bytes and flushes them
// before it reports success. An operation or undo that a crash or a kill cut short is brought
// to its end by the next operation, undo or the same command on the file, which says so first:
// the video is then as it was before or as the operation leaves it, never a mix. Nothing is
// written unless the journal's newest record fits the video (its size, its fingerprint, every
// byte it changed) and, for one cut short, changes only headers its operation may change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/stream_report.h"
#include "operation/byte_change.h"

namespace tolva {

class OperationHost;

struct OperationPlan {
  std::vector<ByteChange> changes;  // in increasing position
  std::string done_text;            // status panel 0 once done: "23.976fpsに3:2プルダウン..."
  // Why there is nothing to change, when `changes` is empty on purpose: the file is as the
  // operation would leave it. Empty for the general message.
  std::string nothing_text;
};

// Works out an operation's changes from the file's report and layout; raises Error to refuse.
using OperationPlanner = std::function<OperationPlan(const StreamReport&, const StreamLayout&)>;

enum class JournaledEnd {
  kDone,                 // changed, the record in the journal
  kNothingToChange,      // the file is as the operation would leave it
  kFinishedInterrupted,  // the same operation, cut short before, is now complete
  kReadOnly,             // refused: the file is read-only
};

// Runs the operation named `operation` (as the journal records it) on the file at `path`.
// Raises FileOpenError when the file cannot be opened, Error when the plan refuses, the journal
// does not fit the file or the file changes under the operation (what was written is then
// taken back), JournalDamaged for a damaged journal, IoError when a write or flush fails.
// `stream` picks the video stream of a container other than the first (by stream_id or PID);
// `operation` then names it ("--stream 0xe1"), so that recovery reads the same stream.
JournaledEnd RunJournaledOperation(OperationHost& host, const std::string& path,
                                   const std::string& operation, const OperationPlanner& plan,
                                   std::optional<uint16_t> stream = std::nullopt);

// The stream an operation's text names with --stream; nothing for the first video stream.
std::optional<uint16_t> StreamOfOperation(const std::string& operation);

enum class UndoEnd {
  kUndone,               // the newest operation (or all, with `all`) reverted
  kNothingToUndo,        // no journal, or nothing in it
  kFinishedInterrupted,  // an undo, or an operation, cut short before is now taken back
  kReadOnly,
};

// Reverts the newest operation, or every one with `all`. A record is undone only where the
// video is the one it left (size, fingerprint) and still holds each value the record says was
// written; otherwise it is not touched and Error says why (and how many were undone before).
UndoEnd UndoOperations(OperationHost& host, const std::string& path, bool all);

// The operations the journal of `path` holds, newest first; empty without one. Only reads it.
// Raises FileOpenError when the journal is held by a running operation, JournalDamaged when it
// is damaged.
std::vector<std::string> JournaledOperations(const std::string& path);

}  // namespace tolva
