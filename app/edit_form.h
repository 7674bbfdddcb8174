// The edit window's logic that does not depend on a toolkit. The window edits a list of files by
// journaled operations: pulldown applied or removed, time codes rewritten, header fields set.
// It holds the files (the main window's current file joins the list; more are dropped or added),
// shows what each holds in its row, and the selected file's summary and timeline; it works out
// which operations and buttons the selection allows, with the reason where it does not; Run and
// the two Undo buttons act on the selected rows one file after another, with one gauge for the
// whole batch, a Stop that ends it after the current file, and one summary at the end. One
// operation at a time across the windows. The Qt and the Win32 EditWindow derive from it and
// supply the controls, the message boxes and the event queue.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/file_row.h"
#include "app/main_form.h"
#include "app/operation_window.h"
#include "journal/journaled_request.h"
#include "operation/batch_outcome.h"
#include "operation/operation_host.h"

namespace tolva::app {

enum class EditOperation { kApply, kRemove, kTimeCodes, kSetFields };

// What the user has chosen in the window.
struct EditChoices {
  EditOperation operation = EditOperation::kApply;
  int to_code = 4;               // apply: the rate to declare
  std::optional<int> from_code;  // apply: the pictures' own rate; empty: the declared one
  bool top_field_first = true;
  // Time codes, for the pulldown operations as for their own.
  DropFrame drop_frame = DropFrame::kAuto;
  std::string start;  // "HH:MM:SS:FF"; blank keeps the first GOP's label
  // Header fields; each blank or empty one is left as it is.
  std::optional<DisplayRatio> aspect;
  std::string display_size;   // "720x480"
  std::string bit_rate_kbps;  // kbit/s, digits
  std::string vbv_kib;        // KiB, digits
  std::optional<mpeg::ColourDescription> colour;
};

// What each control allows now.
struct EditControlStates {
  OperationChoice apply;  // the operations, each with why not
  OperationChoice remove;
  OperationChoice time_codes;
  OperationChoice set_fields;
  OperationChoice run;    // Run, for the choices made
  std::string run_note;   // how many of the selected files Run would change
  bool undo = false;      // Undo last and Undo all: a selected file's journal holds an operation
  bool stop = false;      // a batch runs: Stop ends it after the current file
  bool edit_list = true;  // Add and Remove: no operation or read runs
  bool remove_files = false;       // rows are selected
  bool pulldown_options = false;   // rate to declare, source rate, field order: apply only
  bool time_code_options = false;  // drop frame, start
  bool field_options = false;      // the header fields
};

// The request the choices make; raises Error, in window words, for a value that does not parse.
JournaledRequest RequestOf(const EditChoices& choices);

class EditForm : public OperationHost, public OperationWindow {
 public:
  explicit EditForm(MainForm& main);
  EditForm(const EditForm&) = delete;
  EditForm& operator=(const EditForm&) = delete;

  // Handlers. Each may raise; Dispatch shows what escapes in the error report.
  // The window has been shown: it reads the files not read yet.
  void FormShow();
  void FormHide() { shown_ = false; }
  // The main window's current file has changed: it joins the list, selected alone.
  void CurrentFileChanged();
  // A control or the selection changed: the states are worked out again, without reading.
  void ChoicesChanged();
  void SelectionChanged();
  // Files dropped or chosen in the file dialog; folders give the video files in them.
  void AddFiles(const std::vector<std::string>& paths);
  void RemoveClick();
  void RunClick();
  void StopClick();
  void UndoLastClick();
  void UndoAllClick();
  // Reads the rows that have changed since they were read (queued by QueueRefresh).
  void RefreshIfStale();
  // Makes `path` the main window's current file, as a drop of one file on this window does.
  void SetCurrentFile(const std::string& path) { main_.SetCurrentFile(path); }

  void Dispatch(const std::function<void()>& handler);
  // Asked when the user closes the window: during its own operation false, and the window
  // hides once the operation has ended.
  bool FormCloseQuery();

  const std::vector<FileRow>& Rows() const { return rows_; }
  const FileRow* RowById(int id) const;
  const EditControlStates& States() const { return states_; }
  // What the summary shows: the selected file's, several files' count, or a batch's outcome.
  const std::vector<std::string>& SummaryLines() const { return summary_; }
  // The file the summary and the timeline are of: the one selected row; empty otherwise.
  const std::string& ShownFile() const { return shown_file_; }
  const std::vector<FileOutcome>& LastBatch() const { return last_batch_; }

  // The host of this window's operations: the status is the window's status line.
  void SetStatus(const std::string& text) final { ShowStatus(text); }
  // The main window's current file.
  std::string CurrentPath() const { return main_.CurrentPath(); }

 protected:
  ~EditForm() override = default;

  MainForm& Main() const { return main_; }

  virtual EditChoices Choices() const = 0;
  // The ids of the selected rows.
  virtual std::vector<int> SelectedIds() const = 0;
  // Selects exactly these rows.
  virtual void SelectIds(const std::vector<int>& ids) = 0;
  // The list's rows changed (added, removed or read again): shows them all.
  virtual void ShowRows(const std::vector<FileRow>& rows) = 0;
  virtual void ShowSummary(const std::string& file, const std::vector<std::string>& lines) = 0;
  // Null: no single file selected, or it could not be read.
  virtual void ShowTimeline(const StreamTimeline* timeline) = 0;
  virtual void ShowStates(const EditControlStates& states) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  // Has RefreshIfStale run from the event loop, once the handler now running has returned.
  virtual void QueueRefresh() = 0;
  virtual void HideNow() = 0;
  // Shows the window, or brings it to the front and gives it the focus: the menu item.
  virtual void ShowOrRaise() = 0;

 private:
  class BatchHost;
  using FileWork = std::function<FileOutcome(OperationHost& host, const std::string& path)>;

  // Runs `work` on each selected row, holding the slot; then reads those rows again and shows
  // the outcome: the file's own message for one file, one summary for several.
  void RunBatch(const FileWork& work);
  // Undo last, or Undo all, on each selected row.
  void Undo(bool all);
  void ReadStale();
  FileRow* MutableRow(int id);
  std::vector<const FileRow*> SelectedRows() const;
  OperationChoice RowState(const FileRow& row, const JournaledRequest& request) const;
  OperationChoice Across(const std::vector<const FileRow*>& rows,
                         const std::function<OperationChoice(const FileRow&)>& state) const;
  void ShowSelection();
  void UpdateStates();
  void KeepWithinBudget(FileRow& row);

  MainForm& main_;
  std::vector<FileRow> rows_;
  int next_id_ = 1;
  std::vector<std::string> summary_;
  std::string shown_file_;
  std::vector<FileOutcome> last_batch_;
  bool batch_shown_ = false;  // the summary shows the last batch until the selection changes
  EditControlStates states_;
  bool shown_ = false;
  bool close_requested_ = false;
  bool batch_runs_ = false;
  bool stop_requested_ = false;
  size_t batch_size_ = 0;
};

}  // namespace tolva::app
