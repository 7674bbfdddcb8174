#include "operation/advice.h"

#include <atomic>

#include "text/translation.h"

namespace tolva {

namespace {

// Set before any operation starts; atomic all the same, as operations run on worker threads.
std::atomic<Wording> wording{Wording::kCommandLine};

}  // namespace

void UseWording(Wording chosen) { wording.store(chosen, std::memory_order_relaxed); }

Wording CurrentWording() { return wording.load(std::memory_order_relaxed); }

const char* Worded(const char* command_line, const char* window) {
  return Tr(CurrentWording() == Wording::kWindow ? window : command_line);
}

}  // namespace tolva
