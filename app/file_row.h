// One file of the edit window's list: what one read of it found, shown as the row's columns,
// the summary of the selected file and its timeline; the analysis itself is kept (within a
// budget the list sets) so that the window can plan each choice exactly before Run is offered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/stream_reading.h"
#include "app/pulldown_summary.h"
#include "app/stream_timeline.h"
#include "operation/operation_host.h"

namespace tolva::app {

enum class RowColumn { kName, kContainer, kDeclared, kPlaysAt, kCadence, kAspect, kUndoable };
inline constexpr int kRowColumns = 7;

struct FileRow {
  int id = 0;  // stays the row's while the list changes around it
  std::string path;
  bool stale = true;                 // not read since it was added or last changed
  std::string unreadable;            // why it could not be read
  std::vector<std::string> journal;  // the undoable operations, newest first
  PulldownSummary summary;
  std::vector<std::string> columns = std::vector<std::string>(kRowColumns);
  StreamTimeline timeline;
  uint64_t pictures = 0;
  // Null when it could not be read, or when the list's budget did not keep it.
  std::shared_ptr<const StreamAnalysis> analysis;
};

// Reads the file at `row.path` once: its summary, columns, timeline and journal. What cannot be
// read is told in `unreadable`, the summary and the columns, not raised.
void ReadFileRow(OperationHost& host, FileRow& row);

// The column captions, in RowColumn order, in the user's language.
std::vector<std::string> RowColumnCaptions();

// The order of two rows by a column: by their texts, numbers by value, the path last.
bool RowLess(const FileRow& a, const FileRow& b, RowColumn column);

// The last part of a path, either separator.
std::string FileNameOf(const std::string& path);

}  // namespace tolva::app
