// What every operation on a stream's headers needs: a video stream read whole, taken out of its
// container where it has one, without a gap where the container lost packets of it, and without
// headers cut short.
#pragma once

#include "analysis/stream_report.h"

namespace tolva {

// Raises Error, with the reason, for a stream the journaled operations cannot change.
void RequireWholeStream(const StreamReport& report, const StreamLayout& layout);

}  // namespace tolva
