/*
 * Parses and encodes the GOP header's fields through the BitField table of gop_header, which puts
 * kGopHeaderSize at (58 + 1 + 7) / 8 = 8 bytes.
 */
#include "mpeg/gop_header.h"

#include "mpeg/start_codes.h"

namespace tolva::mpeg {

std::optional<GopHeader> ParseGopHeader(std::span<const uint8_t> bytes) {
  // The size check keeps every Get below within those 8 bytes.
  if (!StartsWithCode(bytes, kGroupStartCode) || bytes.size() < kGopHeaderSize) {
    return std::nullopt;
  }
  namespace f = gop_header;
  GopHeader header;
  header.time_code.drop_frame = Get(bytes, f::kDropFrame) != 0;
  header.time_code.hours = static_cast<int>(Get(bytes, f::kHours));
  header.time_code.minutes = static_cast<int>(Get(bytes, f::kMinutes));
  header.time_code.seconds = static_cast<int>(Get(bytes, f::kSeconds));
  header.time_code.pictures = static_cast<int>(Get(bytes, f::kPictures));
  header.closed_gop = Get(bytes, f::kClosedGop) != 0;
  header.broken_link = Get(bytes, f::kBrokenLink) != 0;
  return header;
}

void EncodeGopHeader(const GopHeader& header, std::span<uint8_t> bytes) {
  namespace f = gop_header;
  // A value wider than its field loses its high bits, as Set writes only the low ones.
  Set(bytes, f::kDropFrame, header.time_code.drop_frame);
  Set(bytes, f::kHours, static_cast<uint32_t>(header.time_code.hours));
  Set(bytes, f::kMinutes, static_cast<uint32_t>(header.time_code.minutes));
  // The marker bit is written as 1 whatever the bytes held; parsing ignores it.
  Set(bytes, f::kMarker, 1);
  Set(bytes, f::kSeconds, static_cast<uint32_t>(header.time_code.seconds));
  Set(bytes, f::kPictures, static_cast<uint32_t>(header.time_code.pictures));
  Set(bytes, f::kClosedGop, header.closed_gop);
  Set(bytes, f::kBrokenLink, header.broken_link);
}

}  // namespace tolva::mpeg
