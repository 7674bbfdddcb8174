/*
 * Reads and writes the undo journal as plain text, one line at a time. Parse reads the file once
 * through LineReader and builds an OpenRecord for each record: TakeBodyLine checks each body line,
 * and EndLineMatches checks the end line against a running checksum. valid_size_ moves only past
 * lines that count: the header, end lines and mark lines. WriteRecord sends pieces to a sink and
 * folds them into the same checksum, so RecordText, Create and AppendTo produce the same bytes
 * that Parse accepts. Every write to an existing journal first cuts the file back to valid_size_,
 * and Changes rereads a record's changes between its offset and end_offset rather than keeping
 * them in memory.
 */
#include "journal/undo_journal.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

#include "journal/named_write_error.h"
#include "platform/file_attributes.h"
#include "platform/new_file.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kJournalSuffix[] = ".tolva-undo";
constexpr std::string_view kHeaderStem = "tolva-undo ";
constexpr std::string_view kHeaderLine = "tolva-undo 2";
// Points at the version digit right after "tolva-undo ", which AppendTo overwrites in place to
// turn format 1 into format 2; this only works while the version is a single character.
constexpr uint64_t kVersionOffset = kHeaderStem.size();
constexpr std::string_view kRecordWord = "record ";
constexpr std::string_view kSizeWord = "size ";
constexpr std::string_view kFingerprintWord = "fingerprint ";
constexpr std::string_view kChangeWord = "change ";
constexpr std::string_view kEndWord = "end ";
constexpr std::string_view kAppliedLine = "applied";
constexpr std::string_view kUndoLine = "undo";
// No line Tolva writes is longer; a longer one is no part of the format.
constexpr size_t kLongestLine = 4096;
// Used both as LineReader's buffer size and as the point at which WriteRecord flushes a piece, so
// reading and writing each hold about a mebibyte at most.
constexpr size_t kReadSize = 1 << 20;
constexpr char kCannotCreate[] = N_("取り消し記録 %s を作れません: %s");
constexpr char kCannotWrite[] = N_("取り消し記録 %s に書き込めません: %s");

