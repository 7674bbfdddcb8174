// The sequence extension (00 00 01 B5, identifier 1) that makes a stream MPEG-2: profile and
// level, progressive_sequence, the high bits of sizes and bit rate, the frame-rate extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/bit_field.h"

namespace tolva::mpeg {

namespace sequence_extension {
inline constexpr BitField kProfileAndLevel{36, 8};
inline constexpr BitField kProgressiveSequence{44, 1};
inline constexpr BitField kChromaFormat{45, 2};
inline constexpr BitField kHorizontalSizeExtension{47, 2};
inline constexpr BitField kVerticalSizeExtension{49, 2};
inline constexpr BitField kBitRateExtension{51, 12};
inline constexpr BitField kVbvBufferSizeExtension{64, 8};
inline constexpr BitField kLowDelay{72, 1};
inline constexpr BitField kFrameRateExtensionN{73, 2};
inline constexpr BitField kFrameRateExtensionD{75, 5};
}  // namespace sequence_extension

inline constexpr size_t kSequenceExtensionSize =
    BytesToHold(sequence_extension::kFrameRateExtensionD);

struct SequenceExtension {
  int profile_and_level_indication = 0;
  bool progressive_sequence = false;
  int chroma_format = 0;
  int horizontal_size_extension = 0;
  int vertical_size_extension = 0;
  uint32_t bit_rate_extension = 0;  // the 12 bits above bit_rate_value's 18
  int vbv_buffer_size_extension = 0;
  bool low_delay = false;
  // The true rate is the frame_rate_code's × (n + 1) / (d + 1).
  int frame_rate_extension_n = 0;
  int frame_rate_extension_d = 0;

  bool operator==(const SequenceExtension&) const = default;
};

// Nothing unless `bytes` starts with a sequence extension and holds kSequenceExtensionSize bytes.
std::optional<SequenceExtension> ParseSequenceExtension(std::span<const uint8_t> bytes);
// Writes the fields into an extension's bytes (kSequenceExtensionSize of them), markers kept.
void EncodeSequenceExtension(const SequenceExtension& extension, std::span<uint8_t> bytes);

}  // namespace tolva::mpeg
