/*
 * Handles the sequence display extension, whose layout shifts with its colour description bit.
 * With colour, the display size follows three 8-bit fields; without it, the size starts right
 * after that bit. Parsing reads the bit first and then picks the field positions. Encoding takes
 * the bit from the bytes rather than from the struct.
 */
#include "mpeg/sequence_display_extension.h"

#include "mpeg/start_codes.h"

namespace tolva::mpeg {

namespace f = sequence_display_extension;

size_t SequenceDisplayExtensionSize(bool with_colour) {
  // With colour the height ends at bit 92, giving (79 + 14 + 7) / 8 = 12 bytes; without it, the
  // height ends at bit 68, giving 9 bytes.
  return with_colour ? BytesToHold(f::kDisplayHeightAfterColour) : BytesToHold(f::kDisplayHeight);
}

std::optional<SequenceDisplayExtension> ParseSequenceDisplayExtension(
    std::span<const uint8_t> bytes) {
  if (!StartsWithExtension(bytes, kSequenceDisplayExtensionId) ||
      bytes.size() < BytesToHold(f::kColourDescription)) {
    return std::nullopt;
  }
  const bool with_colour = Get(bytes, f::kColourDescription) != 0;
  if (bytes.size() < SequenceDisplayExtensionSize(with_colour)) return std::nullopt;
  SequenceDisplayExtension extension;
  extension.video_format = static_cast<int>(Get(bytes, f::kVideoFormat));
  if (with_colour) {
    extension.colour = ColourDescription{static_cast<int>(Get(bytes, f::kColourPrimaries)),
                                         static_cast<int>(Get(bytes, f::kTransferCharacteristics)),
                                         static_cast<int>(Get(bytes, f::kMatrixCoefficients))};
  }
  extension.display_horizontal_size =
      static_cast<int>(Get(bytes, with_colour ? f::kDisplayWidthAfterColour : f::kDisplayWidth));
  extension.display_vertical_size =
      static_cast<int>(Get(bytes, with_colour ? f::kDisplayHeightAfterColour : f::kDisplayHeight));
  return extension;
}

void EncodeSequenceDisplayExtension(const SequenceDisplayExtension& extension,
                                    std::span<uint8_t> bytes) {
  const bool with_colour = Get(bytes, f::kColourDescription) != 0;
  Set(bytes, f::kVideoFormat, static_cast<uint32_t>(extension.video_format));
  // The colour fields are written only when both the bytes and the struct have them; otherwise the
  // bytes keep their own.
  if (with_colour && extension.colour) {
    Set(bytes, f::kColourPrimaries, static_cast<uint32_t>(extension.colour->colour_primaries));
    Set(bytes, f::kTransferCharacteristics,
        static_cast<uint32_t>(extension.colour->transfer_characteristics));
    Set(bytes, f::kMatrixCoefficients,
        static_cast<uint32_t>(extension.colour->matrix_coefficients));
  }
  Set(bytes, with_colour ? f::kDisplayWidthAfterColour : f::kDisplayWidth,
      static_cast<uint32_t>(extension.display_horizontal_size));
  // The bit between width and height is never written.
  Set(bytes, with_colour ? f::kDisplayHeightAfterColour : f::kDisplayHeight,
      static_cast<uint32_t>(extension.display_vertical_size));
}

}  // namespace tolva::mpeg
