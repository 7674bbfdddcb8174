// The main window's logic that does not depend on a toolkit: the Run and Restore handlers, one
// operation at a time, closing deferred until an operation has ended, the offset list, and the
// current file, whose changes other windows hear. The Qt and the Win32 TForm1 derive from it and
// supply only what is their toolkit's: the controls, the message boxes, the event queue.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/operation_slot.h"
#include "app/operation_window.h"
#include "conversion/offset_list.h"

namespace tolva::app {

// The buttons that start an operation.
enum class OperationButton { kRun, kRestore };

class MainForm : public OffsetListWindow, public OperationWindow {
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
  // The menu item プルダウン/タイムコード: shows the window that edits the current file's
  // pulldown and time codes, through what that window has set here.
  void PulldownTimeCodesClick();
  void SetEditWindowOpener(std::function<void()> open) { open_edit_window_ = std::move(open); }

  // Makes `path` the current file, as Browse and a drop on either window do, and tells the
  // listeners.
  void SetCurrentFile(const std::string& path);
  // `listener` hears that the current file has changed. Like the slot's listeners and the
  // opener, it must last as long as the main window: start-up makes the edit window after the
  // main window and destroys it before.
  void ListenToCurrentFile(std::function<void()> listener);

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

  // Panel 0, or 1 for any other number; a text equal to the one shown is not set again, so
  // that a status bar is not repainted once a pass for nothing.
  void SetPanelText(int panel, const std::string& text) final;
  // False for a code without a radio button.
  bool IsRateChecked(int code) const final;

 protected:
  ~MainForm() override = default;

  // Shows `path` as the current file, where CurrentPath reads it back.
  virtual void ShowCurrentFile(const std::string& path) = 0;
  // Shows `text` in status panel 0 or 1.
  virtual void ShowPanelText(int panel, const std::string& text) = 0;
  // Whether the radio button of code 1..7 is the selected one.
  virtual bool IsRateButtonChecked(int code) const = 0;
  // Enables or disables Run and Restore together.
  virtual void EnableOperationButtons(bool enabled) = 0;
  // Gives the focus back to the button that started the operation (disabling it moved it on).
  virtual void FocusOperationButton(OperationButton button) = 0;
  // Closes the window and ends the program.
  virtual void CloseNow() = 0;

 private:
  void RunExclusively(OperationButton started_by, const std::function<void()>& operation);

  std::string panels_[2];
  // OperationWindow, a base, keeps a reference to it from before it is made and uses it only
  // afterwards.
  OperationSlot slot_;
  std::function<void()> open_edit_window_;
  std::vector<std::function<void()>> file_listeners_;
  bool operation_running_ = false;
  bool close_requested_ = false;
};

}  // namespace tolva::app
