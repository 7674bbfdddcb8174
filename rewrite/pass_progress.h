// The gauge and the event pump of a window, once per pass of a read.
#pragma once

#include "mpeg/pass_reader.h"
#include "rewrite/main_window_operations.h"

namespace tolva {

inline mpeg::PassProgress GaugeProgress(MainWindowOperations& form) {
  return [&form](int percent) {
    form.SetProgress(percent);
    form.ProcessMessages();
  };
}

}  // namespace tolva
