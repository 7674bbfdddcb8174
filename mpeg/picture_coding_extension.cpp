/*
 * Parses and encodes the picture coding extension through the BitField table of
 * picture_coding_extension. The four f_codes and the two 2-bit fields are handled one by one. The
 * ten one-bit flags go through kFlags, a table of fields and member pointers that both directions
 * walk, so a flag added there is parsed and encoded alike.
 */
#include "mpeg/picture_coding_extension.h"

#include "mpeg/start_codes.h"

namespace tolva::mpeg {

namespace {

namespace f = picture_coding_extension;

// The one-bit fields, in the order of the bitstream, with the member that holds each.
struct Flag {
  BitField field;
  bool PictureCodingExtension::*member;
};
// The flags take bits 56 to 65 in order; the last one puts kPictureCodingExtensionSize at (65 + 1
// + 7) / 8 = 9 bytes.
constexpr std::array<Flag, 10> kFlags = {{
    {f::kTopFieldFirst, &PictureCodingExtension::top_field_first},
    {f::kFramePredFrameDct, &PictureCodingExtension::frame_pred_frame_dct},
    {f::kConcealmentMotionVectors, &PictureCodingExtension::concealment_motion_vectors},
    {f::kQScaleType, &PictureCodingExtension::q_scale_type},
    {f::kIntraVlcFormat, &PictureCodingExtension::intra_vlc_format},
    {f::kAlternateScan, &PictureCodingExtension::alternate_scan},
    {f::kRepeatFirstField, &PictureCodingExtension::repeat_first_field},
    {f::kChroma420Type, &PictureCodingExtension::chroma_420_type},
    {f::kProgressiveFrame, &PictureCodingExtension::progressive_frame},
    {f::kCompositeDisplayFlag, &PictureCodingExtension::composite_display_flag},
}};

}  // namespace

std::optional<PictureCodingExtension> ParsePictureCodingExtension(std::span<const uint8_t> bytes) {
  // Every Get below stays within those 9 bytes.
  if (!StartsWithExtension(bytes, kPictureCodingExtensionId) ||
      bytes.size() < kPictureCodingExtensionSize) {
    return std::nullopt;
  }
  PictureCodingExtension extension;
  for (size_t i = 0; i < f::kFCodes.size(); ++i) {
    extension.f_code[i] = static_cast<uint8_t>(Get(bytes, f::kFCodes[i]));
  }
  extension.intra_dc_precision = static_cast<uint8_t>(Get(bytes, f::kIntraDcPrecision));
  extension.picture_structure = static_cast<uint8_t>(Get(bytes, f::kPictureStructure));
  // A flag is true when its bit is 1.
  for (const Flag& flag : kFlags) extension.*flag.member = Get(bytes, flag.field) != 0;
  return extension;
}

void EncodePictureCodingExtension(const PictureCodingExtension& extension,
                                  std::span<uint8_t> bytes) {
  for (size_t i = 0; i < f::kFCodes.size(); ++i) {
    Set(bytes, f::kFCodes[i], static_cast<uint32_t>(extension.f_code[i]));
  }
  Set(bytes, f::kIntraDcPrecision, static_cast<uint32_t>(extension.intra_dc_precision));
  Set(bytes, f::kPictureStructure, static_cast<uint32_t>(extension.picture_structure));
  // Each bool becomes 0 or 1 for Set, and no bit past 65 is touched.
  for (const Flag& flag : kFlags) Set(bytes, flag.field, extension.*flag.member);
}

}  // namespace tolva::mpeg
