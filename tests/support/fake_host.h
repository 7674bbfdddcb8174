// A host for tests of the operations that need no more than one: records the status, the
// gauge, the messages and the pumps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "operation/operation_host.h"

namespace tolva::test {

class FakeHost : public OperationHost {
 public:
  std::string status;
  std::vector<std::string> status_log;  // every status, in order
  std::vector<int> progress_log;
  std::vector<std::string> messages;
  int pumps = 0;

  // Runs inside ProcessMessages, as a user's action would.
  std::function<void(FakeHost&)> on_pump;

  void SetStatus(const std::string& text) override;
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ProcessMessages() override;
};

}  // namespace tolva::test
