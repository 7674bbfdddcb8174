// What every window that runs operations does alike, with no toolkit: an error that escapes a
// handler is shown in the error report, handlers that the event pump runs inside another are
// counted, and an operation runs holding the program's one operation slot.
#pragma once

#include <functional>
#include <string>

#include "app/operation_slot.h"

namespace tolva::app {

class OperationWindow {
 public:
  OperationWindow(const OperationWindow&) = delete;
  OperationWindow& operator=(const OperationWindow&) = delete;

  // The message box of an error: caption "Tolva", stop icon, one OK button, and the error's
  // text with the full-stop rule.
  virtual void ShowErrorReport(const std::string& message) = 0;

 protected:
  // What becomes of the input that waited while an operation handled no events.
  enum class QueuedInput { kDropped, kKept };

  explicit OperationWindow(OperationSlot& slot) : slot_(slot) {}
  ~OperationWindow() = default;

  // Runs a handler; an error that escapes it is shown in the error report.
  void RunHandler(const std::function<void()>& handler);
  // True while a handler runs: one that the event pump ran inside it has returned to it.
  bool InHandler() const { return handler_depth_ > 0; }

  // Takes the slot and runs `work`; on every way out, an error's too, drops the queued input
  // (unless kept), frees the slot and then runs `after`. False, and nothing runs, when another
  // operation holds the slot.
  bool RunHoldingSlot(QueuedInput queued, const std::function<void()>& work,
                      const std::function<void()>& after);
  bool HoldsSlot() const { return slot_.HeldBy(this); }
  bool AnyOperationRuns() const { return slot_.Busy(); }
  // `listener` hears when another window's operation begins (true) and when it ends (false).
  void ListenToOtherOperations(std::function<void(bool busy)> listener);

  // Handles or removes the input that waited while the operation handled no events, with the
  // operation buttons still disabled, so that none of it starts another operation.
  virtual void DropQueuedInput() = 0;

 private:
  OperationSlot& slot_;
  int handler_depth_ = 0;
};

}  // namespace tolva::app
