// Which picture each video PES timestamp belongs to: the first picture whose start code begins
// in the packet's payload, as the systems layer defines it; or, where a muxer put the timestamp
// on the packet in which the picture's sequence or GOP header begins, the first picture after
// it, so long as no later timestamped packet begins before that picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/stream_layout.h"

namespace tolva {

inline constexpr size_t kNoPicture = SIZE_MAX;
inline constexpr uint64_t kTimestampModulus = uint64_t{1} << 33;  // PTS and DTS wrap at 33 bits
inline constexpr int kTimestampTicksPerSecond = 90000;

// For each of the container's timestamps, in order, the index into `layout.pictures` of its
// picture, or kNoPicture when no picture is its own. Empty without a container.
std::vector<size_t> PicturesOfTimestamps(const StreamLayout& layout);

// Where each picture stands in display order: the inverse of `display_order`.
std::vector<size_t> DisplayPositions(const std::vector<size_t>& display_order, size_t pictures);

// The pictures per second the presentation timestamps advance at, from the first to the last
// picture in display order that carry one; nothing with fewer than two, or when time does not
// move forward between them.
std::optional<double> TimestampsRate(const StreamLayout& layout);

}  // namespace tolva
