/*
 * Converts between a sequence extension's bytes and a SequenceExtension. Parsing reads each field
 * at its fixed bit position with Get, and encoding writes each field back with Set into bytes the
 * caller already holds. Parsing checks the start code, the identifier and the length first.
 * Encoding checks none of these, so the caller must pass the bytes of an extension at least
 * kSequenceExtensionSize long.
 */
#include "mpeg/sequence_extension.h"

#include "mpeg/start_codes.h"

namespace tolva::mpeg {

std::optional<SequenceExtension> ParseSequenceExtension(std::span<const uint8_t> bytes) {
  // The length check keeps every Get below inside `bytes`, since kSequenceExtensionSize is the
  // number of bytes that hold the last field, frame_rate_extension_d.
  if (!StartsWithExtension(bytes, kSequenceExtensionId) || bytes.size() < kSequenceExtensionSize) {
    return std::nullopt;
  }
  namespace f = sequence_extension;
  SequenceExtension extension;
  extension.profile_and_level_indication = static_cast<int>(Get(bytes, f::kProfileAndLevel));
  // One-bit flags become bool, and any nonzero value reads as true.
  extension.progressive_sequence = Get(bytes, f::kProgressiveSequence) != 0;
  extension.chroma_format = static_cast<int>(Get(bytes, f::kChromaFormat));
  extension.horizontal_size_extension = static_cast<int>(Get(bytes, f::kHorizontalSizeExtension));
  extension.vertical_size_extension = static_cast<int>(Get(bytes, f::kVerticalSizeExtension));
  // No cast here, as the struct stores this field as uint32_t, the type Get returns.
  extension.bit_rate_extension = Get(bytes, f::kBitRateExtension);
  extension.vbv_buffer_size_extension = static_cast<int>(Get(bytes, f::kVbvBufferSizeExtension));
  extension.low_delay = Get(bytes, f::kLowDelay) != 0;
  extension.frame_rate_extension_n = static_cast<int>(Get(bytes, f::kFrameRateExtensionN));
  extension.frame_rate_extension_d = static_cast<int>(Get(bytes, f::kFrameRateExtensionD));
  return extension;
}

void EncodeSequenceExtension(const SequenceExtension& extension, std::span<uint8_t> bytes) {
  namespace f = sequence_extension;
  // Each field is written at the same sequence_extension position Parse reads it from, so a change
  // to that table moves both together.
  Set(bytes, f::kProfileAndLevel, static_cast<uint32_t>(extension.profile_and_level_indication));
  Set(bytes, f::kProgressiveSequence, extension.progressive_sequence);
  Set(bytes, f::kChromaFormat, static_cast<uint32_t>(extension.chroma_format));
  Set(bytes, f::kHorizontalSizeExtension,
      static_cast<uint32_t>(extension.horizontal_size_extension));
  Set(bytes, f::kVerticalSizeExtension, static_cast<uint32_t>(extension.vertical_size_extension));
  Set(bytes, f::kBitRateExtension, extension.bit_rate_extension);
  Set(bytes, f::kVbvBufferSizeExtension,
      static_cast<uint32_t>(extension.vbv_buffer_size_extension));
  Set(bytes, f::kLowDelay, extension.low_delay);
  Set(bytes, f::kFrameRateExtensionN, static_cast<uint32_t>(extension.frame_rate_extension_n));
  Set(bytes, f::kFrameRateExtensionD, static_cast<uint32_t>(extension.frame_rate_extension_d));
}

}  // namespace tolva::mpeg
