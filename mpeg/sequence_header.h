// The sequence header (00 00 01 B3): picture size, aspect ratio, frame_rate_code, bit rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/bit_field.h"

namespace tolva::mpeg {

namespace sequence_header {
inline constexpr BitField kHorizontalSize{32, 12};
inline constexpr BitField kVerticalSize{44, 12};
inline constexpr BitField kAspectRatio{56, 4};
inline constexpr BitField kFrameRateCode{60, 4};
inline constexpr BitField kBitRateValue{64, 18};
inline constexpr BitField kVbvBufferSizeValue{83, 10};
inline constexpr BitField kConstrainedParameters{93, 1};  // MPEG-1's constrained_parameters_flag
}  // namespace sequence_header

// The bytes that tell one header from another for a conversion: the start code, the picture
// size, the aspect ratio and the frame_rate_code.
inline constexpr size_t kSequenceHeaderCompared = BytesToHold(sequence_header::kFrameRateCode);
// The byte that holds the aspect ratio (high nibble) and the frame_rate_code (low nibble).
inline constexpr size_t kFrameRateByte = sequence_header::kFrameRateCode.first_bit / 8;
inline constexpr size_t kSequenceHeaderWithBitRate = BytesToHold(sequence_header::kBitRateValue);
inline constexpr size_t kSequenceHeaderWithVbv = BytesToHold(sequence_header::kVbvBufferSizeValue);
// MPEG-1's bit_rate_value for a variable rate.
inline constexpr uint32_t kVariableBitRate = 0x3FFFF;
// bit_rate_value counts in units of 400 bit/s.
inline constexpr uint64_t kBitRateUnit = 400;
// vbv_buffer_size_value counts in units of 16 kbit: 2048 bytes.
inline constexpr uint64_t kVbvUnitBytes = 2048;

struct SequenceHeader {
  int horizontal_size = 0;
  int vertical_size = 0;
  int aspect_ratio_information = 0;
  int frame_rate_code = 0;
  // Nothing when the bytes end before the field.
  std::optional<uint32_t> bit_rate_value;
  std::optional<uint32_t> vbv_buffer_size_value;

  bool operator==(const SequenceHeader&) const = default;
};

// Nothing unless `bytes` starts with the start code and holds kSequenceHeaderCompared bytes.
std::optional<SequenceHeader> ParseSequenceHeader(std::span<const uint8_t> bytes);
// Writes the fields into a header's bytes, every other bit kept; bit_rate_value and
// vbv_buffer_size_value only when they have a value and `bytes` reaches that far.
void EncodeSequenceHeader(const SequenceHeader& header, std::span<uint8_t> bytes);

}  // namespace tolva::mpeg
