// The rate a conversion is to declare, as the main window's radio buttons choose it.
#pragma once

#include <string>

namespace tolva {

class MainWindowOperations;

struct TargetSelection {
  int code = 0;      // 0 when no button answered checked
  std::string name;  // empty when code is 0
};

// Asks the radio buttons for codes 1 to 7 in order; the last one checked wins.
TargetSelection SelectTarget(const MainWindowOperations& form);

}  // namespace tolva
