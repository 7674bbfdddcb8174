/*
 * Reads one file into a FileRow and orders rows for the list. ReadFileRow first clears every
 * field, then analyses the stream, loads its journal and builds the summary, timeline and columns
 * from the report. The analysis is stored only after all of that has worked. A platform::Error or
 * running out of memory becomes the row's unreadable text instead of escaping. The helpers turn
 * the report into the short column texts, and RowLess sorts by one column.
 */
#include "app/file_row.h"

#include <algorithm>
#include <exception>
#include <new>

#include "analysis/field_cadence.h"
#include "analysis/header_fields.h"
#include "analysis/rate_fraction.h"
#include "journal/journaled_operation.h"
#include "operation/video_files.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva::app {

namespace {

// Shown in any column that has no value.
constexpr char kNone[] = "-";

// Short enough for the list's column; the same letters in every language.
std::string ContainerWords(demux::ContainerKind kind) {
  switch (kind) {
    case demux::ContainerKind::kElementary:
      return "ES";
    case demux::ContainerKind::kSystem:
      return "MPEG-1 PS";
    case demux::ContainerKind::kProgram:
      return "PS";
    case demux::ContainerKind::kTransport:
      return "TS";
    case demux::ContainerKind::kTransport192:
      return "M2TS";
    case demux::ContainerKind::kUnknown:
      break;
  }
  // Reached by kUnknown and by any value the switch does not name.
  return Tr("不明");
}

std::string FieldsLine(const StreamReport& report) {
  // An empty line tells ReadFileRow to add no header-fields line to the summary.
  if (!report.fields || !report.mpeg) return {};
  const HeaderFields& f = *report.fields;
  std::string line =
      Format(Tr("%dx%d、アスペクト比 %s"), {std::to_string(f.width), std::to_string(f.height),
                                            AspectMeaning(f.aspect_code, *report.mpeg == 2)});
  if (f.bit_rate) {
    line += Format(Tr("、ビットレート %d bit/s"), {std::to_string(*f.bit_rate)});
  }
  if (f.vbv_bytes)
    line += Format(Tr("、VBV バッファ %d KiB"), {std::to_string(*f.vbv_bytes / 1024)});
  if (f.display_width && f.display_height) {
    line += Format(Tr("、表示サイズ %dx%d"),
                   {std::to_string(*f.display_width), std::to_string(*f.display_height)});
  }
  return line;
}

void FillColumns(FileRow& row, const StreamReport& report) {
  auto& c = row.columns;
  c[static_cast<int>(RowColumn::kContainer)] = ContainerWords(report.container_kind);
  c[static_cast<int>(RowColumn::kDeclared)] =
      report.first_header ? report.first_header->rate : std::string(kNone);
  // A rate that changes partway through wins over plays_at, so a single rate is shown only for a
  // steady stream.
  c[static_cast<int>(RowColumn::kPlaysAt)] = !report.rate_changes.empty()
                                                 ? std::string(Tr("途中で変わる"))
                                             : report.plays_at ? RateNameNear(*report.plays_at)
                                                               : std::string(kNone);
  c[static_cast<int>(RowColumn::kCadence)] =
      report.pictures == 0 ? std::string(kNone)
                           : CadenceText(report.cadence, report.cadence_in_frames);
  c[static_cast<int>(RowColumn::kAspect)] =
      report.fields && report.mpeg ? AspectMeaning(report.fields->aspect_code, *report.mpeg == 2)
                                   : std::string(kNone);
}

}  // namespace

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReadFileRow(OperationHost& host, FileRow& row) {
  // Every field is reset first, so a re-read, failed or not, keeps nothing from the previous read.
  row.stale = false;
  row.unreadable.clear();
  row.journal.clear();
  row.summary = {};
  row.timeline = {};
  row.analysis.reset();
  row.pictures = 0;
  row.columns.assign(kRowColumns, kNone);
  row.columns[static_cast<int>(RowColumn::kName)] = FileNameOf(row.path);
  // Blank rather than "-", so that a row with no journal shows an empty undo column.
  row.columns[static_cast<int>(RowColumn::kUndoable)] = "";
  try {
    // A folder stays in the list only when it gave no video: the row says why.
    if (IsFolder(row.path)) RefuseFolder(row.path);
    auto analysis = std::make_shared<StreamAnalysis>(AnalyseStreamLayout(host, row.path));
    row.journal = JournaledOperations(row.path);
    row.summary = SummarisePulldown(analysis->report, analysis->layout, row.journal);
    if (const std::string fields = FieldsLine(analysis->report); !fields.empty()) {
      row.summary.lines.insert(row.summary.lines.begin(), fields);
    }
    // Both lines go in at the front, so the container line comes first and the header-fields line
    // second.
    row.summary.lines.insert(
        row.summary.lines.begin(),
        Format(Tr("コンテナ: %s"), {ContainerWords(analysis->report.container_kind)}));
    row.timeline = TimelineOf(analysis->report, analysis->layout);
    row.pictures = analysis->report.pictures;
    FillColumns(row, analysis->report);
    // Moved in last, so a failure in any earlier step leaves the analysis null.
    row.analysis = std::move(analysis);
  } catch (const platform::Error& e) {
    row.unreadable = e.what();
  } catch (const std::bad_alloc&) {
    row.unreadable = Tr("メモリが足りないため読めません");
  }
  // A failure drops any partly built summary and journal, so an unreadable row offers nothing to
  // undo.
  if (!row.unreadable.empty()) {
    row.summary = {};
    row.summary.lines = {row.unreadable};
    row.journal.clear();
    row.columns[static_cast<int>(RowColumn::kContainer)] = Tr("読めません");
  } else if (!row.journal.empty()) {
    // For example, a journal of 3 operations shows "3 件".
    row.columns[static_cast<int>(RowColumn::kUndoable)] =
        Format(Tr("%d 件"), {std::to_string(row.journal.size())});
  }
}

std::vector<std::string> RowColumnCaptions() {
  return {Tr("ファイル"), Tr("コンテナ"),     Tr("宣言"),    Tr("再生"),
          Tr("繰り返し"), Tr("アスペクト比"), Tr("取り消し")};
}

bool RowLess(const FileRow& a, const FileRow& b, RowColumn column) {
  const auto& x = a.columns[static_cast<int>(column)];
  const auto& y = b.columns[static_cast<int>(column)];
  // Sorts by count, not by text: as text, "10 件" would sort before "9 件".
  if (column == RowColumn::kUndoable && a.journal.size() != b.journal.size()) {
    return a.journal.size() < b.journal.size();
  }
  if (x != y) return x < y;
  // Rows whose texts are equal are ordered by path, so the order does not depend on their earlier
  // positions.
  return a.path < b.path;
}

}  // namespace tolva::app
