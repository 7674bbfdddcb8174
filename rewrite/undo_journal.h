// The undo journal of the pulldown and time-code operations: beside the video, named after its
// whole file name (movie.m2v.tolva-undo), a text file that a person can read. Each operation
// appends a record of every byte it changes, with position, old and new value, and a checksum;
// the record is on the disk, file and folder, before the first byte of the video changes.
//
//   tolva-undo 1
//   record pulldown --to 29.97
//   size 55659
//   change 7 34 14
//   change 122 80 82
//   end 2 5b1f0c7a9e3d2b41
//   applied
//
// "applied" follows once every change is on the disk; "undo" once an undo of the record has
// begun, before it writes anything. A record whose end line is missing or wrong was cut short
// by a crash before the video was touched, and is left out. The restore file of `convert` is
// another file, which this one never touches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/exclusive_file.h"
#include "rewrite/byte_change.h"

namespace tolva {

struct JournalRecord {
  std::string operation;  // the command as it was given: "pulldown --to 29.97"
  uint64_t video_size = 0;
  std::vector<ByteChange> changes;
  bool applied = false;
  bool undoing = false;
  uint64_t offset = 0;  // where its "record" line starts in the journal
};

class UndoJournal {
 public:
  // "movie.m2v.tolva-undo" for "movie.m2v".
  static std::string PathFor(const std::string& video_path);

  // The journal of the video at `video_path`, held open without sharing until this object
  // ends; empty when there is none. Raises FileOpenError when it cannot be opened, and Error
  // when it is no journal of this program.
  static UndoJournal Open(const std::string& video_path);

  const std::vector<JournalRecord>& records() const { return records_; }
  bool empty() const { return records_.empty(); }

  // Adds a record, on the disk when this returns (the journal created, its folder synced,
  // when there was none); a torn end left by a crash goes first.
  void Append(const JournalRecord& record);
  // Marks the newest record applied, or its undo begun; on the disk when this returns.
  void MarkApplied();
  void MarkUndoing();
  // Takes the newest record away; the journal goes when no record is left.
  void DropNewest();

  // The text of a record as the journal holds it, from "record" to its "end" line.
  static std::string RecordText(const JournalRecord& record);

 private:
  UndoJournal(std::string path, std::optional<platform::ExclusiveFile> file);
  void Parse(const std::string& text);
  void AppendLine(const std::string& line);

  std::string path_;
  std::optional<platform::ExclusiveFile> file_;
  std::vector<JournalRecord> records_;
  uint64_t valid_size_ = 0;  // bytes up to the end of the last whole line that counts
};

}  // namespace tolva
