// The picture coding extension (00 00 01 B5, identifier 8) of MPEG-2 pictures: the picture
// structure and the field flags that pulldown is made of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/bit_field.h"

namespace tolva::mpeg {

namespace picture_coding_extension {
inline constexpr std::array<BitField, 4> kFCodes = {BitField{36, 4}, BitField{40, 4},
                                                    BitField{44, 4}, BitField{48, 4}};
inline constexpr BitField kIntraDcPrecision{52, 2};
inline constexpr BitField kPictureStructure{54, 2};
inline constexpr BitField kTopFieldFirst{56, 1};
inline constexpr BitField kFramePredFrameDct{57, 1};
inline constexpr BitField kConcealmentMotionVectors{58, 1};
inline constexpr BitField kQScaleType{59, 1};
inline constexpr BitField kIntraVlcFormat{60, 1};
inline constexpr BitField kAlternateScan{61, 1};
inline constexpr BitField kRepeatFirstField{62, 1};
inline constexpr BitField kChroma420Type{63, 1};
inline constexpr BitField kProgressiveFrame{64, 1};
inline constexpr BitField kCompositeDisplayFlag{65, 1};
}  // namespace picture_coding_extension

inline constexpr size_t kPictureCodingExtensionSize =
    BytesToHold(picture_coding_extension::kCompositeDisplayFlag);

enum class PictureStructure { kTopField = 1, kBottomField = 2, kFrame = 3 };

struct PictureCodingExtension {
  // One byte each (the fields have 4 bits at most): a layout holds one of these a picture.
  std::array<uint8_t, 4> f_code{};  // forward horizontal, forward vertical, backward h, backward v
  uint8_t intra_dc_precision = 0;
  uint8_t picture_structure = 0;  // a PictureStructure in valid streams
  bool top_field_first = false;
  bool frame_pred_frame_dct = false;
  bool concealment_motion_vectors = false;
  bool q_scale_type = false;
  bool intra_vlc_format = false;
  bool alternate_scan = false;
  bool repeat_first_field = false;
  bool chroma_420_type = false;
  bool progressive_frame = false;
  bool composite_display_flag = false;

  bool operator==(const PictureCodingExtension&) const = default;
};

// Nothing unless `bytes` starts with a picture coding extension and holds
// kPictureCodingExtensionSize bytes.
std::optional<PictureCodingExtension> ParsePictureCodingExtension(std::span<const uint8_t> bytes);
// Writes the fields into an extension's bytes; the composite display fields after them kept.
void EncodePictureCodingExtension(const PictureCodingExtension& extension,
                                  std::span<uint8_t> bytes);

}  // namespace tolva::mpeg
