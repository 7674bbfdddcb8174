/*
 * Runs handlers so that a std::exception escaping one is shown in the error report, and runs an
 * operation while holding the shared slot, freeing it on every way out.
 */
#include "app/operation_window.h"

#include <exception>
#include <utility>

namespace tolva::app {

void OperationWindow::RunHandler(const std::function<void()>& handler) {
  ++handler_depth_;
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorReport(e.what());
  }
  --handler_depth_;
}

bool OperationWindow::RunHoldingSlot(QueuedInput queued, const std::function<void()>& work,
                                     const std::function<void()>& after) {
  if (!slot_.Take(this)) return false;
  // Its destructor runs whether work returns or throws: queued input is dropped while the slot is
  // still held, then the slot is freed and listeners told, then after runs.
  struct Release {
    OperationWindow& window;
    QueuedInput queued;
    const std::function<void()>& after;
    ~Release() {
      if (queued == QueuedInput::kDropped) window.DropQueuedInput();
      window.slot_.Free();
      after();
    }
  } release{*this, queued, after};
  work();
  return true;
}

void OperationWindow::ListenToOtherOperations(std::function<void(bool busy)> listener) {
  slot_.Listen([this, listener = std::move(listener)](bool busy, const void* holder) {
    if (holder != this) listener(busy);
  });
}

}  // namespace tolva::app
