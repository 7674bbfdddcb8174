#include "app/main_form.h"

#include "analysis/frame_rate_table.h"
#include "conversion/change_frame_rate.h"
#include "conversion/restore.h"

namespace tolva::app {

MainForm::MainForm() : OperationWindow(slot_) {
  // The main window's own operations enable and disable its buttons themselves.
  ListenToOtherOperations([this](bool busy) { EnableOperationButtons(!busy); });
}

void MainForm::SetPanelText(int panel, const std::string& text) {
  const int shown_in = panel == 0 ? 0 : 1;
  if (panels_[shown_in] == text) return;
  panels_[shown_in] = text;
  ShowPanelText(shown_in, text);
}

bool MainForm::IsRateChecked(int code) const {
  return IsChoosableRate(code) && IsRateButtonChecked(code);
}

void MainForm::SetCurrentFile(const std::string& path) {
  ShowCurrentFile(path);
  for (const std::function<void()>& listener : file_listeners_) listener();
}

void MainForm::ListenToCurrentFile(std::function<void()> listener) {
  file_listeners_.push_back(std::move(listener));
}

void MainForm::PulldownTimeCodesClick() {
  if (open_edit_window_) open_edit_window_();
}

void MainForm::Button2Click() {
  if (AnyOperationRuns()) return;
  ClearOffsetList();
  SetPanelText(0, "");
  SetPanelText(1, "");
  // The engine keeps its own copy: choosing another file meanwhile changes nothing.
  const std::string path = CurrentPath();
  if (path.empty()) return;
  RunExclusively(OperationButton::kRun, [&] { ChangeFrameRate(*this, path); });
}

void MainForm::Button3Click() {
  if (AnyOperationRuns()) return;
  RunExclusively(OperationButton::kRestore, [this] { RestoreFrameRate(*this); });
}

void MainForm::RunExclusively(OperationButton started_by, const std::function<void()>& operation) {
  // Run and Restore stay disabled while either runs: the offset list belongs to one operation.
  RunHoldingSlot(
      QueuedInput::kDropped,
      [&] {
        operation_running_ = true;
        EnableOperationButtons(false);
        operation();
      },
      [&] {
        operation_running_ = false;
        EnableOperationButtons(true);
        FocusOperationButton(started_by);
      });
}

void MainForm::Dispatch(const std::function<void()>& handler) {
  RunHandler(handler);
  CloseIfAsked();
}

void MainForm::CloseIfAsked() {
  // A close asked for during an operation ends the program now that it is over, its messages
  // and error report shown.
  if (!InHandler() && close_requested_ && !AnyOperationRuns()) {
    close_requested_ = false;
    CloseNow();
  }
}

bool MainForm::FormCloseQuery() {
  // An operation is never cut short: the window stays until it has ended.
  if (!AnyOperationRuns()) return true;
  close_requested_ = true;
  return false;
}

}  // namespace tolva::app
