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
#include "platform/errors.h"
#include "platform/file_attributes.h"
#include "text/translation.h"

namespace tolva::cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

bool EndedNormally(ChangeOutcome outcome) {
  return outcome == ChangeOutcome::kConverted || outcome == ChangeOutcome::kCheckOnly ||
         outcome == ChangeOutcome::kAlreadyAtTarget;
}

constexpr char kRefusedByWarnings[] = N_("警告があるため変換しませんでした (--strict)");

// info: the report of one file; true when the file holds a sequence header.
// A damaged journal does not keep the stream's report back: it is printed, and the damage told
// after it.
bool Report(const Command& command, TerminalWindow& window, const std::string& path) {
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
  return report.first_header.has_value() && !damage;
}

// convert: the report is made in the scan's own passes, so the file is read once. What the
// conversion cannot do is told once the scan is complete, before anything is written; under
// --strict the conversion is then refused. A scan that ends early (the file declares the rate
// already) converts nothing, and has nothing to warn of.
bool Convert(const Command& command, TerminalWindow& window, const std::string& path) {
  const ChangeOutcome outcome = ChangeFrameRate(window, path, [&](const StreamReport& report) {
    for (const Warning& warning : report.warnings) window.ReportWarning(warning.message);
    if (command.strict && !report.warnings.empty()) {
      window.ReportError(Tr(kRefusedByWarnings));
      return false;
    }
    return true;
  });
  return EndedNormally(outcome);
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

bool Journaled(const JournaledCommand& journaled, OperationHost& host, const std::string& path) {
  return RunJournaledOperation(host, path, journaled.text, journaled.planner, journaled.stream) !=
         JournaledEnd::kReadOnly;
}

bool Undo(const Command& command, OperationHost& host, const std::string& path) {
  const UndoEnd end = UndoOperations(host, path, command.all);
  return end == UndoEnd::kUndone || end == UndoEnd::kFinishedInterrupted;
}

// One file, as Run or Restore would take it; true when it ended normally.
bool ProcessFile(const Command& command, const std::optional<JournaledCommand>& journaled,
                 TerminalWindow& window, const std::string& path) {
  window.BeginFile(path);
  if (path.empty()) {
    // The window has nothing to do without a current file; a command line named one, though.
    window.ReportError(Tr(kEmptyPath));
    window.EndFile(false);
    return false;
  }
  bool ok = false;
  try {
    switch (command.action) {
      case Action::kRestore:
        ok = RestoreFrameRate(window) == RestoreOutcome::kRestored;
        break;
      case Action::kInfo:
        ok = Report(command, window, path);
        break;
      case Action::kConvert:
        ok = Convert(command, window, path);
        break;
      case Action::kPulldown:
      case Action::kTimecodes:
      case Action::kSet:
        ok = Journaled(*journaled, window, path);
        break;
      case Action::kUndo:
        ok = Undo(command, window, path);
        break;
      default:
        ok = EndedNormally(ChangeFrameRate(window, path));
        break;
    }
  } catch (const std::exception& e) {
    window.ReportError(e.what());
  }
  window.EndFile(ok);
  return ok;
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

  TerminalWindow window({.rate_code = command.rate_code,
                         .check_only = command.action == Action::kCheck,
                         .quiet = command.quiet,
                         .json = command.json,
                         .name_files = command.files.size() > 1,
                         .show_progress = IsConsole(stderr)},
                        stdout, stderr);

  const std::optional<JournaledCommand> journaled = JournaledCommandOf(command);
  int status = kExitOk;
  for (const std::string& path : command.files) {
    if (!ProcessFile(command, journaled, window, path)) status = kExitFailed;
  }
  return status;
}

}  // namespace tolva::cli
