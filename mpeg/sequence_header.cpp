/*
 * Converts between a sequence header's bytes and a SequenceHeader through the bit positions in
 * sequence_header, reading with Get and writing with Set. Once parsing succeeds, the picture size,
 * aspect ratio and frame_rate_code are always set. The bit_rate_value and vbv_buffer_size_value
 * are optional: they are read only when the bytes reach them, and written only when they are set
 * and within reach.
 */
#include "mpeg/sequence_header.h"

#include "mpeg/start_codes.h"

namespace tolva::mpeg {

std::optional<SequenceHeader> ParseSequenceHeader(std::span<const uint8_t> bytes) {
  if (!StartsWithCode(bytes, kSequenceHeaderCode) || bytes.size() < kSequenceHeaderCompared) {
    return std::nullopt;
  }
  namespace f = sequence_header;
  SequenceHeader header;
  header.horizontal_size = static_cast<int>(Get(bytes, f::kHorizontalSize));
  header.vertical_size = static_cast<int>(Get(bytes, f::kVerticalSize));
  header.aspect_ratio_information = static_cast<int>(Get(bytes, f::kAspectRatio));
  header.frame_rate_code = static_cast<int>(Get(bytes, f::kFrameRateCode));
  // A buffer that ends right after the frame_rate_code byte still parses, and its bit_rate_value
  // stays empty rather than zero.
  if (bytes.size() >= kSequenceHeaderWithBitRate) {
    header.bit_rate_value = Get(bytes, f::kBitRateValue);
  }
  if (bytes.size() >= kSequenceHeaderWithVbv) {
    header.vbv_buffer_size_value = Get(bytes, f::kVbvBufferSizeValue);
  }
  return header;
}

void EncodeSequenceHeader(const SequenceHeader& header, std::span<uint8_t> bytes) {
  namespace f = sequence_header;
  Set(bytes, f::kHorizontalSize, static_cast<uint32_t>(header.horizontal_size));
  Set(bytes, f::kVerticalSize, static_cast<uint32_t>(header.vertical_size));
  Set(bytes, f::kAspectRatio, static_cast<uint32_t>(header.aspect_ratio_information));
  Set(bytes, f::kFrameRateCode, static_cast<uint32_t>(header.frame_rate_code));
  if (header.bit_rate_value && bytes.size() >= kSequenceHeaderWithBitRate) {
    Set(bytes, f::kBitRateValue, *header.bit_rate_value);
  }
  if (header.vbv_buffer_size_value && bytes.size() >= kSequenceHeaderWithVbv) {
    Set(bytes, f::kVbvBufferSizeValue, *header.vbv_buffer_size_value);
  }
}

}  // namespace tolva::mpeg
