// The start codes of MPEG-1 and MPEG-2 video (ISO/IEC 11172-2, 13818-2) and of the systems
// layer around it: 00 00 01 and one byte that names what follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tolva::mpeg {

inline constexpr size_t kStartCodeSize = 4;

inline constexpr uint8_t kPictureStartCode = 0x00;
inline constexpr uint8_t kFirstSliceStartCode = 0x01;
inline constexpr uint8_t kLastSliceStartCode = 0xAF;
inline constexpr uint8_t kUserDataStartCode = 0xB2;
inline constexpr uint8_t kSequenceHeaderCode = 0xB3;
inline constexpr uint8_t kExtensionStartCode = 0xB5;
inline constexpr uint8_t kSequenceEndCode = 0xB7;
inline constexpr uint8_t kGroupStartCode = 0xB8;
// Codes up to the GOP's belong to the video layer; from here on to the systems layer.
inline constexpr uint8_t kLastVideoStartCode = kGroupStartCode;
inline constexpr uint8_t kPackStartCode = 0xBA;

// The four bits after an extension start code that say which extension it is.
inline constexpr int kSequenceExtensionId = 1;
inline constexpr int kSequenceDisplayExtensionId = 2;
inline constexpr int kPictureCodingExtensionId = 8;

inline constexpr std::array<uint8_t, kStartCodeSize> kSequenceHeaderStartCode = {
    0x00, 0x00, 0x01, kSequenceHeaderCode};

// True when `bytes` begins with 00 00 01 `code`.
inline bool StartsWithCode(std::span<const uint8_t> bytes, uint8_t code) {
  return bytes.size() >= kStartCodeSize && bytes[0] == 0x00 && bytes[1] == 0x00 &&
         bytes[2] == 0x01 && bytes[3] == code;
}

// True when `bytes` begins with an extension start code whose identifier is `id`.
inline bool StartsWithExtension(std::span<const uint8_t> bytes, int id) {
  return StartsWithCode(bytes, kExtensionStartCode) && bytes.size() > kStartCodeSize &&
         bytes[kStartCodeSize] >> 4 == id;
}

}  // namespace tolva::mpeg
