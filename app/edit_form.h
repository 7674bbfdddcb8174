// The edit window's logic that does not depend on a toolkit. The window edits the main window's
// current file by journaled operations (pulldown and time codes so far): it shows what the file
// holds, which operations and buttons the file allows with the reason where it does not, and
// has the Run and Undo handlers, one operation at a time across the windows. Its constructor is
// where it attaches to the main window: it hears of a new current file and of the other window's
// operations, and is what the main window's menu item opens. The Qt and the Win32 EditWindow
// derive from it and supply the controls, the message boxes and the event queue.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/stream_reading.h"
#include "app/main_form.h"
#include "app/operation_window.h"
#include "app/pulldown_summary.h"
#include "journal/journaled_request.h"
#include "operation/operation_host.h"

namespace tolva::app {

enum class PulldownOperation { kApply, kRemove, kTimeCodes };

// What the user has chosen in the window.
struct PulldownChoices {
  PulldownOperation operation = PulldownOperation::kApply;
  int to_code = 4;               // apply: the rate to declare
  std::optional<int> from_code;  // the pictures' own rate; empty: the declared one
  bool top_field_first = true;
  DropFrame drop_frame = DropFrame::kAuto;
  std::string start;  // "HH:MM:SS:FF"; blank keeps the first GOP's label
};

// What each control allows now.
struct PulldownControlStates {
  OperationChoice apply;  // the three operations, each with why not
  OperationChoice remove;
  OperationChoice time_codes;
  OperationChoice run;            // Run, for the choices made
  bool undo = false;              // Undo last and Undo all: the journal holds an operation
  bool pulldown_options = false;  // rate to declare, source rate, field order: apply only
};

// The request the choices make; raises Error for a start time code that does not parse.
JournaledRequest RequestOf(const PulldownChoices& choices);

class EditForm : public OperationHost, public OperationWindow {
 public:
  explicit EditForm(MainForm& main);
  EditForm(const EditForm&) = delete;
  EditForm& operator=(const EditForm&) = delete;

  // Handlers. Each may raise; Dispatch shows what escapes in the error report.
  // The window has been shown: it reads the current file.
  void FormShow();
  void FormHide() { shown_ = false; }
  // The main window's current file has changed: read when no operation runs, else after it.
  void CurrentFileChanged();
  // A control changed: the states are worked out again, without reading the file.
  void ChoicesChanged();
  void RunClick();
  void UndoLastClick();
  void UndoAllClick();
  // Reads the file again if it has changed since it was read (queued by QueueRefresh).
  void RefreshIfStale();
  // Makes `path` the main window's current file, as a drop on this window does.
  void SetCurrentFile(const std::string& path) { main_.SetCurrentFile(path); }

  void Dispatch(const std::function<void()>& handler);
  // Asked when the user closes the window: during its own operation false, and the window
  // hides once the operation has ended.
  bool FormCloseQuery();

  const PulldownControlStates& States() const { return states_; }
  const std::vector<std::string>& SummaryLines() const { return summary_.lines; }
  const std::string& ShownFile() const { return file_; }

  // The host of this window's operations: the status is the window's status line.
  void SetStatus(const std::string& text) final { ShowStatus(text); }
  // The main window's current file, which this window works on.
  std::string CurrentPath() const { return main_.CurrentPath(); }

 protected:
  ~EditForm() override = default;

  // The main window, whose message boxes this window's read alike.
  MainForm& Main() const { return main_; }

  virtual PulldownChoices Choices() const = 0;
  virtual void ShowFile(const std::string& path) = 0;
  virtual void ShowSummary(const std::vector<std::string>& lines) = 0;
  virtual void ShowStates(const PulldownControlStates& states) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  // Has RefreshIfStale run from the event loop, once the handler now running has returned.
  virtual void QueueRefresh() = 0;
  virtual void HideNow() = 0;
  // Shows the window, or brings it to the front: the main window's menu item.
  virtual void ShowOrRaise() = 0;

 private:
  // Runs `operation` holding the slot, its error shown before the slot is freed, and the file
  // read again afterwards.
  void RunExclusively(const std::function<void()>& operation);
  // Reads the current file for the summary; the caller holds the slot.
  void Examine();
  void UpdateStates();
  OperationChoice RunState() const;

  MainForm& main_;
  std::string file_;                        // the file the summary is of
  std::optional<StreamAnalysis> analysis_;  // of file_, when it could be read
  std::vector<std::string> journal_;
  PulldownSummary summary_;
  std::string unreadable_;  // why file_ could not be read
  PulldownControlStates states_;
  bool stale_ = true;
  bool shown_ = false;
  bool close_requested_ = false;
};

}  // namespace tolva::app
