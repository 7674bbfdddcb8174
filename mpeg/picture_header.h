// The picture header (00 00 01 00): temporal_reference, the picture's place in display order
// within its group, and its coding type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/bit_field.h"

namespace tolva::mpeg {

namespace picture_header {
inline constexpr BitField kTemporalReference{32, 10};
inline constexpr BitField kPictureCodingType{42, 3};
inline constexpr BitField kVbvDelay{45, 16};
}  // namespace picture_header

inline constexpr size_t kPictureHeaderSize = BytesToHold(picture_header::kVbvDelay);

enum class PictureCodingType { kIntra = 1, kPredictive = 2, kBidirectional = 3, kDc = 4 };

struct PictureHeader {
  int temporal_reference = 0;
  int picture_coding_type = 0;  // a PictureCodingType in valid streams
  int vbv_delay = 0;

  bool operator==(const PictureHeader&) const = default;
};

// Nothing unless `bytes` starts with a picture start code and holds kPictureHeaderSize bytes.
std::optional<PictureHeader> ParsePictureHeader(std::span<const uint8_t> bytes);
// Writes the fields into a picture header's bytes; every other bit kept.
void EncodePictureHeader(const PictureHeader& header, std::span<uint8_t> bytes);

}  // namespace tolva::mpeg
