#include "cli/run.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/terminal_window.h"
#include "rewrite/change_frame_rate.h"
#include "rewrite/restore.h"

namespace tolva::cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

bool EndedNormally(ChangeOutcome outcome) {
  return outcome == ChangeOutcome::kConverted || outcome == ChangeOutcome::kCheckOnly ||
         outcome == ChangeOutcome::kAlreadyAtTarget;
}

// One file, as Run or Restore would take it; true when it ended normally.
bool ProcessFile(const Command& command, TerminalWindow& window, const std::string& path) {
  window.BeginFile(path);
  bool ok = false;
  try {
    if (command.action == Action::kRestore) {
      ok = RestoreFrameRate(window) == RestoreOutcome::kRestored;
    } else {
      ok = EndedNormally(ChangeFrameRate(window, path));
    }
  } catch (const std::exception& e) {
    window.ReportError(e.what());
  }
  window.EndFile();
  return ok;
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments) {
  PrepareConsole();
  Command command;
  try {
    command = ParseArguments(arguments);
  } catch (const UsageError& e) {
    WriteText(stderr, std::string("tolva-cli: ") + e.what() + "\nTry 'tolva-cli --help'.\n");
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
                         .name_files = command.files.size() > 1,
                         .show_progress = IsConsole(stderr)},
                        stdout, stderr);

  int status = kExitOk;
  for (const std::string& path : command.files) {
    if (!ProcessFile(command, window, path)) status = kExitFailed;
  }
  return status;
}

}  // namespace tolva::cli
