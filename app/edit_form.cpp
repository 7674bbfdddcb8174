#include "app/edit_form.h"

#include <algorithm>
#include <exception>
#include <new>

#include "analysis/time_code_counting.h"
#include "journal/journaled_operation.h"
#include "operation/operation_texts.h"
#include "operation/video_files.h"
#include "platform/errors.h"
#include "platform/file_identity.h"
#include "text/translation.h"

namespace tolva::app {

namespace {

constexpr char kNoFile[] = N_("ファイルが選ばれていません");
constexpr char kWaiting[] = N_("ほかの操作が終わるのを待っています");
constexpr char kBadStart[] =
    N_("開始タイムコード '%s' が正しくありません (HH:MM:SS:FF の形で、空欄なら今のまま)");
constexpr char kBadDisplaySize[] = N_("表示サイズ '%s' が正しくありません (720x480 の形で)");
constexpr char kBadBitRate[] =
    N_("ビットレート '%s' が正しくありません (kbit/s の整数で、9800 なら 9.8 Mbit/s)");
constexpr char kBadVbv[] = N_("VBV バッファ '%s' が正しくありません (KiB の整数で)");
constexpr char kNoFieldChosen[] = N_("変える項目を選んでください");
constexpr char kStopped[] = N_("止めたため %d ファイルは行っていません");
// The pictures of the analyses the list keeps for planning, all rows together: about 200 MB.
// A file read beyond it is planned when Run is clicked, not before.
constexpr uint64_t kKeptPictures = 2'000'000;
// The lines of a batch's summary that its message box shows.
constexpr size_t kMostLinesInBox = 12;

OperationChoice Refused(const std::string& reason) { return {false, reason}; }

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Digits only, few enough to hold in 64 bits scaled; nothing for another text. A number the
// field cannot take is left to the planner, which says why.
std::optional<uint64_t> NumberOf(const std::string& text, size_t most_digits) {
  if (text.empty() || text.size() > most_digits ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(text);
}

void AddFieldChoices(const EditChoices& choices, HeaderFieldOptions& fields) {
  fields.aspect = choices.aspect;
  fields.colour = choices.colour;
  if (const std::string size = Trimmed(choices.display_size); !size.empty()) {
    const size_t x = size.find_first_of("xX");
    const auto width = NumberOf(size.substr(0, x), 5);
    const auto height = x == std::string::npos ? std::nullopt : NumberOf(size.substr(x + 1), 5);
    if (!width || !height) throw platform::Error(Format(Tr(kBadDisplaySize), {size}));
    fields.display_width = static_cast<int>(*width);
    fields.display_height = static_cast<int>(*height);
  }
  if (const std::string rate = Trimmed(choices.bit_rate_kbps); !rate.empty()) {
    const auto kbps = NumberOf(rate, 9);
    if (!kbps) throw platform::Error(Format(Tr(kBadBitRate), {rate}));
    fields.bit_rate = *kbps * 1000;
  }
  if (const std::string vbv = Trimmed(choices.vbv_kib); !vbv.empty()) {
    const auto kib = NumberOf(vbv, 9);
    if (!kib) throw platform::Error(Format(Tr(kBadVbv), {vbv}));
    fields.vbv_kib = *kib;
  }
  if (!fields.Any()) throw platform::Error(Tr(kNoFieldChosen));
}

}  // namespace

JournaledRequest RequestOf(const EditChoices& choices) {
  JournaledRequest request;
  switch (choices.operation) {
    case EditOperation::kApply:
      request.kind = JournaledKind::kApplyPulldown;
      request.to_code = choices.to_code;
      request.from_code = choices.from_code;
      request.top_field_first = choices.top_field_first;
      break;
    case EditOperation::kRemove:
      request.kind = JournaledKind::kRemovePulldown;
      break;
    case EditOperation::kTimeCodes:
      request.kind = JournaledKind::kTimeCodes;
      break;
    case EditOperation::kSetFields:
      request.kind = JournaledKind::kSetFields;
      AddFieldChoices(choices, request.fields);
      return request;  // time codes are not the header fields' business
  }
  request.time_codes.drop_frame = choices.drop_frame;
  if (const std::string start = Trimmed(choices.start); !start.empty()) {
    request.time_codes.start = ParseTimeCodeText(start);
    if (!request.time_codes.start) throw platform::Error(Format(Tr(kBadStart), {start}));
  }
  return request;
}

// The host of one file of a batch: the status line names the file, the gauge runs over the
// whole batch, and the file's messages are kept for the summary instead of shown.
class EditForm::BatchHost : public OperationHost {
 public:
  BatchHost(EditForm& form, size_t index, size_t count, const std::string& path)
      : form_(form),
        index_(index),
        count_(count),
        prefix_(count > 1 ? Format("(%d/%d) %s: ", {std::to_string(index + 1),
                                                    std::to_string(count), FileNameOf(path)})
                          : std::string()) {}

