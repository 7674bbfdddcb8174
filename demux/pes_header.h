// The header of a PES packet: a 6-byte prefix (start code, stream_id, PES_packet_length), then
// either MPEG-2's flags and header_data_length, or MPEG-1's stuffing, STD buffer size and
// timestamps. Which one follows the prefix is told by its first bits ('10' for MPEG-2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/bit_field.h"

namespace tolva::demux {

inline constexpr size_t kPesPrefixSize = 6;
// MPEG-2's 9 fixed bytes and the most header data its 8-bit length allows.
inline constexpr size_t kLongestPesHeader = 9 + 255;
inline constexpr size_t kTimestampSize = 5;

namespace pes_header {
inline constexpr mpeg::BitField kStreamId{24, 8};
inline constexpr mpeg::BitField kPacketLength{32, 16};
inline constexpr mpeg::BitField kMpeg2Marker{48, 2};
inline constexpr mpeg::BitField kScrambling{50, 2};
inline constexpr mpeg::BitField kPtsDtsFlags{56, 2};
inline constexpr mpeg::BitField kHeaderDataLength{64, 8};
}  // namespace pes_header

// A PTS or DTS field: a 4-bit prefix, then the 33 bits in three parts, each closed by a marker
// bit that must be 1.
namespace timestamp_field {
inline constexpr mpeg::BitField kHigh{4, 3};
inline constexpr mpeg::BitField kHighMarker{7, 1};
inline constexpr mpeg::BitField kMiddle{8, 15};
inline constexpr mpeg::BitField kMiddleMarker{23, 1};
inline constexpr mpeg::BitField kLow{24, 15};
inline constexpr mpeg::BitField kLowMarker{39, 1};
}  // namespace timestamp_field

struct PesHeader {
  size_t size = 0;  // from the start code to the first payload byte
  bool scrambled = false;
  // Where the 5-byte fields begin, counted from the start code.
  std::optional<size_t> pts_offset = std::nullopt;
  std::optional<size_t> dts_offset = std::nullopt;
};

// The size of the header at the start of `bytes`, once `bytes` holds enough of it to tell; until
// then a size beyond bytes.size(), to gather and ask again. Nothing when the bytes are no PES
// header.
std::optional<size_t> PesHeaderSize(std::span<const uint8_t> bytes);

// The header whose PesHeaderSize `bytes` holds whole.
PesHeader ParsePesHeader(std::span<const uint8_t> bytes);

// The 33-bit time of a 5-byte field; nothing when a marker bit is 0.
std::optional<uint64_t> DecodeTimestamp(std::span<const uint8_t> field);

}  // namespace tolva::demux
