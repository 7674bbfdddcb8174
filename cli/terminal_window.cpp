/*
 * Carries the main window's calls onto a terminal: results go to standard output, errors and
 * warnings to standard error, and progress to one line of standard error that is erased before any
 * other line is written. Messages and status texts are held rather than printed, until the next
 * output shows they were not the file's last line or EndFile decides where that line belongs.
 * BeginFile must come before each file, since it clears the panels, the held line, the result flag
 * and the progress.
 */
#include "cli/terminal_window.h"

#include <algorithm>

#include "cli/console.h"
#include "cli/report_format.h"
#include "operation/error_report.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva::cli {

namespace {

constexpr char kWarningPrefix[] = N_("警告: ");

// A message box's line break becomes a blank: one message, one line.
std::string OneLine(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR before an LF is dropped so that the pair becomes one blank: "a\r\nb" gives "a b". A
    // lone CR is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line.push_back(text[i] == '\n' ? ' ' : text[i]);
  }
  return line;
}

// What reaches the terminal shows every byte and moves no cursor: control characters from file
// names and journals (an ESC, a BEL) written as \xNN; the line breaks between lines kept.
std::string Printable(const std::string& text) {
  std::string printable;
  // start may equal the size, so the text after the last newline is processed even when it is
  // empty, and each newline is kept between the escaped pieces.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    printable += platform::PrintableText(std::string_view(text).substr(start, end - start));
    if (end < text.size()) printable += '\n';
    start = end + 1;
  }
  return printable;
}

}  // namespace

TerminalWindow::TerminalWindow(Settings settings, std::FILE* out, std::FILE* err)
    : settings_(settings), out_(out), err_(err) {}

void TerminalWindow::BeginFile(const std::string& path) {
  path_ = path;
  panels_[0].clear();
  panels_[1].clear();
  last_line_.clear();
  last_status_.clear();
  progress_ = -1;
  result_printed_ = false;
  offsets.Clear();
}

void TerminalWindow::EndFile(bool ended_normally) {
  // The held line of a file that did not end normally is its refusal or error, so it goes to
  // standard error even under --quiet or --json.
  if (holding_ && !ended_normally) {
    holding_ = false;
    PrintLine(err_, held_message_);
  }
  TellHeldMessage();
  ClearProgressLine();
}

void TerminalWindow::TellHeldMessage() {
  if (!holding_) return;
  holding_ = false;
  if (!settings_.quiet && !settings_.json) PrintLine(out_, held_message_);
}

void TerminalWindow::PrintLine(std::FILE* stream, const std::string& text) {
  TellHeldMessage();
  ClearProgressLine();
  last_line_ = text;
  const std::string prefix = settings_.name_files ? path_ + ": " : std::string();
  WriteText(stream, Printable(prefix + OneLine(text)) + "\n");
}

void TerminalWindow::ClearProgressLine() {
  if (!progress_drawn_) return;
  // Returns to column zero, then erases to the end of the line.
  WriteText(err_, "\r\033[K");
  progress_drawn_ = false;
}

void TerminalWindow::ReportError(const std::string& message) {
  PrintLine(err_, ErrorReportText(message));
}

void TerminalWindow::ReportWarning(const std::string& text) {
  PrintLine(err_, Tr(kWarningPrefix) + text);
}

void TerminalWindow::PrintResult(const std::string& text) {
  TellHeldMessage();
  ClearProgressLine();
  WriteText(out_, Printable(text));
  result_printed_ = true;
}

void TerminalWindow::SetPanelText(int panel, const std::string& text) {
  // Any panel but 0 is taken as panel 1.
  std::string& shown = panels_[panel == 0 ? 0 : 1];
  if (shown == text) return;
  shown = text;
  if (text.empty()) return;
  if (panel == 1) {
    // The rate a check found: the result of check, printed as "FILE: NAME" even under --quiet.
    TellHeldMessage();
    ClearProgressLine();
    WriteText(out_,
              Printable(settings_.json ? CheckJson(path_, text) : path_ + ": " + text + "\n"));
    result_printed_ = true;
  } else {
    last_status_ = text;
    Hold(text);
  }
}

void TerminalWindow::SetProgress(int percent) {
  percent = std::clamp(percent, 0, 100);
  // The -1 set by BeginFile makes each file's first percent draw.
  if (percent == progress_) return;
  progress_ = percent;
  if (!settings_.show_progress || settings_.quiet) return;
  WriteText(err_, "\r\033[K" + Printable(path_) + " " + std::to_string(percent) + "%");
  progress_drawn_ = true;
}

void TerminalWindow::ShowMessage(const std::string& text) { Hold(text); }

void TerminalWindow::Hold(const std::string& text) {
  TellHeldMessage();
  held_message_ = text;
  holding_ = true;
  last_line_ = text;
}

std::string TerminalWindow::OutcomeText(bool done) const {
  return OneLine(done && !last_status_.empty() ? last_status_ : last_line_);
}

}  // namespace tolva::cli
