// The fields a sequence declares across its header and extensions, as info shows them and the
// set operation changes them: aspect ratio, display size, bit rate, VBV buffer, colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/stream_layout.h"
#include "mpeg/sequence_display_extension.h"

namespace tolva {

struct HeaderFields {
  int width = 0;
  int height = 0;
  int aspect_code = 0;
  // Bits per second; nothing for MPEG-1's variable rate or when the header ends before it.
  std::optional<uint64_t> bit_rate;
  bool variable_bit_rate = false;
  std::optional<uint64_t> vbv_bytes;
  std::optional<int> display_width;  // from the sequence display extension, when there is one
  std::optional<int> display_height;
  std::optional<mpeg::ColourDescription> colour;
  bool operator==(const HeaderFields&) const = default;
};

// The fields of each sequence header in the file, with the extensions that follow it (up to the
// next sequence header).
std::vector<HeaderFields> SequenceFields(const StreamLayout& layout);

// What an aspect_ratio_information code means: "4:3", "16:9", "2.21:1", "1:1" (square samples)
// in MPEG-2; in MPEG-1 the pixel's height over its width, "0.9157"; "?" for a reserved code.
std::string AspectMeaning(int code, bool mpeg2);

// MPEG-1's pixel aspect ratios (height / width of a pixel) by code, 1 to 14.
std::optional<double> PixelAspect(int code);

// The names of the colour codes info shows and set takes: "bt709", "smpte170m"...; the number
// for a code without one.
std::string ColourPrimariesName(int code);
std::string TransferName(int code);
std::string MatrixName(int code);
// The code of a name or a number 1 to 255 for each of the three; nothing for another text.
std::optional<int> ColourPrimariesCode(const std::string& text);
std::optional<int> TransferCode(const std::string& text);
std::optional<int> MatrixCode(const std::string& text);

}  // namespace tolva
