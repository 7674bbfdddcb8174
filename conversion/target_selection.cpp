/*
 * Walks kFrameRates in table order, overwriting the result at each checked entry; with none
 * checked, the default-constructed selection comes back.
 */
#include "conversion/target_selection.h"

#include "analysis/frame_rate_table.h"
#include "conversion/main_window_operations.h"

namespace tolva {

TargetSelection SelectTarget(const MainWindowOperations& form) {
  TargetSelection target;
  for (const FrameRate& rate : kFrameRates) {
    if (form.IsRateChecked(rate.code)) target = {rate.code, rate.name};
  }
  return target;
}

}  // namespace tolva