  void SetStatus(const std::string& text) override {
    status = text;
    form_.ShowStatus(text.empty() ? text : prefix_ + text);
  }
  void SetProgress(int percent) override {
    const int clamped = std::clamp(percent, 0, 100);
    form_.SetProgress(static_cast<int>((index_ * 100 + clamped) / count_));
  }
  // One file shows its messages as they come; a batch keeps them for its summary.
  void ShowMessage(const std::string& text) override {
    message = text;
    if (count_ == 1) form_.ShowMessage(text);
  }
  void ProcessMessages() override { form_.ProcessMessages(); }

  std::string status;
  std::string message;

 private:
  EditForm& form_;
  size_t index_;
  size_t count_;
  std::string prefix_;
};

EditForm::EditForm(MainForm& main) : OperationWindow(main.Operations()), main_(main) {
  ListenToOtherOperations([this](bool busy) {
    // Another window's operation may have changed a file: the rows are read again once it is
    // over.
    if (!busy) {
      for (FileRow& row : rows_) row.stale = true;
      if (shown_) QueueRefresh();
    }
    UpdateStates();
  });
  main.ListenToCurrentFile([this] { Dispatch([this] { CurrentFileChanged(); }); });
  main.SetEditWindowOpener([this] { ShowOrRaise(); });
}

const FileRow* EditForm::RowById(int id) const {
  const auto row =
      std::find_if(rows_.begin(), rows_.end(), [id](const FileRow& r) { return r.id == id; });
  return row == rows_.end() ? nullptr : &*row;
}

FileRow* EditForm::MutableRow(int id) { return const_cast<FileRow*>(RowById(id)); }

void EditForm::FormShow() {
  shown_ = true;
  // The main window's current file joins the list when the window opens (and whenever it
  // changes); the toolkit's controls exist by now.
  const std::string path = CurrentPath();
  if (!path.empty() &&
      std::none_of(rows_.begin(), rows_.end(), [&](const FileRow& r) { return r.path == path; })) {
    AddFiles({path});
    return;
  }
  RefreshIfStale();
}

void EditForm::CurrentFileChanged() {
  const std::string path = CurrentPath();
  if (path.empty()) return;
  const auto row =
      std::find_if(rows_.begin(), rows_.end(), [&](const FileRow& r) { return r.path == path; });
  if (row == rows_.end()) {
    AddFiles({path});
    return;
  }
  // The file may have been changed by the main window's operation meanwhile.
  row->stale = true;
  SelectIds({row->id});
  batch_shown_ = false;
  RefreshIfStale();
}

void EditForm::AddFiles(const std::vector<std::string>& paths) {
  // Files dropped while files are read or an operation runs join the list too: they are read
  // once the slot is free (a batch keeps the files it began with).
  std::vector<int> added;
  // A dropped folder is taken whole, its subfolders too (a disc's VIDEO_TS among them).
  for (const std::string& path : ExpandPaths(paths, true)) {
    if (path.empty()) continue;
    // A file already in the list, by this path or another (a link, a relative path), is not
    // added again: one file, one row, one journal.
    const std::optional<platform::FileIdentity> identity = platform::IdentityOf(path);
    const auto known = std::find_if(rows_.begin(), rows_.end(), [&](const FileRow& r) {
      return r.path == path || (identity && platform::IdentityOf(r.path) == identity);
    });
    if (known != rows_.end()) {
      added.push_back(known->id);
      continue;
    }
    FileRow row;
    row.id = next_id_++;
    row.path = path;
    row.columns[static_cast<int>(RowColumn::kName)] = FileNameOf(path);
    rows_.push_back(std::move(row));
    added.push_back(rows_.back().id);
  }
  ShowRows(rows_);
  if (!added.empty()) SelectIds(added);
  batch_shown_ = false;
  RefreshIfStale();
}

void EditForm::RemoveClick() {
  if (AnyOperationRuns()) return;
  const std::vector<int> selected = SelectedIds();
  std::erase_if(rows_, [&](const FileRow& r) {
    return std::find(selected.begin(), selected.end(), r.id) != selected.end();
  });
  ShowRows(rows_);
  SelectIds({});
  batch_shown_ = false;
  ShowSelection();
  UpdateStates();
}

void EditForm::RefreshIfStale() {
  const bool any_stale =
      std::any_of(rows_.begin(), rows_.end(), [](const FileRow& r) { return r.stale; });
  if (!shown_ || !any_stale) {
    ShowSelection();
    UpdateStates();
    return;
  }
  // A read, not an operation: input that waited meanwhile is left for the event loop.
  const bool read = RunHoldingSlot(
      QueuedInput::kKept, [this] { ReadStale(); }, [this] { UpdateStates(); });
  if (!read) UpdateStates();
}

void EditForm::ReadStale() {
  UpdateStates();   // Add, Remove and the operations disabled while the files are read
  ShowSelection();  // a file not read yet shows its path alone, not another file's summary
  // Rows added meanwhile (the event pump runs once a pass) are read in the same loop.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].stale) continue;
    const int id = rows_[i].id;
    FileRow row = rows_[i];
    ReadFileRow(*this, row);
    KeepWithinBudget(row);
    if (FileRow* now = MutableRow(id); now != nullptr) {
      const bool changed_meanwhile = now->stale && now->path != row.path;
      if (!changed_meanwhile) *now = std::move(row);
    }
    i = static_cast<size_t>(-1);  // from the top again: the list may have changed
  }
  // A read is not an operation: the gauge and the status line are left as before any.
  SetStatus("");
  SetProgress(0);
  ShowRows(rows_);
  ShowSelection();
}

void EditForm::KeepWithinBudget(FileRow& row) {
  if (!row.analysis) return;
  uint64_t kept = 0;
  for (const FileRow& other : rows_) {
    if (other.id != row.id && other.analysis) kept += other.pictures;
  }
  if (kept + row.pictures > kKeptPictures) row.analysis.reset();
}

std::vector<const FileRow*> EditForm::SelectedRows() const {
  std::vector<const FileRow*> selected;
  const std::vector<int> ids = SelectedIds();
  for (const FileRow& row : rows_) {
    if (std::find(ids.begin(), ids.end(), row.id) != ids.end()) selected.push_back(&row);
  }
  return selected;
}

void EditForm::SelectionChanged() {
  batch_shown_ = false;
  ShowSelection();
  UpdateStates();
}

void EditForm::ShowSelection() {
  if (batch_shown_) return;
  const std::vector<const FileRow*> selected = SelectedRows();
  shown_file_.clear();
  if (selected.size() == 1) {
    const FileRow& row = *selected.front();
    shown_file_ = row.path;
    summary_ = row.stale ? std::vector<std::string>{} : row.summary.lines;
    ShowSummary(row.path, summary_);
    ShowTimeline(row.unreadable.empty() && !row.stale ? &row.timeline : nullptr);
    return;
  }
  summary_ = selected.empty() ? std::vector<std::string>{Tr(kNoFile)}
                              : std::vector<std::string>{Format(Tr("%d ファイルを選んでいます"),
                                                                {std::to_string(selected.size())})};
  ShowSummary("", summary_);
  ShowTimeline(nullptr);
}

void EditForm::ChoicesChanged() { UpdateStates(); }

OperationChoice EditForm::RowState(const FileRow& row, const JournaledRequest& request) const {
  if (row.stale) return Refused(Tr("まだ読んでいません"));
  if (!row.unreadable.empty()) return Refused(row.unreadable);
  if (!row.analysis) {
    // Not kept for planning: what the read found decides, the plan comes with Run.
    switch (request.kind) {
      case JournaledKind::kApplyPulldown:
        return row.summary.apply;
      case JournaledKind::kRemovePulldown:
        return row.summary.remove;
      case JournaledKind::kTimeCodes:
        return row.summary.time_codes;
      case JournaledKind::kSetFields:
        return {true, ""};
    }
  }
  try {
    // The exact choices planned, nothing written: Run is offered only where it would change
    // something the planner takes.
    const OperationPlan plan = PlannerOf(request)(row.analysis->report, row.analysis->layout);
    if (plan.changes.empty()) {
      return Refused(plan.nothing_text.empty() ? std::string(Tr(kNothingToChange))
                                               : plan.nothing_text);
    }
    return {true, ""};
  } catch (const platform::Error& e) {
    return Refused(e.what());
  } catch (const std::bad_alloc&) {
    return {true, ""};  // planned again when Run is clicked, where the failure is told
  }
}

// Available when any of the rows is; else the first row's reason, named when there are several.
OperationChoice EditForm::Across(
    const std::vector<const FileRow*>& rows,
    const std::function<OperationChoice(const FileRow&)>& state) const {
  if (rows.empty()) return Refused(Tr(kNoFile));
  std::optional<OperationChoice> first;
  for (const FileRow* row : rows) {
    OperationChoice choice = state(*row);
    if (choice.available) return choice;
    if (!first) {
      first = choice;
      if (rows.size() > 1) first->reason = FileNameOf(row->path) + ": " + first->reason;
    }
  }
  return *first;
}

void EditForm::UpdateStates() {
  const std::vector<const FileRow*> selected = SelectedRows();
  const bool busy = AnyOperationRuns();
  EditControlStates states;
  const auto coarse = [](OperationChoice PulldownSummary::*choice) {
    return [choice](const FileRow& row) {
      if (row.stale) return Refused(Tr("まだ読んでいません"));
      if (!row.unreadable.empty()) return Refused(row.unreadable);
      return row.summary.*choice;
    };
  };
  states.apply = Across(selected, coarse(&PulldownSummary::apply));
  states.remove = Across(selected, coarse(&PulldownSummary::remove));
  states.time_codes = Across(selected, coarse(&PulldownSummary::time_codes));
  states.set_fields = Across(selected, [](const FileRow& row) {
    if (row.stale) return Refused(Tr("まだ読んでいません"));
    if (!row.unreadable.empty()) return Refused(row.unreadable);
    return row.summary.set_fields;
  });

  const EditChoices choices = Choices();
  if (HoldsSlot()) {
    states.run = Refused("");  // the status line tells what runs
  } else if (busy) {
    states.run = Refused(Tr(kWaiting));
  } else if (selected.empty()) {
    states.run = Refused(Tr(kNoFile));
  } else {
    try {
      const JournaledRequest request = RequestOf(choices);
      size_t would_change = 0;
      OperationChoice first_refusal;
      for (const FileRow* row : selected) {
        const OperationChoice state = RowState(*row, request);
        if (state.available) {
          ++would_change;
        } else if (first_refusal.reason.empty()) {
          first_refusal = state;
          if (selected.size() > 1) {
            first_refusal.reason = FileNameOf(row->path) + ": " + first_refusal.reason;
          }
        }
      }
      if (would_change == 0) {
        states.run = first_refusal;
      } else {
        states.run = {true, ""};
        if (selected.size() > 1) {
          const std::string count = std::to_string(selected.size());
          const std::string changed = std::to_string(would_change);
          // The first refusal follows in the same sentence, punctuated in the user's language.
          states.run_note = would_change < selected.size()
                                ? Format(Tr("選んだ %d ファイルのうち %d ファイルを変更します。%s"),
                                         {count, changed, first_refusal.reason})
                                : Format(Tr("選んだ %d ファイルのうち %d ファイルを変更します"),
                                         {count, changed});
        }
      }
    } catch (const platform::Error& e) {
      states.run = Refused(e.what());
    }
  }
  const bool journaled = std::any_of(selected.begin(), selected.end(), [](const FileRow* row) {
    return !row->stale && !row->journal.empty();
  });
  states.undo = journaled && !busy;
  states.stop = batch_runs_ && batch_size_ > 1 && !stop_requested_;
  states.edit_list = !busy;
  states.remove_files = !busy && !selected.empty();
  const bool idle = !busy;
  states.pulldown_options =
      idle && choices.operation == EditOperation::kApply && states.apply.available;
  states.time_code_options =
      idle && choices.operation != EditOperation::kSetFields &&
      (states.apply.available || states.remove.available || states.time_codes.available);
  states.field_options =
      idle && choices.operation == EditOperation::kSetFields && states.set_fields.available;
  states_ = states;
  ShowStates(states_);
}

void EditForm::RunClick() {
  if (!states_.run.available || AnyOperationRuns()) return;
  const JournaledRequest request = RequestOf(Choices());
  const std::string text = OperationText(request);
  const OperationPlanner planner = PlannerOf(request);
  RunBatch([&](OperationHost& host, const std::string& path) {
    BatchHost& batch = static_cast<BatchHost&>(host);
    switch (RunJournaledOperation(host, path, text, planner)) {
      case JournaledEnd::kDone:
        return FileOutcome{path, FileOutcomeKind::kDone, batch.status};
      case JournaledEnd::kFinishedInterrupted:
        return FileOutcome{path, FileOutcomeKind::kDone, batch.message};
      case JournaledEnd::kNothingToChange:
        return FileOutcome{path, FileOutcomeKind::kUnchanged, batch.message};
      case JournaledEnd::kReadOnly:
        break;
    }
    return FileOutcome{path, FileOutcomeKind::kRefused, batch.message};
  });
}

void EditForm::UndoLastClick() { Undo(false); }

void EditForm::UndoAllClick() { Undo(true); }

void EditForm::Undo(bool all) {
  if (!states_.undo || AnyOperationRuns()) return;
  RunBatch([all](OperationHost& host, const std::string& path) {
    BatchHost& batch = static_cast<BatchHost&>(host);
    switch (UndoOperations(host, path, all)) {
      case UndoEnd::kUndone:
      case UndoEnd::kFinishedInterrupted:
        return FileOutcome{path, FileOutcomeKind::kDone, batch.status};
      case UndoEnd::kNothingToUndo:
        return FileOutcome{path, FileOutcomeKind::kUnchanged, batch.message};
      case UndoEnd::kReadOnly:
        break;
    }
    return FileOutcome{path, FileOutcomeKind::kRefused, batch.message};
  });
}

void EditForm::StopClick() {
  if (!batch_runs_) return;
  stop_requested_ = true;
  UpdateStates();
}

void EditForm::RunBatch(const FileWork& work) {
  std::vector<std::pair<int, std::string>> targets;
  for (const FileRow* row : SelectedRows()) targets.emplace_back(row->id, row->path);
  if (targets.empty()) return;
  RunHoldingSlot(
      QueuedInput::kDropped,
      [&] {
        batch_runs_ = true;
        stop_requested_ = false;
        batch_size_ = targets.size();
        UpdateStates();  // every button but Stop disabled while it runs
        std::vector<FileOutcome> outcomes;
        size_t not_started = 0;
        bool threw = false;
        for (size_t i = 0; i < targets.size(); ++i) {
          if (stop_requested_) {
            not_started = targets.size() - i;
            break;
          }
          const std::string& path = targets[i].second;
          BatchHost host(*this, i, targets.size(), path);
          try {
            outcomes.push_back(work(host, path));
          } catch (const std::exception& e) {
            outcomes.push_back({path, KindOfError(e), e.what()});
            threw = true;
          }
          if (FileRow* row = MutableRow(targets[i].first); row != nullptr) row->stale = true;
        }
        batch_runs_ = false;
        UpdateStates();
        // What the files are now, and what their journals hold.
        ReadStale();
        last_batch_ = outcomes;
        // The status line tells what became of the batch; a later read clears it.
        if (!outcomes.empty()) {
          SetProgress(100);  // the read after it left the gauge at rest
          ShowStatus(targets.size() == 1 ? outcomes.front().text
                                         : BatchSummaryLines(outcomes).front());
        }
        if (targets.size() == 1) {
          // One file: its messages were shown as they came, as the main window shows its
          // operation's; an error is told in the error report.
          if (threw) ShowErrorReport(outcomes.front().text);
          return;
        }
        summary_ = BatchSummaryLines(outcomes);
        if (not_started > 0) {
          summary_.push_back(Format(Tr(kStopped), {std::to_string(not_started)}));
        }
        batch_shown_ = true;
        ShowSummary("", summary_);
        ShowTimeline(nullptr);
        // The box names the first refusals; the summary beside the list keeps every one.
        std::string text;
        for (size_t i = 0; i < summary_.size() && i < kMostLinesInBox; ++i) {
          text += (text.empty() ? "" : "\n") + summary_[i];
        }
        if (summary_.size() > kMostLinesInBox) {
          text += "\n" + Format(Tr("ほか %d 行はウィンドウの「選んだファイルの内容」にあります"),
                                {std::to_string(summary_.size() - kMostLinesInBox)});
        }
        // Input that came during the read after the batch is handled first (with every button
        // still disabled), so that a key pressed then does not close the summary unread.
        ProcessMessages();
        ShowMessage(text);
      },
      [this] {
        batch_runs_ = false;
        UpdateStates();
      });
}

void EditForm::Dispatch(const std::function<void()>& handler) {
  RunHandler(handler);
  if (InHandler()) return;
  if (close_requested_ && !AnyOperationRuns()) {
    close_requested_ = false;
    shown_ = false;
    HideNow();
  }
  // The main window closed during this window's operation: the program ends now.
  main_.CloseIfAsked();
}

bool EditForm::FormCloseQuery() {
  // This window's operation, or the read of its files, is never cut short.
  if (!HoldsSlot()) {
    shown_ = false;
    return true;
  }
  close_requested_ = true;
  return false;
}

}  // namespace tolva::app
