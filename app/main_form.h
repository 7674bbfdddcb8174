// The main window's logic that does not depend on a toolkit: the Run and Restore handlers, one
// operation at a time, the error report of a handler, closing deferred until an operation has
// ended, and the offset list. The Qt and the Win32 TForm1 derive from it and supply only what
// is their toolkit's: the controls, the message boxes, the event queue.
#pragma once

#include <functional>
#include <string>

#include "app/operation_slot.h"
#include "rewrite/offset_list.h"

namespace tolva::app {

// The buttons that start an operation.
enum class OperationButton { kRun, kRestore };

class MainForm : public OffsetListWindow {
 public:
  // The offset list, as the window's design names it; never shown.
  OffsetList& ListBox1 = offsets;

  MainForm();
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  // Run: clears the offset list and both panels, then converts the current file (or checks its
  // rate). Restore: writes the original bytes back. Neither starts while an operation runs.
  void Button2Click();
  void Button3Click();

  // Runs a handler; an error that escapes it is shown in the error report. When the outermost
  // one returns and a close was asked for during an operation, the window closes now.
  void Dispatch(const std::function<void()>& handler);
  // Asked when the user closes the window: true when it may close now; during an operation
  // false, and the window closes once the operation has ended, its messages shown.
  bool FormCloseQuery();
  bool IsOperationRunning() const { return operation_running_; }

  // One operation at a time across the program's windows. While another window's operation
  // runs, Run and Restore are disabled and a close waits for its end.
  OperationSlot& Operations() { return slot_; }
  // Another window's handler has returned: a close asked for during its operation happens now.
  void CloseIfAsked();

  // The message box of an error: caption "Tolva", stop icon, one OK button, and the error's
  // text with the full-stop rule.
  virtual void ShowErrorReport(const std::string& message) = 0;

  // Panel 0, or 1 for any other number; a text equal to the one shown is not set again, so
  // that a status bar is not repainted once a pass for nothing.
  void SetPanelText(int panel, const std::string& text) final;
  // False for a code without a radio button.
  bool IsRateChecked(int code) const final;

 protected:
  ~MainForm() override = default;

  // Shows `text` in status panel 0 or 1.
  virtual void ShowPanelText(int panel, const std::string& text) = 0;
  // Whether the radio button of code 1..7 is the selected one.
  virtual bool IsRateButtonChecked(int code) const = 0;
  // Enables or disables Run and Restore together.
  virtual void EnableOperationButtons(bool enabled) = 0;
  // Handles or removes the input that waited while the operation handled no events, with Run
  // and Restore still disabled, so that none of it starts another operation.
  virtual void DropQueuedInput() = 0;
  // Gives the focus back to the button that started the operation (disabling it moved it on).
  virtual void FocusOperationButton(OperationButton button) = 0;
  // Closes the window and ends the program.
  virtual void CloseNow() = 0;

 private:
  void RunExclusively(OperationButton started_by, const std::function<void()>& operation);

  std::string panels_[2];
  OperationSlot slot_;
  bool operation_running_ = false;
  bool close_requested_ = false;
  int dispatch_depth_ = 0;
};

}  // namespace tolva::app
