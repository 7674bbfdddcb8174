// The undo journal of the pulldown and time-code operations: beside the video, named after its
// whole file name (movie.m2v.tolva-undo), a text file that a person can read. Each operation
// appends a record of every byte it changes, with position, old and new value, the fingerprint
// of the video as the operation leaves it, and a checksum; the record is on the disk, file and
// folder, before the first byte of the video changes.
//
//   tolva-undo 2
//   record pulldown --to 29.97
//   size 55659
//   fingerprint 0a3c5e7f9b1d2c44
//   change 7 34 14
//   change 122 80 82
//   end 2 5b1f0c7a9e3d2b41
//   applied
//
// "applied" follows once every change is on the disk; "undo" once an undo of the record has
// begun, before it writes anything. Only the very end can be torn by a crash: a last record
// without its end line (nothing of the video was written for it), or a mark line cut short.
// Anything else that does not read (a record whose checksum fails, a line that is no part of
// the format, a record that follows one never applied) is damage: the journal is then refused
// whole, never appended to nor cut.
//
// Journals of format 1 have no fingerprint line; they are read, their records undone with the
// size and each byte checked, and a record appended to one turns its header to format 2 first,
// so that a version that knows only format 1 refuses the file rather than cut the new record.
// The journal is read as a stream: records are held without their changes, which Changes reads
// again from the file. The restore file of `convert` is another file, which this one never
// touches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/video_fingerprint.h"
#include "operation/byte_change.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"

namespace tolva {

// A record to append.
struct JournalRecord {
  std::string operation;  // the command as it was given: "pulldown --to 29.97"
  uint64_t video_size = 0;
  std::vector<ByteChange> changes;              // in increasing position
  std::optional<VideoFingerprint> fingerprint;  // the video once every change is written
};

// A record as the journal holds it, without its changes.
struct JournalEntry {
  std::string operation;
  uint64_t video_size = 0;
  std::optional<VideoFingerprint> fingerprint;  // none in records of format 1
  uint64_t change_count = 0;
  bool applied = false;
  bool undoing = false;
  uint64_t number = 0;      // 1 for the first record
  uint64_t offset = 0;      // where its "record" line starts in the journal
  uint64_t end_offset = 0;  // where its "end" line starts
};

// A journal that does not read as a whole: nothing may be written to it or by it.
class JournalDamaged : public platform::Error {
 public:
  JournalDamaged(const std::string& path, uint64_t record, uint64_t line);
};

class UndoJournal {
 public:
  // "movie.m2v.tolva-undo" for "movie.m2v".
  static std::string PathFor(const std::string& video_path);

  // The journal of the video at `video_path`, held open without sharing until this object
  // ends; empty when there is none. kRead only reads it (info). Raises FileOpenError when it
  // cannot be opened, JournalDamaged when it is damaged, and Error when it is no journal of
  // this program.
  static UndoJournal Open(
      const std::string& video_path,
      platform::ExclusiveFile::Access access = platform::ExclusiveFile::Access::kReadWrite);

  const std::string& path() const { return path_; }
  const std::vector<JournalEntry>& records() const { return records_; }
  bool empty() const { return records_.empty(); }
  // The changes of a record, read again from the journal, in increasing position.
  std::vector<ByteChange> Changes(const JournalEntry& record) const;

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
  void Parse();
  void Create(const JournalRecord& record, JournalEntry& entry);
  void AppendTo(const JournalRecord& record, JournalEntry& entry);
  void AppendLine(const std::string& line);
  void CutTornEnd();

  std::string path_;
  std::optional<platform::ExclusiveFile> file_;
  std::vector<JournalEntry> records_;
  int version_ = 2;
  uint64_t valid_size_ = 0;  // bytes up to the end of the last whole line that counts
};

}  // namespace tolva
