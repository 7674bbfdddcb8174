#include "app/main_form.h"

#include <exception>

#include "rewrite/change_frame_rate.h"
#include "rewrite/frame_rate_table.h"
#include "rewrite/restore.h"

namespace tolva::app {

MainForm::MainForm() {
  // The main window's own operations enable and disable its buttons themselves.
  slot_.Listen([this](bool busy, const void* holder) {
    if (holder != this) EnableOperationButtons(!busy);
  });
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

void MainForm::Button2Click() {
  if (slot_.Busy()) return;
  ClearOffsetList();
  SetPanelText(0, "");
  SetPanelText(1, "");
  // The engine keeps its own copy: choosing another file meanwhile changes nothing.
  const std::string path = CurrentPath();
  if (path.empty()) return;
  RunExclusively(OperationButton::kRun, [&] { ChangeFrameRate(*this, path); });
}

void MainForm::Button3Click() {
  if (slot_.Busy()) return;
  RunExclusively(OperationButton::kRestore, [this] { RestoreFrameRate(*this); });
}

void MainForm::RunExclusively(OperationButton started_by, const std::function<void()>& operation) {
  // Run and Restore stay disabled while either runs: the offset list belongs to one operation.
  if (!slot_.Take(this)) return;
  operation_running_ = true;
  EnableOperationButtons(false);
  struct End {
    MainForm* form;
    OperationButton started_by;
    ~End() {
      form->DropQueuedInput();
      form->slot_.Free();
      form->operation_running_ = false;
      form->EnableOperationButtons(true);
      form->FocusOperationButton(started_by);
    }
  } end{this, started_by};
  operation();
}

void MainForm::Dispatch(const std::function<void()>& handler) {
  ++dispatch_depth_;
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorReport(e.what());
  }
  --dispatch_depth_;
  CloseIfAsked();
}

void MainForm::CloseIfAsked() {
  // A close asked for during an operation ends the program now that it is over, its messages
  // and error report shown.
  if (dispatch_depth_ == 0 && close_requested_ && !slot_.Busy()) {
    close_requested_ = false;
    CloseNow();
  }
}

bool MainForm::FormCloseQuery() {
  // An operation is never cut short: the window stays until it has ended.
  if (!slot_.Busy()) return true;
  close_requested_ = true;
  return false;
}

}  // namespace tolva::app
