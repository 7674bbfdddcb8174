// A change of one byte of a video: where, what it held, what it holds after.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tolva {

// Eight bytes: an operation holds one for every byte it changes, a few a picture.
struct ByteChange {
  static constexpr uint64_t kPositionLimit = uint64_t{1} << 48;  // 256 TiB

  uint64_t position : 48 = 0;
  uint64_t old_value : 8 = 0;
  uint64_t new_value : 8 = 0;
  bool operator==(const ByteChange&) const = default;
};

// Appends a change for each byte where `before` and `after` (a structure's bytes from
// `position` on, before and after it was encoded anew) differ.
inline void AddChanges(uint64_t position, std::span<const uint8_t> before,
                       std::span<const uint8_t> after, std::vector<ByteChange>& changes) {
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i]) changes.push_back({position + i, before[i], after[i]});
  }
}

// "0a": a byte's value as messages about changed bytes show it, two hexadecimal digits.
inline std::string HexByte(uint8_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

}  // namespace tolva
