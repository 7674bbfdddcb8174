// The changes that give every sequence of a stream new header fields: the aspect ratio, the
// display size, the bit rate, the VBV buffer size and the colour description, in the sequence
// header and the extensions after it. Nothing else of a header changes; a field the stream does
// not have cannot be put in in place, and is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/journaled_operation.h"
#include "mpeg/sequence_display_extension.h"

namespace tolva {

struct DisplayRatio {
  int width = 0;  // 4:3 is {4, 3}; 2.21:1 is {221, 100}
  int height = 0;
  bool operator==(const DisplayRatio&) const = default;
};

struct HeaderFieldOptions {
  std::optional<DisplayRatio> aspect;
  std::optional<int> display_width;
  std::optional<int> display_height;
  std::optional<uint64_t> bit_rate;  // bit/s
  bool variable_bit_rate = false;    // MPEG-1's 0x3FFFF
  std::optional<uint64_t> vbv_kib;   // KiB of 1024 bytes
  std::optional<mpeg::ColourDescription> colour;

  bool Any() const {
    return aspect || display_width || bit_rate || variable_bit_rate || vbv_kib || colour;
  }
};

// The aspect ratios set takes, as written: "4:3", "16:9", "2.21:1", "1:1"; nothing for another.
std::optional<DisplayRatio> DisplayRatioOf(const std::string& text);
std::string DisplayRatioText(const DisplayRatio& ratio);

// Each field `options` gives, as the user reads it: "アスペクト比 16:9", "ビットレート 9800000
// bit/s"; `bit_rate` is the one written, `rounded` when it was rounded up to a field's step.
std::vector<std::string> HeaderFieldTexts(const HeaderFieldOptions& options, bool rounded,
                                          uint64_t bit_rate);

// Raises Error, with the reason, for a value a field cannot hold or a field the stream lacks.
OperationPlan PlanHeaderFields(const StreamReport& report, const StreamLayout& layout,
                               const HeaderFieldOptions& options);

}  // namespace tolva