// FNV-1a, 64 bits: enough to tell a whole record from one a crash or an edit left holes in.
constexpr uint64_t kChecksumStart = 0xcbf29ce484222325ull;
// Chainable: feeding the previous hash continues over concatenated text, so Checksum(Checksum(h,
// "ab"), "c") equals Checksum(h, "abc"). This is why Parse, hashing each line and then "\n", gets
// the value WriteRecord got by hashing whole pieces.
uint64_t Checksum(uint64_t hash, std::string_view text) {
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Zero-padded lowercase hex; for example Hex(0x0e, 2) gives "0e". The 20-byte buffer holds the 16
// digits of a checksum plus the terminator.
std::string Hex(uint64_t value, int digits) {
  char text[20];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

template <typename T>
bool ReadNumber(std::string_view text, T& value, int base = 10) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

bool ReadChange(std::string_view line, ByteChange& change) {
  if (!line.starts_with(kChangeWord)) return false;
  line.remove_prefix(kChangeWord.size());
  const size_t first = line.find(' ');
  // After "change " the text must be "<decimal> hh hh": two hex pairs, each after one space. For
  // "7 34 14", first is 1, the size is 7 = 1 + 6 and index 4 holds the second space.
  if (first == std::string_view::npos || line.size() != first + 6 || line[first + 3] != ' ') {
    return false;
  }
  uint64_t position = 0;
  uint8_t old_value = 0;
  uint8_t new_value = 0;
  if (!ReadNumber(line.substr(0, first), position) || position >= ByteChange::kPositionLimit ||
      !ReadNumber(line.substr(first + 1, 2), old_value, 16) ||
      !ReadNumber(line.substr(first + 4, 2), new_value, 16)) {
    return false;
  }
  change = {position, old_value, new_value};
  return true;
}

// One operation's text on one line, whatever the command held.
std::string OneLine(const std::string& text) {
  // Keeps the operation on its "record" line; a newline in the command would otherwise start a
  // line that Parse reads as part of the format.
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

platform::Error NotAJournal(const std::string& path) {
  return platform::Error(
      Format(Tr("%s は Tolva の取り消し記録ではありません"), {platform::PrintableText(path)}));
}

struct Line {
  std::string_view text;
  // start and end are byte offsets into the journal; end counts the newline, so it is where the
  // next line starts.
  uint64_t start = 0;  // of its first byte in the journal
  uint64_t end = 0;    // after its newline
  // Set when the line runs past kLongestLine; its text is then only what was gathered before the
  // limit was crossed.
  bool overlong = false;
};

// The whole lines of a part of the journal, read a mebibyte at a time, so that a journal of any
// length costs the same memory.
class LineReader {
 public:
  LineReader(const platform::ExclusiveFile& file, uint64_t from, uint64_t to)
      : file_(file), next_read_(from), to_(to), line_start_(from), buffer_(kReadSize) {}

  // The next line ended by a newline; false at the end of the part.
  bool Next(Line& line) {
    // A line's text points into buffer_ or carry_, so it stays valid only until the next call to
    // Next; callers that keep it must copy it.
    carry_.clear();
    size_t length = 0;
    bool overlong = false;
    for (;;) {
      const void* found = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
      const size_t take =
          found ? static_cast<const char*>(found) - (buffer_.data() + begin_) : end_ - begin_;
      length += take;
      if (length > kLongestLine) overlong = true;
      // A line found wholly inside the current buffer is returned as a view without copying; a
      // line spread over refills is gathered in carry_ instead.
      const bool direct = found && carry_.empty() && !overlong;
      // Once a line is overlong nothing more is appended, which keeps memory bounded however long
      // the line gets.
      if (!direct && !overlong) carry_.append(buffer_.data() + begin_, take);
      if (found) {
        line.text =
            direct ? std::string_view(buffer_.data() + begin_, take) : std::string_view(carry_);
        line.start = line_start_;
        line.end = line_start_ + length + 1;
        line.overlong = overlong;
        line_start_ = line.end;
        begin_ += take + 1;
        return true;
      }
      begin_ = end_;
      if (!Refill()) {
        // The part ended without a newline; a non-empty remainder is kept for Parse to judge with
        // TornMark.
        partial_ = length > 0;
        partial_text_ = overlong ? std::string() : carry_;
        return false;
      }
    }
  }
  // After Next gave false: whether the part ended in a line without its newline, and its text.
  bool partial() const { return partial_; }
  const std::string& partial_text() const { return partial_text_; }

 private:
  bool Refill() {
    if (next_read_ >= to_) return false;
    const auto want = static_cast<size_t>(std::min<uint64_t>(kReadSize, to_ - next_read_));
    const size_t got = file_.ReadAt(next_read_, {reinterpret_cast<uint8_t*>(buffer_.data()), want});
    // A file shorter than `to` ends the part here instead of looping on empty reads.
    if (got == 0) return false;
    next_read_ += got;
    begin_ = 0;
    end_ = got;
    return true;
  }

  const platform::ExclusiveFile& file_;
  uint64_t next_read_;
  uint64_t to_;
  uint64_t line_start_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  std::string carry_;
  bool partial_ = false;
  std::string partial_text_;
};

// A record being read, up to its end line.
struct OpenRecord {
  JournalEntry entry;
  uint64_t checksum = kChecksumStart;
  bool has_size = false;
  uint64_t next_position = 0;   // changes come in increasing position
  // Damage is held until the end line arrives: a record with a bad line but no end line is what a
  // crash leaves and counts for nothing, while one that reaches its end line is refused at its
  // first bad line.
  uint64_t first_bad_line = 0;  // 0 while every line reads
};

// Takes one line of a record's body; false when it is no such line.
bool TakeBodyLine(OpenRecord& record, std::string_view text, int version) {
  // The first body line must be the size. A fingerprint is allowed only in format 2, at most once
  // and before any change. Change positions must strictly increase; next_position is the previous
  // position plus one, so a second change at 7 after one at 7 is refused.
  JournalEntry& entry = record.entry;
  if (!record.has_size) {
    record.has_size =
        text.starts_with(kSizeWord) && ReadNumber(text.substr(kSizeWord.size()), entry.video_size);
    return record.has_size;
  }
  if (text.starts_with(kFingerprintWord)) {
    VideoFingerprint fingerprint;
    if (version < 2 || entry.fingerprint || entry.change_count > 0 ||
        !VideoFingerprint::FromText(text.substr(kFingerprintWord.size()), fingerprint)) {
      return false;
    }
    entry.fingerprint = fingerprint;
    return true;
  }
  ByteChange change;
  if (!ReadChange(text, change) || change.position < record.next_position) return false;
  record.next_position = change.position + 1;
  ++entry.change_count;
  return true;
}

bool EndLineMatches(const OpenRecord& record, std::string_view text) {
  text.remove_prefix(kEndWord.size());
  const size_t space = text.find(' ');
  uint64_t count = 0;
  uint64_t checksum = 0;
  // The end line must read "end <count> <16 hex digits>", so its size is space + 17. The count
  // must equal the changes taken, and the checksum must equal the one over every line from
  // "record" to the last body line.
  return space != std::string_view::npos && ReadNumber(text.substr(0, space), count) &&
         text.size() == space + 17 && ReadNumber(text.substr(space + 1), checksum, 16) &&
         record.has_size && count == record.entry.change_count && checksum == record.checksum;
}

// Whether a last line without its newline can be what a crash left of a line being written.
bool TornMark(std::string_view text) {
  // Accepts a cut prefix of a mark line or of "record ", such as "appl", or a "record " line cut
  // short; any other text without a newline, such as "xyz", is damage.
  return kAppliedLine.starts_with(text) || kUndoLine.starts_with(text) ||
         kRecordWord.starts_with(text) || text.starts_with(kRecordWord);
}

// Writes a record's text in pieces, each through `emit`; gives where its end line starts,
// counted from the record's first byte.
uint64_t WriteRecord(const JournalRecord& record,
                     const std::function<void(std::string_view)>& emit) {
  std::string piece;
  uint64_t checksum = kChecksumStart;
  uint64_t written = 0;
  const auto flush = [&] {
    checksum = Checksum(checksum, piece);
    written += piece.size();
    emit(piece);
    piece.clear();
  };
  piece += std::string(kRecordWord) + OneLine(record.operation) + "\n";
  piece += std::string(kSizeWord) + std::to_string(record.video_size) + "\n";
  if (record.fingerprint) {
    piece += std::string(kFingerprintWord) + record.fingerprint->Text() + "\n";
  }
  for (const ByteChange& change : record.changes) {
    piece += std::string(kChangeWord) + std::to_string(change.position) + " " +
             Hex(change.old_value, 2) + " " + Hex(change.new_value, 2) + "\n";
    // Flushing by size bounds memory for records with many changes; each flush adds the piece to
    // the checksum before emitting it.
    if (piece.size() >= kReadSize) flush();
  }
  flush();
  // The end line is emitted after the final flush and is never hashed. Its start is `written`
  // bytes from the record's first byte, which Create and AppendTo take as end_offset.
  emit(std::string(kEndWord) + std::to_string(record.changes.size()) + " " + Hex(checksum, 16) +
       "\n");
  return written;
}

}  // namespace

JournalDamaged::JournalDamaged(const std::string& path, uint64_t record, uint64_t line)
    : platform::Error(Format(
          Tr("取り消し記録 %s は %d 番目の記録 (%d 行目) が壊れているため、動画にも取り消し記録"
             "にも何もしません。動画と取り消し記録の写しを別の場所に保管してください。それより"
             "前の記録は読めます"),
          {platform::PrintableText(path), std::to_string(record), std::to_string(line)})) {}

std::string UndoJournal::PathFor(const std::string& video_path) {
  return video_path + kJournalSuffix;
}

UndoJournal::UndoJournal(std::string path, std::optional<platform::ExclusiveFile> file)
    : path_(std::move(path)), file_(std::move(file)) {}

UndoJournal UndoJournal::Open(const std::string& video_path,
                              platform::ExclusiveFile::Access access) {
  const std::string path = PathFor(video_path);
  // A video without a journal gets an object with no file; Append then creates one.
  if (!platform::FileExists(path)) return UndoJournal(path, std::nullopt);
  UndoJournal journal(path, platform::ExclusiveFile::Open(path, access));
  journal.Parse();
  return journal;
}

void UndoJournal::Parse() {
  LineReader reader(*file_, 0, file_->Size());
  Line line;
  if (!reader.Next(line) || !line.text.starts_with(kHeaderStem) ||
      (line.text != kHeaderLine && line.text != "tolva-undo 1")) {
    throw NotAJournal(path_);
  }
  // The header has been checked to be one of the two exact lines, so its last character is the
  // digit 1 or 2.
  version_ = line.text.back() - '0';
  valid_size_ = line.end;
  uint64_t line_number = 1;
  std::optional<OpenRecord> open;
  const auto damaged = [&](uint64_t record, uint64_t at) {
    // Damage found before any record is reported as record 1.
    return JournalDamaged(path_, std::max<uint64_t>(record, 1), at);
  };
  while (reader.Next(line)) {
    ++line_number;
    const std::string_view text = line.text;
    if (open) {
      if (text.starts_with(kEndWord)) {
        if (open->first_bad_line != 0) throw damaged(open->entry.number, open->first_bad_line);
        if (!EndLineMatches(*open, text)) throw damaged(open->entry.number, line_number);
        open->entry.end_offset = line.start;
        records_.push_back(std::move(open->entry));
        open.reset();
        // valid_size_ passes a record only at its end line, so a record without one stays beyond
        // it and CutTornEnd removes it.
        valid_size_ = line.end;
        continue;
      }
      // A second record inside one: no crash leaves that.
      if (text.starts_with(kRecordWord)) throw damaged(open->entry.number, line_number);
      if ((line.overlong || !TakeBodyLine(*open, text, version_)) && open->first_bad_line == 0) {
        open->first_bad_line = line_number;
      }
      // Every body line is hashed, even a bad one, in the same way WriteRecord hashed it.
      open->checksum = Checksum(Checksum(open->checksum, text), "\n");
      continue;
    }
    const uint64_t next = records_.size() + 1;
    if (text.starts_with(kRecordWord)) {
      // Each operation completes or rolls back the one before it first.
      if (!records_.empty() && (!records_.back().applied || records_.back().undoing)) {
        throw damaged(next, line_number);
      }
      open.emplace();
      open->entry.operation = std::string(text.substr(kRecordWord.size()));
      open->entry.number = next;
      open->entry.offset = line.start;
      open->checksum = Checksum(Checksum(open->checksum, text), "\n");
    } else if (text == kAppliedLine && !records_.empty() && !records_.back().applied) {
      records_.back().applied = true;
      valid_size_ = line.end;
    } else if (text == kUndoLine && !records_.empty() && records_.back().applied &&
               !records_.back().undoing) {
      records_.back().undoing = true;
      valid_size_ = line.end;
    } else {
      // Reports the newest record, or 1 when there is none; this covers a second "applied" line,
      // "undo" before "applied", and unknown lines.
      throw damaged(records_.empty() ? 1 : records_.size(), line_number);
    }
  }
  // What follows the last whole line: a record without its end line, or a line cut short, is
  // what a crash leaves while it is written; it counts for nothing.
  if (!open && reader.partial() && !TornMark(reader.partial_text())) {
    throw damaged(records_.size() + 1, line_number + 1);
  }
}

std::vector<ByteChange> UndoJournal::Changes(const JournalEntry& record) const {
  std::vector<ByteChange> changes;
  changes.reserve(record.change_count);
  LineReader reader(*file_, record.offset, record.end_offset);
  Line line;
  ByteChange change;
  while (reader.Next(line)) {
    // Lines between offset and end_offset that are not change lines, namely the record, size and
    // fingerprint lines, are skipped.
    if (ReadChange(line.text, change)) changes.push_back(change);
  }
  // The journal is held without sharing since it was read; anything else is a failing disk.
  if (changes.size() != record.change_count) throw JournalDamaged(path_, record.number, 0);
  return changes;
}

std::string UndoJournal::RecordText(const JournalRecord& record) {
  std::string text;
  WriteRecord(record, [&](std::string_view piece) { text += piece; });
  return text;
}

void UndoJournal::CutTornEnd() {
  // Truncates only when the file has bytes beyond the last counted line.
  if (file_->Size() != valid_size_) file_->Truncate(valid_size_);
}

void UndoJournal::Append(const JournalRecord& record) {
  JournalEntry entry{.operation = OneLine(record.operation),
                     .video_size = record.video_size,
                     .fingerprint = record.fingerprint,
                     .change_count = record.changes.size(),
                     .number = records_.size() + 1};
  // The entry joins records_ only after the write has returned.
  if (!file_) {
    WritingTo(path_, kCannotCreate, [&] { Create(record, entry); });
  } else {
    WritingTo(path_, kCannotWrite, [&] { AppendTo(record, entry); });
  }
  records_.push_back(std::move(entry));
}

void UndoJournal::Create(const JournalRecord& record, JournalEntry& entry) {
  platform::NewFile journal(path_);
  journal.Write(std::string(kHeaderLine) + "\n");
  // The record starts right after the header line and its newline.
  entry.offset = kHeaderLine.size() + 1;
  entry.end_offset =
      entry.offset + WriteRecord(record, [&](std::string_view piece) { journal.Write(piece); });
  // The new journal is committed only if no file took its name meanwhile; otherwise nothing is
  // overwritten and an error is raised.
  if (journal.Commit() == platform::NewFile::CommitResult::kAlreadyExists) {
    throw platform::Error(
        Format(Tr("取り消し記録 %s がほかから作られました"), {platform::PrintableText(path_)}));
  }
  file_ = platform::ExclusiveFile::Open(path_, platform::ExclusiveFile::Access::kReadWrite);
  version_ = 2;
  // The file now holds the header and the whole record including its end line, so all of it
  // counts.
  valid_size_ = file_->Size();
}

void UndoJournal::AppendTo(const JournalRecord& record, JournalEntry& entry) {
  // What a crash left after the last whole line goes, so that nothing stands between.
  CutTornEnd();
  if (version_ < 2) {
    // The version digit is made durable before any record byte, so a reader that knows only format
    // 1 refuses the file rather than cut the new record.
    file_->WriteAt(kVersionOffset, {reinterpret_cast<const uint8_t*>("2"), 1});
    file_->Flush();
    version_ = 2;
  }
  entry.offset = valid_size_;
  entry.end_offset =
      entry.offset + WriteRecord(record, [&](std::string_view piece) {
        // valid_size_ advances with each piece, so the next piece is written right after the last
        // one.
        file_->WriteAt(valid_size_, {reinterpret_cast<const uint8_t*>(piece.data()), piece.size()});
        valid_size_ += piece.size();
      });
  file_->Flush();
}

void UndoJournal::AppendLine(const std::string& line) {
  const std::string text = line + "\n";
  WritingTo(path_, kCannotWrite, [&] {
    CutTornEnd();
    file_->WriteAt(valid_size_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    file_->Flush();
  });
  // Advanced only after the write call returns.
  valid_size_ += text.size();
}

void UndoJournal::MarkApplied() {
  AppendLine(std::string(kAppliedLine));
  records_.back().applied = true;
}

void UndoJournal::MarkUndoing() {
  AppendLine(std::string(kUndoLine));
  records_.back().undoing = true;
}

void UndoJournal::DropNewest() {
  const uint64_t offset = records_.back().offset;
  WritingTo(path_, kCannotWrite, [&] {
    if (records_.size() == 1) {
      // The exclusive handle is released before the file is removed; dropping the only record
      // removes the whole journal.
      file_.reset();
      platform::RemoveFile(path_);
    } else {
      // Cutting at the record's offset also removes its end line and any "applied" or "undo" line
      // after it.
      file_->Truncate(offset);
      file_->Flush();
    }
  });
  records_.pop_back();
  valid_size_ = records_.empty() ? 0 : offset;
}

}  // namespace tolva
