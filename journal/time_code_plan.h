// The GOP time codes an operation writes: each GOP's label is the display time of its first
// picture in display order, counted in frames of the rate from the first GOP's label (or a
// chosen start), closed_gop and broken_link kept.
#pragma once

#include <optional>
#include <vector>

#include "analysis/stream_layout.h"
#include "mpeg/gop_header.h"
#include "operation/byte_change.h"

namespace tolva {

enum class DropFrame { kAuto, kOn, kOff };

struct TimeCodeOptions {
  // auto: as the stream counts where the declared rate stays; else drop-frame at 29.97 and
  // 59.94 only
  DropFrame drop_frame = DropFrame::kAuto;
  std::optional<mpeg::TimeCode> start;  // the first GOP's label; by default the one it has
};

// Appends the changes of every GOP header whose time code differs from the one counted at
// `rate_code` from `fields` (the fields each picture shows, by index into layout.pictures);
// `declared_code` is the rate the stream declares before the operation. Raises Error for a
// drop-frame count the rate does not allow, or a start label the counting cannot reach.
void PlanTimeCodes(const StreamLayout& layout, const std::vector<uint8_t>& fields, int rate_code,
                   int declared_code, const TimeCodeOptions& options,
                   std::vector<ByteChange>& changes);

}  // namespace tolva
