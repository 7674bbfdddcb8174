/*
 * Finds a PES header's size from its first bytes, asking for more bytes until the kind and length
 * fields are in hand. It then reads the scrambling flag and where the PTS and DTS lie, and decodes
 * a timestamp from its three marked parts. ParsePesHeader expects bytes that PesHeaderSize has
 * found whole. Any header without MPEG-2's '10' bits is read as MPEG-1.
 */
#include "demux/pes_header.h"

namespace tolva::demux {

namespace {

using mpeg::Get;

constexpr size_t kMpeg2FixedSize = 9;
constexpr uint8_t kStuffingByte = 0xFF;
// MPEG-1 allows up to 16 stuffing bytes.
constexpr size_t kMostStuffing = 16;
constexpr size_t kStdBufferSize = 2;
constexpr uint8_t kNoTimestamps = 0x0F;
constexpr uint32_t kPtsOnly = 0b10;
constexpr uint32_t kPtsAndDts = 0b11;

bool IsMpeg2(std::span<const uint8_t> bytes) {
  return Get(bytes, pes_header::kMpeg2Marker) == 0b10;
}

// The bytes MPEG-2's PTS_DTS_flags need in the header data.
size_t TimestampBytes(uint32_t flags) {
  // PTS_DTS_flags '11' need two 5-byte fields and '10' need one; '00' and '01' need none.
  if (flags == kPtsAndDts) return 2 * kTimestampSize;
  return flags == kPtsOnly ? kTimestampSize : 0;
}

std::optional<size_t> Mpeg2HeaderSize(std::span<const uint8_t> bytes) {
  if (bytes.size() < kMpeg2FixedSize) return kMpeg2FixedSize;
  const size_t data = Get(bytes, pes_header::kHeaderDataLength);
  // A header_data_length too short for the timestamps its flags announce marks the bytes as no PES
  // header. Example: flags '11' with a length of 6, below 10.
  if (data < TimestampBytes(Get(bytes, pes_header::kPtsDtsFlags))) return std::nullopt;
  return kMpeg2FixedSize + data;
}

// MPEG-1: where the timestamps' first byte lies, after stuffing and the STD buffer size.
std::optional<size_t> Mpeg1TimestampsAt(std::span<const uint8_t> bytes) {
  size_t at = kPesPrefixSize;
  while (at < bytes.size() && bytes[at] == kStuffingByte) {
    // The 17th stuffing byte in a row ends the search with no header.
    if (++at - kPesPrefixSize > kMostStuffing) return std::nullopt;
  }
  if (at < bytes.size() && bytes[at] >> 6 == 0b01) at += kStdBufferSize;
  return at;
}

std::optional<size_t> Mpeg1HeaderSize(std::span<const uint8_t> bytes) {
  const std::optional<size_t> at = Mpeg1TimestampsAt(bytes);
  if (!at) return std::nullopt;
  // The bytes end before the byte that tells which timestamps follow, so the size asked for is one
  // byte past it.
  if (*at >= bytes.size()) return *at + 1;
  const uint8_t kind = bytes[*at];
  if (kind >> 4 == kPtsOnly) return *at + kTimestampSize;
  if (kind >> 4 == kPtsAndDts) return *at + 2 * kTimestampSize;
  if (kind == kNoTimestamps) return *at + 1;
  return std::nullopt;
}

}  // namespace

std::optional<size_t> PesHeaderSize(std::span<const uint8_t> bytes) {
  if (bytes.size() <= kPesPrefixSize) return kPesPrefixSize + 1;
  return IsMpeg2(bytes) ? Mpeg2HeaderSize(bytes) : Mpeg1HeaderSize(bytes);
}

PesHeader ParsePesHeader(std::span<const uint8_t> bytes) {
  PesHeader header;
  header.size = *PesHeaderSize(bytes);
  size_t at = 0;
  uint32_t flags = 0;
  if (IsMpeg2(bytes)) {
    header.scrambled = Get(bytes, pes_header::kScrambling) != 0;
    flags = Get(bytes, pes_header::kPtsDtsFlags);
    at = kMpeg2FixedSize;
  } else {
    at = *Mpeg1TimestampsAt(bytes);
    // 0x0F means no timestamps. Otherwise the high nibble is 0010 or 0011, and its two low bits
    // match MPEG-2's flag values.
    flags = bytes[at] == kNoTimestamps ? 0 : bytes[at] >> 4 & 0b11;
  }
  if (flags == kPtsOnly || flags == kPtsAndDts) header.pts_offset = at;
  if (flags == kPtsAndDts) header.dts_offset = at + kTimestampSize;
  return header;
}

std::optional<uint64_t> DecodeTimestamp(std::span<const uint8_t> field) {
  using namespace timestamp_field;
  if (!Get(field, kHighMarker) || !Get(field, kMiddleMarker) || !Get(field, kLowMarker)) {
    return std::nullopt;
  }
  // The three parts are bits 32–30, 29–15 and 14–0 of the time.
  return uint64_t{Get(field, kHigh)} << 30 | uint64_t{Get(field, kMiddle)} << 15 | Get(field, kLow);
}

}  // namespace tolva::demux
