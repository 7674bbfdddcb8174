// The group-of-pictures header (00 00 01 B8): the time code of the group's first picture in
// display order, closed_gop and broken_link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/bit_field.h"

namespace tolva::mpeg {

namespace gop_header {
inline constexpr BitField kDropFrame{32, 1};
inline constexpr BitField kHours{33, 5};
inline constexpr BitField kMinutes{38, 6};
inline constexpr BitField kMarker{44, 1};  // always 1
inline constexpr BitField kSeconds{45, 6};
inline constexpr BitField kPictures{51, 6};
inline constexpr BitField kClosedGop{57, 1};
inline constexpr BitField kBrokenLink{58, 1};
}  // namespace gop_header

inline constexpr size_t kGopHeaderSize = BytesToHold(gop_header::kBrokenLink);

struct TimeCode {
  bool drop_frame = false;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int pictures = 0;

  bool operator==(const TimeCode&) const = default;
};

struct GopHeader {
  TimeCode time_code;
  bool closed_gop = false;
  bool broken_link = false;

  bool operator==(const GopHeader&) const = default;
};

// Nothing unless `bytes` starts with a GOP start code and holds kGopHeaderSize bytes.
std::optional<GopHeader> ParseGopHeader(std::span<const uint8_t> bytes);
// Writes the fields, and the marker bit, into a GOP header's bytes; every other bit kept.
void EncodeGopHeader(const GopHeader& header, std::span<uint8_t> bytes);

}  // namespace tolva::mpeg
