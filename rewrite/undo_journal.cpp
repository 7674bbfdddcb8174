/*
 * Reads and writes the undo journal's text. Open loads the file, and Parse keeps the leading run
 * of whole, checksum-valid records. valid_size_ marks the end of the last line that counts.
 * Append, MarkApplied and MarkUndoing first cut off anything past valid_size_, then write there,
 * flush, and advance it. DropNewest cuts the file back to the newest record's offset, or removes
 * the file when no record is left. records_ mirrors the file. MarkApplied, MarkUndoing and
 * DropNewest act on the newest record, so they need at least one record and an open file.
 */
#include "rewrite/undo_journal.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/errors.h"
#include "platform/file_attributes.h"
#include "platform/new_file.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kJournalSuffix[] = ".tolva-undo";
constexpr std::string_view kHeaderLine = "tolva-undo 1";
constexpr std::string_view kRecordWord = "record ";
constexpr std::string_view kSizeWord = "size ";
constexpr std::string_view kChangeWord = "change ";
constexpr std::string_view kEndWord = "end ";
constexpr std::string_view kAppliedLine = "applied";
constexpr std::string_view kUndoLine = "undo";

// FNV-1a, 64 bits: enough to tell a whole record from one a crash tore or left holes in.
uint64_t Checksum(std::string_view text) {
  // The FNV-1a 64-bit offset basis; the multiplier below is its prime.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string Hex(uint64_t value, int digits) {
  // 16 hex digits of a uint64_t and the terminator fit in 20 bytes.
  char text[20];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

// The whole text must be a number: empty text, trailing characters and out-of-range values all
// fail.
template <typename T>
bool ReadNumber(std::string_view text, T& value, int base = 10) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

bool ReadChange(std::string_view line, ByteChange& change) {
  // Expects the position in decimal, then the old and new bytes as exactly two hex digits each.
  // Example: "change 122 80 82" gives position 122, old 0x80 and new 0x82. After "change ", "122
  // 80 82" is 9 characters, first is 3, and a space stands at index 6.
  if (!line.starts_with(kChangeWord)) return false;
  line.remove_prefix(kChangeWord.size());
  const size_t first = line.find(' ');
  if (first == std::string_view::npos || line.size() != first + 6 || line[first + 3] != ' ') {
    return false;
  }
  return ReadNumber(line.substr(0, first), change.position) &&
         ReadNumber(line.substr(first + 1, 2), change.old_value, 16) &&
         ReadNumber(line.substr(first + 4, 2), change.new_value, 16);
}

// One operation's text on one line, whatever the command held.
std::string OneLine(const std::string& text) {
  // A newline in the command could otherwise split a record or look like a journal line of its
  // own.
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

platform::Error NotAJournal(const std::string& path) {
  return platform::Error(Format(Tr("%s は Tolva の取り消し記録ではありません"), {path}));
}

}  // namespace

std::string UndoJournal::PathFor(const std::string& video_path) {
  return video_path + kJournalSuffix;
}

UndoJournal::UndoJournal(std::string path, std::optional<platform::ExclusiveFile> file)
    : path_(std::move(path)), file_(std::move(file)) {}

UndoJournal UndoJournal::Open(const std::string& video_path) {
  const std::string path = PathFor(video_path);
  // Without a file, the journal opens empty; Append creates the file.
  if (!platform::FileExists(path)) return UndoJournal(path, std::nullopt);
  auto file = platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kReadWrite);
  std::string text(static_cast<size_t>(file.Size()), '\0');
  // The text is cut to what was actually read.
  text.resize(file.ReadAt(0, {reinterpret_cast<uint8_t*>(text.data()), text.size()}));
  UndoJournal journal(path, std::move(file));
  journal.Parse(text);
  return journal;
}

