// The main-window operations on a terminal: messages and status texts become lines on standard
// output, progress one updating line on standard error when it is a terminal. Nothing waits for
// a key. The last line of a file, a message or a status, is its outcome: on standard output
// when the file ended normally, on standard error (even under --quiet) when it was refused.
#pragma once

#include <cstdio>
#include <string>

#include "conversion/offset_list.h"

namespace tolva::cli {

class TerminalWindow : public OffsetListWindow {
 public:
  struct Settings {
    int rate_code = 0;        // the "radio button" that is checked
    bool check_only = false;  // check: report the declared rate only
    bool quiet = false;       // only errors, warnings, and check's results
    bool json = false;        // results as JSON Lines, and nothing else on standard output
    bool name_files = false;  // start every line with the file's path
    bool show_progress = false;
  };

  TerminalWindow(Settings settings, std::FILE* out, std::FILE* err);

  // Starts on the next file: the state a Run or Restore starts from.
  void BeginFile(const std::string& path);
  // Ends the progress line of the file, if one was drawn, and tells its last message where
  // `ended_normally` says it belongs.
  void EndFile(bool ended_normally = true);
  // The error report: the message with the full-stop rule, on standard error.
  void ReportError(const std::string& message);
  // What a conversion cannot do for the file, on standard error, even under --quiet.
  void ReportWarning(const std::string& text);
  // A command's result (info's report), on standard output, even under --quiet.
  void PrintResult(const std::string& text);
  // What became of the file so far: the last status for one done, else its last line (the
  // refusal, the error, "nothing to change").
  std::string OutcomeText(bool done) const;
  // Whether the file gave a result on standard output (info's report, check's rate).
  bool ResultPrinted() const { return result_printed_; }

  void SetPanelText(int panel, const std::string& text) override;
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override {}
  bool IsRateChecked(int code) const override { return code == settings_.rate_code; }
  bool IsCheckOnly() const override { return settings_.check_only; }
  std::string CurrentPath() const override { return path_; }

 private:
  void PrintLine(std::FILE* stream, const std::string& text);
  void ClearProgressLine();
  // A message or status is held until the next output or the file's end shows whether it was
  // the outcome.
  void Hold(const std::string& text);
  // A held line that more output followed was not the outcome: it goes out as any line does.
  void TellHeldMessage();

  Settings settings_;
  std::FILE* out_;
  std::FILE* err_;
  std::string path_;
  std::string panels_[2];
  std::string held_message_;  // the file's last line while nothing has followed it
  std::string last_line_;     // the file's last message, status or error, held or told
  std::string last_status_;   // the file's last status (panel 0) that was not empty
  bool holding_ = false;
  bool result_printed_ = false;
  int progress_ = -1;
  bool progress_drawn_ = false;
};

}  // namespace tolva::cli
