#include "cli/run.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "analysis/stream_reading.h"
#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/report_format.h"
#include "cli/terminal_window.h"
#include "conversion/change_frame_rate.h"
#include "conversion/restore.h"
#include "conversion/restore_file.h"
#include "journal/journaled_operation.h"
#include "journal/journaled_request.h"
#include "journal/undo_journal.h"
#include "operation/batch_outcome.h"
#include "operation/video_files.h"
#include "platform/errors.h"
#include "platform/file_attributes.h"
#include "text/translation.h"

namespace tolva::cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

FileOutcomeKind KindOf(ChangeOutcome outcome) {
  switch (outcome) {
    case ChangeOutcome::kConverted:
      return FileOutcomeKind::kDone;
    case ChangeOutcome::kCheckOnly:
    case ChangeOutcome::kAlreadyAtTarget:
      return FileOutcomeKind::kUnchanged;
    default:
      return FileOutcomeKind::kRefused;
  }
}

bool EndedNormally(FileOutcomeKind kind) {
  return kind == FileOutcomeKind::kDone || kind == FileOutcomeKind::kUnchanged;
}

constexpr char kRefusedByWarnings[] = N_("警告があるため変換しませんでした (--strict)");

// info: the report of one file; refused when the file holds no sequence header. A damaged
// journal does not keep the stream's report back: it is printed, and the damage told after it.
FileOutcomeKind Report(const Command& command, TerminalWindow& window, const std::string& path) {
  const StreamReport report = AnalyseStream(window, path, command.stream);
  FileHistory history;
  if (const std::string restore = RestoreFilePath(path); platform::FileExists(restore)) {
    history.restore_file = restore;
  }
  std::optional<std::string> damage;
  try {
    history.undo_journal = JournaledOperations(path);
  } catch (const JournalDamaged& e) {
    damage = e.what();
    history.undo_journal_damaged = true;
  }
  window.PrintResult(command.json ? ReportJson(path, report, history)
                                  : ReportText(path, report, history) +
                                        (command.files.size() > 1 ? "\n" : ""));
  if (damage) window.ReportError(*damage);
  return report.first_header.has_value() && !damage ? FileOutcomeKind::kUnchanged
                                                    : FileOutcomeKind::kRefused;
}

// convert: the report is made in the scan's own passes, so the file is read once. What the
// conversion cannot do is told once the scan is complete, before anything is written; under
// --strict the conversion is then refused. A scan that ends early (the file declares the rate
// already) converts nothing, and has nothing to warn of.
FileOutcomeKind Convert(const Command& command, TerminalWindow& window, const std::string& path) {
  const ChangeOutcome outcome = ChangeFrameRate(window, path, [&](const StreamReport& report) {
    for (const Warning& warning : report.warnings) window.ReportWarning(warning.message);
    if (command.strict && !report.warnings.empty()) {
      window.ReportError(Tr(kRefusedByWarnings));
      return false;
    }
    return true;
  });
  return KindOf(outcome);
}

constexpr char kEmptyPath[] = N_("ファイル名が空です");

// A journaled command: its request, built once for every file it names, gives the journal's
// text and the planner. It needs no more of the terminal than a host.
struct JournaledCommand {
  std::string text;
  OperationPlanner planner;
  std::optional<uint16_t> stream;
};

std::optional<JournaledCommand> JournaledCommandOf(const Command& command) {
  if (command.action != Action::kPulldown && command.action != Action::kTimecodes &&
      command.action != Action::kSet) {
    return {};
  }
  const JournaledRequest request = RequestOf(command);
  return JournaledCommand{OperationText(request), PlannerOf(request), request.stream};
}

FileOutcomeKind Journaled(const JournaledCommand& journaled, OperationHost& host,
                          const std::string& path) {
  switch (RunJournaledOperation(host, path, journaled.text, journaled.planner, journaled.stream)) {
    case JournaledEnd::kDone:
    case JournaledEnd::kFinishedInterrupted:
      return FileOutcomeKind::kDone;
    case JournaledEnd::kNothingToChange:
      return FileOutcomeKind::kUnchanged;
    case JournaledEnd::kReadOnly:
      break;
  }
  return FileOutcomeKind::kRefused;
}

