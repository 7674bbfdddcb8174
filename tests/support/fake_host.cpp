/*
 * Logs each status and each gauge value clamped to 0 to 100, and counts pumps, running on_pump
 * inside each one.
 */
#include "tests/support/fake_host.h"

#include <algorithm>

namespace tolva::test {

void FakeHost::SetStatus(const std::string& text) {
  status = text;
  status_log.push_back(text);
}

void FakeHost::SetProgress(int percent) { progress_log.push_back(std::clamp(percent, 0, 100)); }

void FakeHost::ProcessMessages() {
  ++pumps;
  if (on_pump) on_pump(*this);
}

}  // namespace tolva::test
