/*
 * Reads and writes the picture header's three fields through its BitField table; vbv_delay ends at
 * bit 60, so kPictureHeaderSize is (45 + 16 + 7) / 8 = 8 bytes.
 */
#include "mpeg/picture_header.h"

#include "mpeg/start_codes.h"

namespace tolva::mpeg {

std::optional<PictureHeader> ParsePictureHeader(std::span<const uint8_t> bytes) {
  if (!StartsWithCode(bytes, kPictureStartCode) || bytes.size() < kPictureHeaderSize) {
    return std::nullopt;
  }
  namespace f = picture_header;
  PictureHeader header;
  header.temporal_reference = static_cast<int>(Get(bytes, f::kTemporalReference));
  header.picture_coding_type = static_cast<int>(Get(bytes, f::kPictureCodingType));
  header.vbv_delay = static_cast<int>(Get(bytes, f::kVbvDelay));
  return header;
}

void EncodePictureHeader(const PictureHeader& header, std::span<uint8_t> bytes) {
  namespace f = picture_header;
  // Only the fields' bits change, and a value wider than its field keeps just its low bits, so a
  // temporal_reference of 1024 is written as 0.
  Set(bytes, f::kTemporalReference, static_cast<uint32_t>(header.temporal_reference));
  Set(bytes, f::kPictureCodingType, static_cast<uint32_t>(header.picture_coding_type));
  Set(bytes, f::kVbvDelay, static_cast<uint32_t>(header.vbv_delay));
}

}  // namespace tolva::mpeg