// Nothing to undo is a refusal, as it has always ended with exit status 1.
FileOutcomeKind Undo(const Command& command, OperationHost& host, const std::string& path) {
  const UndoEnd end = UndoOperations(host, path, command.all);
  return end == UndoEnd::kUndone || end == UndoEnd::kFinishedInterrupted
             ? FileOutcomeKind::kDone
             : FileOutcomeKind::kRefused;
}

FileOutcomeKind Restore(TerminalWindow& window) {
  return RestoreFrameRate(window) == RestoreOutcome::kRestored ? FileOutcomeKind::kDone
                                                               : FileOutcomeKind::kRefused;
}

FileOutcomeKind Dispatch(const Command& command, const std::optional<JournaledCommand>& journaled,
                         TerminalWindow& window, const std::string& path) {
  // A folder is left in the list only when it gave no video file: say why.
  if (IsFolder(path)) RefuseFolder(path);
  switch (command.action) {
    case Action::kRestore:
      return Restore(window);
    case Action::kInfo:
      return Report(command, window, path);
    case Action::kConvert:
      return Convert(command, window, path);
    case Action::kPulldown:
    case Action::kTimecodes:
    case Action::kSet:
      return Journaled(*journaled, window, path);
    case Action::kUndo:
      return Undo(command, window, path);
    default:
      return KindOf(ChangeFrameRate(window, path));
  }
}

// One file, as Run or Restore would take it.
FileOutcome ProcessFile(const Command& command, const std::optional<JournaledCommand>& journaled,
                        TerminalWindow& window, const std::string& path) {
  window.BeginFile(path);
  FileOutcome outcome{path, FileOutcomeKind::kRefused, ""};
  if (path.empty()) {
    // The window has nothing to do without a current file; a command line named one, though.
    window.ReportError(Tr(kEmptyPath));
  } else {
    try {
      outcome.kind = Dispatch(command, journaled, window, path);
    } catch (const std::exception& e) {
      window.ReportError(e.what());
      outcome.kind = KindOfError(e);
    }
  }
  window.EndFile(EndedNormally(outcome.kind));
  outcome.text = window.OutcomeText(outcome.kind == FileOutcomeKind::kDone);
  // info and check answer in JSON with their results; the other commands with the outcome, and
  // so do info and check for a file they have no result for (one that does not open, say), so
  // that every file named has its line.
  const bool gives_result = command.action == Action::kInfo || command.action == Action::kCheck;
  if (command.json && (!gives_result || !window.ResultPrinted())) {
    window.PrintResult(OutcomeJson(outcome));
  }
  return outcome;
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments) {
  PrepareConsole();
  Command command;
  try {
    command = ParseArguments(arguments);
  } catch (const UsageError& e) {
    WriteText(stderr, "tolva-cli: " + platform::PrintableText(e.what()) + "\n" +
                          Tr("'tolva-cli --help' で使い方を表示します。") + "\n");
    return kExitUsage;
  }
  if (command.action == Action::kHelp) {
    WriteText(stdout, HelpText());
    return kExitOk;
  }
  if (command.action == Action::kVersion) {
    WriteText(stdout, VersionText());
    return kExitOk;
  }

  bool folder_named = false;
  for (const std::string& path : command.files) folder_named |= IsFolder(path);
  command.files = ExpandPaths(command.files, command.recursive);

  TerminalWindow window({.rate_code = command.rate_code,
                         .check_only = command.action == Action::kCheck,
                         .quiet = command.quiet,
                         .json = command.json,
                         .name_files = command.files.size() > 1 || folder_named,
                         .show_progress = IsConsole(stderr)},
                        stdout, stderr);

  const std::optional<JournaledCommand> journaled = JournaledCommandOf(command);
  std::vector<FileOutcome> outcomes;
  int status = kExitOk;
  for (const std::string& path : command.files) {
    outcomes.push_back(ProcessFile(command, journaled, window, path));
    if (!EndedNormally(outcomes.back().kind)) status = kExitFailed;
  }
  // The summary is for people: JSON carries each file's outcome, --quiet wants no more lines.
  if (outcomes.size() > 1 && !command.json && !command.quiet) {
    for (const std::string& line : BatchSummaryLines(outcomes)) window.PrintResult(line + "\n");
  }
  return status;
}

}  // namespace tolva::cli
