#include "app/edit_form.h"

#include <exception>

#include "analysis/time_code_counting.h"
#include "journal/journaled_operation.h"
#include "operation/operation_texts.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva::app {

namespace {

constexpr char kNoFile[] = N_("ファイルが選ばれていません");
constexpr char kWaiting[] = N_("ほかの操作が終わるのを待っています");
constexpr char kBadStart[] =
    N_("開始タイムコード '%s' が正しくありません (HH:MM:SS:FF の形で、空欄なら今のまま)");

OperationChoice Refused(const std::string& reason) { return {false, reason}; }

}  // namespace

JournaledRequest RequestOf(const PulldownChoices& choices) {
  JournaledRequest request;
  switch (choices.operation) {
    case PulldownOperation::kApply:
      request.kind = JournaledKind::kApplyPulldown;
      request.to_code = choices.to_code;
      request.from_code = choices.from_code;
      request.top_field_first = choices.top_field_first;
      break;
    case PulldownOperation::kRemove:
      request.kind = JournaledKind::kRemovePulldown;
      break;
    case PulldownOperation::kTimeCodes:
      request.kind = JournaledKind::kTimeCodes;
      break;
  }
  request.time_codes.drop_frame = choices.drop_frame;
  const size_t first = choices.start.find_first_not_of(' ');
  if (first != std::string::npos) {
    const std::string start =
        choices.start.substr(first, choices.start.find_last_not_of(' ') - first + 1);
    request.time_codes.start = ParseTimeCodeText(start);
    if (!request.time_codes.start) throw platform::Error(Format(Tr(kBadStart), {start}));
  }
  return request;
}

EditForm::EditForm(MainForm& main) : OperationWindow(main.Operations()), main_(main) {
  ListenToOtherOperations([this](bool busy) {
    // Another window's operation may have changed the file: it is read again once that is over.
    if (!busy) {
      stale_ = true;
      if (shown_) QueueRefresh();
    }
    UpdateStates();
  });
  main.ListenToCurrentFile([this] { Dispatch([this] { CurrentFileChanged(); }); });
  main.SetEditWindowOpener([this] { ShowOrRaise(); });
}

void EditForm::FormShow() {
  shown_ = true;
  RefreshIfStale();
  UpdateStates();
}

void EditForm::CurrentFileChanged() {
  stale_ = true;
  if (shown_) RefreshIfStale();
}

void EditForm::RefreshIfStale() {
  if (!shown_ || !stale_) {
    UpdateStates();
    return;
  }
  // A read, not an operation: input that waited meanwhile is left for the event loop.
  const bool read = RunHoldingSlot(
      QueuedInput::kKept, [this] { Examine(); }, [this] { UpdateStates(); });
  if (!read) UpdateStates();
}

void EditForm::Examine() {
  // A change of file during the read (the event pump runs once a pass) reads again.
  do {
    stale_ = false;
    file_ = CurrentPath();
    analysis_.reset();
    journal_.clear();
    unreadable_.clear();
    summary_ = {};
    ShowFile(file_);
    if (!file_.empty()) {
      try {
        analysis_ = AnalyseStreamLayout(*this, file_);
        journal_ = JournaledOperations(file_);
        summary_ = SummarisePulldown(analysis_->report, analysis_->layout, journal_);
      } catch (const platform::Error& e) {
        analysis_.reset();
        unreadable_ = e.what();
        summary_.lines = {unreadable_};
      }
    }
    ShowSummary(summary_.lines);
  } while (stale_ && CurrentPath() != file_);
  stale_ = false;
  UpdateStates();
}

void EditForm::ChoicesChanged() { UpdateStates(); }

OperationChoice EditForm::RunState() const {
  if (HoldsSlot()) return Refused("");  // the status line tells what runs
  if (AnyOperationRuns()) return Refused(Tr(kWaiting));
  if (file_.empty()) return Refused(Tr(kNoFile));
  if (!analysis_) return Refused(unreadable_);
  const PulldownChoices choices = Choices();
  const OperationChoice& chosen = choices.operation == PulldownOperation::kApply ? states_.apply
                                  : choices.operation == PulldownOperation::kRemove
                                      ? states_.remove
                                      : states_.time_codes;
  if (!chosen.available) return chosen;
  try {
    // The exact choices planned, nothing written: Run is offered only when it would change
    // something the planner takes.
    const OperationPlan plan = PlannerOf(RequestOf(choices))(analysis_->report, analysis_->layout);
    if (plan.changes.empty()) {
      return Refused(plan.nothing_text.empty() ? std::string(Tr(kNothingToChange))
                                               : plan.nothing_text);
    }
    return {true, ""};
  } catch (const platform::Error& e) {
    return Refused(e.what());
  }
}

void EditForm::UpdateStates() {
  PulldownControlStates states;
  const std::string why_not = file_.empty() ? std::string(Tr(kNoFile)) : unreadable_;
  states.apply = analysis_ ? summary_.apply : Refused(why_not);
  states.remove = analysis_ ? summary_.remove : Refused(why_not);
  states.time_codes = analysis_ ? summary_.time_codes : Refused(why_not);
  states_ = states;
  states_.run = RunState();
  states_.undo = !file_.empty() && !journal_.empty() && !AnyOperationRuns();
  states_.pulldown_options = Choices().operation == PulldownOperation::kApply;
  ShowStates(states_);
}

void EditForm::RunClick() {
  if (!states_.run.available || AnyOperationRuns()) return;
  const JournaledRequest request = RequestOf(Choices());
  const std::string path = file_;
  RunExclusively(
      [&] { RunJournaledOperation(*this, path, OperationText(request), PlannerOf(request)); });
}

void EditForm::UndoLastClick() {
  if (!states_.undo || AnyOperationRuns()) return;
  const std::string path = file_;
  RunExclusively([&] { UndoOperations(*this, path, false); });
}

void EditForm::UndoAllClick() {
  if (!states_.undo || AnyOperationRuns()) return;
  const std::string path = file_;
  RunExclusively([&] { UndoOperations(*this, path, true); });
}

void EditForm::RunExclusively(const std::function<void()>& operation) {
  RunHoldingSlot(
      QueuedInput::kDropped,
      [&] {
        UpdateStates();  // every button disabled while it runs
        try {
          operation();
        } catch (const std::exception& e) {
          // Shown while the slot is held: no other operation starts under the error report.
          ShowErrorReport(e.what());
        }
        // What the file is now, and what the journal holds.
        stale_ = true;
        Examine();
      },
      [this] { UpdateStates(); });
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
  // This window's operation, or the read of its file, is never cut short.
  if (!HoldsSlot()) {
    shown_ = false;
    return true;
  }
  close_requested_ = true;
  return false;
}

}  // namespace tolva::app
