// What every long operation needs from whoever runs it: a line of status, the gauge, a message
// the user closes, and the event pump. The journaled operations, undo and the analysis of a
// stream ask for nothing more; the main window, the edit window, tolva-cli and the tests each
// answer it in their own way.
#pragma once

#include <string>

namespace tolva {

class OperationHost {
 public:
  virtual ~OperationHost() = default;

  // The operation's status, "読み込み中"; empty clears it.
  virtual void SetStatus(const std::string& text) = 0;
  // Gauge percentage; values outside 0..100 are clamped by the implementation.
  virtual void SetProgress(int percent) = 0;
  // A modal message; returns once the user has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
  // Handles the events pending now and returns; never waits for new ones.
  virtual void ProcessMessages() = 0;
};

}  // namespace tolva
