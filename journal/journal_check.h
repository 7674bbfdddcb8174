// What an undo, or the recovery of an operation a crash cut short, checks before it writes a
// byte: that the journal's record belongs to this video (its size, its fingerprint, each
// changed byte holding the value the record gave it or the one it replaced), and, for a record
// never marked applied, that each change lies inside a structure the recorded operation may
// change. All of it from one read of the video.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/stream_layout.h"
#include "journal/undo_journal.h"
#include "journal/video_fingerprint.h"
#include "mpeg/pass_reader.h"
#include "operation/byte_change.h"
#include "platform/errors.h"

namespace tolva {

// A record refused because it does not fit the video; nothing has been written for it.
class RecordRefused : public platform::Error {
 public:
  using platform::Error::Error;
};

// The bytes a video holds at the positions of some changes (in increasing position), gathered
// in a read of passes.
class ChangedBytesVisitor : public mpeg::PassVisitor {
 public:
  explicit ChangedBytesVisitor(std::span<const ByteChange> changes);
  bool Visit(const mpeg::Pass& pass) override;
  // One byte a change; a position past the end of the file is left out.
  const std::vector<uint8_t>& found() const { return found_; }

 private:
  std::span<const ByteChange> changes_;
  std::vector<uint8_t> found_;
};

// The video as one read found it.
struct VideoState {
  uint64_t size = 0;
  VideoFingerprint fingerprint;
};

// Raises RecordRefused unless the video at `video_path`, as `state` and `found` (the bytes at the
// record's changes) tell, is the one the record `entry` of `journal` leaves, each changed byte
// holding its new value, or its old one where `pending` (an operation or undo cut short).
void RequireRecordFits(const std::string& video_path, const UndoJournal& journal,
                       const JournalEntry& entry, std::span<const ByteChange> changes,
                       std::span<const uint8_t> found, const VideoState& state, bool pending);

// Raises RecordRefused unless every change lies inside a structure that the operation of `entry`
// may change: for pulldown sequence headers and extensions, GOP headers and picture coding
// extensions; for time codes GOP headers; never a start code.
void RequireInsideStructures(const JournalEntry& entry, std::span<const ByteChange> changes,
                             const StreamLayout& layout);

// The message of a byte that holds neither value a record expects.
RecordRefused ByteDiffers(uint64_t position, uint8_t found, uint8_t expected);

// `message`, with the hint to restore a conversion first where the video has a restore file:
// a conversion after the operation changed bytes the journal recorded.
std::string WithRestoreHint(const std::string& message, const std::string& video_path);

}  // namespace tolva
