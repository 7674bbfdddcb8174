// The layout of a transport packet: a 4-byte header (sync byte, PID, flags, continuity counter),
// an optional adaptation field, then the payload. In 192-byte packets a 4-byte arrival time stamp
// comes first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mpeg/bit_field.h"

namespace tolva::demux {

inline constexpr size_t kTransportPacketSize = 188;
inline constexpr size_t kArrivalStampSize = 4;
inline constexpr uint8_t kSyncByte = 0x47;
// Sync bytes at this many packet starts in a row show where packets begin.
inline constexpr size_t kPacketsForSync = 3;
inline constexpr size_t kTransportHeaderSize = 4;

namespace transport_header {
inline constexpr mpeg::BitField kSync{0, 8};
inline constexpr mpeg::BitField kPayloadUnitStart{9, 1};
inline constexpr mpeg::BitField kPid{11, 13};
inline constexpr mpeg::BitField kScrambling{24, 2};
inline constexpr mpeg::BitField kAdaptationField{26, 1};
inline constexpr mpeg::BitField kPayload{27, 1};
inline constexpr mpeg::BitField kContinuityCounter{28, 4};
// In the adaptation field, which follows the header.
inline constexpr mpeg::BitField kAdaptationLength{32, 8};
inline constexpr mpeg::BitField kDiscontinuity{40, 1};
}  // namespace transport_header

inline constexpr uint16_t kPatPid = 0x0000;
inline constexpr uint16_t kNullPid = 0x1FFF;
inline constexpr size_t kPidCount = 0x2000;

// The bytes of a packet of `kind`'s size before its sync byte.
constexpr size_t SyncOffset(bool arrival_stamped) {
  return arrival_stamped ? kArrivalStampSize : 0;
}
constexpr size_t PacketSize(bool arrival_stamped) {
  return SyncOffset(arrival_stamped) + kTransportPacketSize;
}

}  // namespace tolva::demux
