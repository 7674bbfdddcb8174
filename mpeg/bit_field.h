// A field of a header, by its first bit and width, counted from the most significant bit of the
// start code's first byte, as the standard lays headers out. Each header names its fields once
// as BitFields; parsing and encoding go through Get and Set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tolva::mpeg {

struct BitField {
  size_t first_bit;
  size_t width;  // 1 to 25: a field never spans more than four bytes
};

// The bytes from the start code on that hold `field` whole.
constexpr size_t BytesToHold(BitField field) { return (field.first_bit + field.width + 7) / 8; }

// The field's value; `bytes` holds BytesToHold(field) bytes at least.
constexpr uint32_t Get(std::span<const uint8_t> bytes, BitField field) {
  const size_t first = field.first_bit / 8;
  const size_t last = (field.first_bit + field.width - 1) / 8;
  uint64_t window = 0;
  for (size_t i = first; i <= last; ++i) window = (window << 8) | bytes[i];
  const size_t below = (last + 1) * 8 - (field.first_bit + field.width);
  return static_cast<uint32_t>((window >> below) & ((uint64_t{1} << field.width) - 1));
}

// Writes `value`'s low field.width bits into the field, every other bit left as it is.
constexpr void Set(std::span<uint8_t> bytes, BitField field, uint32_t value) {
  for (size_t bit = 0; bit < field.width; ++bit) {
    const size_t at = field.first_bit + bit;
    const auto mask = static_cast<uint8_t>(0x80 >> (at % 8));
    const bool on = (value >> (field.width - 1 - bit)) & 1;
    bytes[at / 8] = static_cast<uint8_t>(on ? bytes[at / 8] | mask : bytes[at / 8] & ~mask);
  }
}

}  // namespace tolva::mpeg
