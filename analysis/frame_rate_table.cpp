/*
 * Holds the seven choosable frame rates. IsChoosableRate guards the code range, FrameRateOf
 * indexes the rows, and RateName falls back to a translated label for any other code.
 */
#include "analysis/frame_rate_table.h"

#include "text/translation.h"

namespace tolva {

const std::array<FrameRate, 7> kFrameRates = {{
    {1, "23.976fps", "23.976(24000/1001)", N_("この動画は23.976fpsになっています。")},
    {2, "24fps", "24", N_("この動画は24fpsになっています。")},
    {3, "25fps", "25", N_("この動画は25fpsになっています。")},
    {4, "29.97fps", "29.97(30000/1001)", N_("この動画は29.97fpsになっています。")},
    {5, "30fps", "30", N_("この動画は30fpsになっています。")},
    {6, "50fps", "50", N_("この動画は50fpsになっています。")},
    {7, "59.94fps", "59.94(60000/1001)", N_("この動画は59.94fpsになっています。")},
}};

bool IsChoosableRate(int code) { return code >= kFirstRateCode && code <= kLastRateCode; }

// Row index is code - 1, so code 1 reads row 0; .at throws std::out_of_range for a code outside
// 1..7.
const FrameRate& FrameRateOf(int code) { return kFrameRates.at(static_cast<size_t>(code - 1)); }

std::string RateName(int code) {
  return IsChoosableRate(code) ? FrameRateOf(code).name : Tr("その他");
}

}  // namespace tolva
