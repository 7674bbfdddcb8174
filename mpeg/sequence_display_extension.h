// The sequence display extension (00 00 01 B5, identifier 2): the video format, the colour
// description when it is there, and the display size players scale the picture to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/bit_field.h"

namespace tolva::mpeg {

namespace sequence_display_extension {
inline constexpr BitField kVideoFormat{36, 3};
inline constexpr BitField kColourDescription{39, 1};
// With a colour description.
inline constexpr BitField kColourPrimaries{40, 8};
inline constexpr BitField kTransferCharacteristics{48, 8};
inline constexpr BitField kMatrixCoefficients{56, 8};
inline constexpr BitField kDisplayWidthAfterColour{64, 14};
inline constexpr BitField kDisplayHeightAfterColour{79, 14};
// Without one.
inline constexpr BitField kDisplayWidth{40, 14};
inline constexpr BitField kDisplayHeight{55, 14};
}  // namespace sequence_display_extension

struct ColourDescription {
  int colour_primaries = 0;
  int transfer_characteristics = 0;
  int matrix_coefficients = 0;
  bool operator==(const ColourDescription&) const = default;
};

struct SequenceDisplayExtension {
  int video_format = 0;
  std::optional<ColourDescription> colour;
  int display_horizontal_size = 0;
  int display_vertical_size = 0;
  bool operator==(const SequenceDisplayExtension&) const = default;
};

// The bytes from the start code on that an extension takes, with or without its colour.
size_t SequenceDisplayExtensionSize(bool with_colour);

// Nothing unless `bytes` starts with a sequence display extension and holds all its fields.
std::optional<SequenceDisplayExtension> ParseSequenceDisplayExtension(
    std::span<const uint8_t> bytes);
// Writes the fields into an extension's bytes, markers kept. Whether a colour description is
// there is the bytes' own: one cannot be put in or taken out in place.
void EncodeSequenceDisplayExtension(const SequenceDisplayExtension& extension,
                                    std::span<uint8_t> bytes);

}  // namespace tolva::mpeg