void UndoJournal::Parse(const std::string& text) {
  // Whole lines only: a line without its newline is a torn end.
  std::vector<std::pair<std::string_view, uint64_t>> lines;  // each line and the offset after it
  // Each line's end offset lets valid_size_ and record offsets point just after that line.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    lines.emplace_back(std::string_view(text).substr(start, end - start), end + 1);
    start = end + 1;
  }
  // Text without the exact header line is not a journal at all, which is an error rather than an
  // empty journal.
  if (lines.empty() || lines[0].first != kHeaderLine) throw NotAJournal(path_);
  valid_size_ = lines[0].second;

  size_t i = 1;
  // The first record that is malformed ends the parse. It stays outside valid_size_, together with
  // everything after it, and the next write cuts it off.
  while (i < lines.size()) {
    const uint64_t record_start = valid_size_;
    JournalRecord record;
    record.offset = record_start;
    if (!lines[i].first.starts_with(kRecordWord)) break;
    record.operation = std::string(lines[i].first.substr(kRecordWord.size()));
    size_t k = i + 1;
    if (k >= lines.size() || !lines[k].first.starts_with(kSizeWord) ||
        !ReadNumber(lines[k].first.substr(kSizeWord.size()), record.video_size)) {
      break;
    }
    ++k;
    ByteChange change;
    while (k < lines.size() && ReadChange(lines[k].first, change)) {
      record.changes.push_back(change);
      ++k;
    }
    if (k >= lines.size() || !lines[k].first.starts_with(kEndWord)) break;
    const std::string_view end_line = lines[k].first.substr(kEndWord.size());
    const size_t space = end_line.find(' ');
    uint64_t count = 0;
    uint64_t checksum = 0;
    // The checksum covers the text from the "record" line through the last change line (or the
    // size line), which is the same span RecordText hashes.
    const uint64_t body_end = lines[k - 1].second;
    // The count on the end line must equal the number of change lines, so a record with lines
    // missing is rejected.
    if (space == std::string_view::npos || !ReadNumber(end_line.substr(0, space), count) ||
        !ReadNumber(end_line.substr(space + 1), checksum, 16) || count != record.changes.size() ||
        checksum !=
            Checksum(std::string_view(text).substr(record_start, body_end - record_start))) {
      break;
    }
    valid_size_ = lines[k].second;
    i = k + 1;
    // The marks are optional and read in this order: "applied" first, then "undo".
    if (i < lines.size() && lines[i].first == kAppliedLine) {
      record.applied = true;
      valid_size_ = lines[i++].second;
    }
    if (i < lines.size() && lines[i].first == kUndoLine) {
      record.undoing = true;
      valid_size_ = lines[i++].second;
    }
    records_.push_back(std::move(record));
  }
}

std::string UndoJournal::RecordText(const JournalRecord& record) {
  // `body` is exactly what the checksum covers; the end line is left out of it.
  std::string body = std::string(kRecordWord) + OneLine(record.operation) + "\n" +
                     std::string(kSizeWord) + std::to_string(record.video_size) + "\n";
  for (const ByteChange& change : record.changes) {
    body += std::string(kChangeWord) + std::to_string(change.position) + " " +
            Hex(change.old_value, 2) + " " + Hex(change.new_value, 2) + "\n";
  }
  return body + std::string(kEndWord) + std::to_string(record.changes.size()) + " " +
         Hex(Checksum(body), 16) + "\n";
}

void UndoJournal::Append(const JournalRecord& record) {
  const std::string text = RecordText(record);
  // The record is kept as the file holds it: its text on one line, with neither mark yet.
  JournalRecord kept = record;
  kept.operation = OneLine(record.operation);
  kept.applied = false;
  kept.undoing = false;
  if (!file_) {
    // Creating the file writes the header and the first record at once. Commit reports
    // kAlreadyExists when the file appeared meanwhile.
    platform::NewFile journal(path_);
    journal.Write(std::string(kHeaderLine) + "\n" + text);
    if (journal.Commit() == platform::NewFile::CommitResult::kAlreadyExists) {
      throw platform::Error(Format(Tr("取り消し記録 %s がほかから作られました"), {path_}));
    }
    file_ = platform::ExclusiveFile::Open(path_, platform::ExclusiveFile::Access::kReadWrite);
    // The first record starts right after the header line and its newline.
    kept.offset = kHeaderLine.size() + 1;
    valid_size_ = file_->Size();
  } else {
    // What a crash left after the last whole record goes, so that nothing stands between.
    if (file_->Size() != valid_size_) file_->Truncate(valid_size_);
    kept.offset = valid_size_;
    file_->WriteAt(valid_size_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    file_->Flush();
    // valid_size_ now points past this record, which is where marks or the next record go.
    valid_size_ += text.size();
  }
  records_.push_back(std::move(kept));
}

void UndoJournal::AppendLine(const std::string& line) {
  const std::string text = line + "\n";
  // Needs file_ open, so a record must have been appended or loaded first.
  if (file_->Size() != valid_size_) file_->Truncate(valid_size_);
  file_->WriteAt(valid_size_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  file_->Flush();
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
  // The newest record's offset is the start of its "record" line, so cutting there also removes
  // its marks.
  const uint64_t offset = records_.back().offset;
  records_.pop_back();
  if (records_.empty()) {
    // The file is closed before it is removed; after that, the next Append creates a new journal.
    file_.reset();
    platform::RemoveFile(path_);
    valid_size_ = 0;
    return;
  }
  file_->Truncate(offset);
  file_->Flush();
  valid_size_ = offset;
}

}  // namespace tolva
