// The presentation and decoding times of a container's video pictures once pulldown is applied
// or removed. Soft pulldown keeps the film's length and changes how many fields each picture is
// shown for, so each picture is put at the time its fields make: the first timestamped picture
// keeps its time, every other one is shown that time plus the fields shown between them, in
// 90 kHz ticks at the rate declared after, rounded to the nearest tick (3003, 4504 and 4505-tick
// steps for 3:2 at 29.97). Decoding times follow in coded order, one picture a display slot
// ahead where B pictures wait for the picture after them, never after the picture's
// presentation. Audio, clocks and every other byte stay.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/stream_layout.h"
#include "operation/byte_change.h"

namespace tolva {

// The 5 bytes of a PTS or DTS field holding `ticks`, with the field's 4-bit prefix (0010 for a
// PTS alone, 0011 for a PTS before a DTS, 0001 for a DTS) and its three marker bits.
std::array<uint8_t, 5> EncodeTimestamp(uint8_t prefix, uint64_t ticks);

// The changes, at file positions, that retime the video of `layout`'s container after
// `stream_changes` (in stream positions, sorted) change the pictures' flags or the declared
// rate; none when neither changes. Raises Error, naming the position, when the timestamps cannot
// be placed consistently: a packet whose timestamp belongs to no picture, timestamps out of
// display order or wrapping, a gap where the fields do not account for the time between two
// pictures, field pictures, a decoding time the packet has no field for.
std::vector<ByteChange> PlanTimestamps(const StreamLayout& layout,
                                       std::span<const ByteChange> stream_changes);

}  // namespace tolva
