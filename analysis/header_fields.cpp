/*
 * Turns a StreamLayout's parsed sequence headers and extensions into one HeaderFields per sequence
 * header, and maps aspect and colour codes to the texts shown and back. Each header claims the
 * last sequence extension and the last sequence display extension that lie after it and before the
 * next header, found by binary search over stream positions. Colour names go both ways through the
 * same small tables, so a name that is printed parses back to its code, and a code without a name
 * prints and parses as its decimal number.
 */
#include "analysis/header_fields.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "mpeg/sequence_header.h"

namespace tolva {

namespace {

// One code and its name; tables are searched linearly and the first match wins.
struct Named {
  int code;
  const char* name;
};

// The names ffmpeg and x264 use for the codes of ISO/IEC 13818-2's tables 6-7 to 6-9.
constexpr std::array<Named, 6> kPrimaries = {{{1, "bt709"},
                                              {2, "unspecified"},
                                              {4, "bt470m"},
                                              {5, "bt470bg"},
                                              {6, "smpte170m"},
                                              {7, "smpte240m"}}};
constexpr std::array<Named, 7> kTransfers = {{{1, "bt709"},
                                              {2, "unspecified"},
                                              {4, "bt470m"},
                                              {5, "bt470bg"},
                                              {6, "smpte170m"},
                                              {7, "smpte240m"},
                                              {8, "linear"}}};
constexpr std::array<Named, 6> kMatrices = {{{1, "bt709"},
                                             {2, "unspecified"},
                                             {4, "fcc"},
                                             {5, "bt470bg"},
                                             {6, "smpte170m"},
                                             {7, "smpte240m"}}};

// Falls back to the decimal code, so code 3, which no table lists, prints as "3".
template <size_t N>
std::string NameOf(const std::array<Named, N>& names, int code) {
  for (const Named& named : names) {
    if (named.code == code) return named.name;
  }
  return std::to_string(code);
}

template <size_t N>
std::optional<int> CodeOf(const std::array<Named, N>& names, const std::string& text) {
  for (const Named& named : names) {
    if (text == named.name) return named.code;
  }
  // Names are tried before numbers; otherwise only one to three decimal digits pass, which keeps
  // std::stoi from throwing, and then 1..255 is required, so "0" and "256" give nothing and "5"
  // gives 5.
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int code = std::stoi(text);
  if (code < 1 || code > 255) return std::nullopt;
  return code;
}

// The last of `items` (in stream order) that starts before `position`; null before the first.
template <typename Items>
const typename Items::value_type* LastBefore(const Items& items, uint64_t position) {
  // lower_bound needs the items sorted by stored.position, as the collector appends them in stream
  // order; it finds the first item at or after position, and the one before it is the last one
  // strictly before.
  const auto after =
      std::lower_bound(items.begin(), items.end(), position,
                       [](const auto& item, uint64_t p) { return item.stored.position < p; });
  return after == items.begin() ? nullptr : &*std::prev(after);
}

}  // namespace

std::vector<HeaderFields> SequenceFields(const StreamLayout& layout) {
  std::vector<HeaderFields> all;
  // A single sequence extension anywhere marks the stream as MPEG-2, and that changes how the
  // bit-rate value is read.
  const bool mpeg2 = !layout.sequence_extensions.empty();
  for (size_t i = 0; i < layout.sequence_headers.size(); ++i) {
    const mpeg::SequenceHeader& header = layout.sequence_headers[i].header;
    const uint64_t start = layout.sequence_headers[i].stored.position;
    // The last header's range runs to the end of the stream.
    const uint64_t end = i + 1 < layout.sequence_headers.size()
                             ? layout.sequence_headers[i + 1].stored.position
                             : UINT64_MAX;
    // LastBefore(end) can return an extension that lies before this header when this header has
    // none; this test rejects it.
    const auto within = [&](const auto* item) {
      return item && item->stored.position > start && item->stored.position < end;
    };
    HeaderFields fields;
    fields.width = header.horizontal_size;
    fields.height = header.vertical_size;
    fields.aspect_code = header.aspect_ratio_information;
    const auto* extension = LastBefore(layout.sequence_extensions, end);
    const bool extended = within(extension);
    // Left unset when the header ends before the field. In MPEG-1 the value kVariableBitRate means
    // variable rate. Otherwise the extension's bits go above the header's field, shifted by that
    // field's width, and the sum is scaled by the rate unit.
    if (header.bit_rate_value) {
      const uint64_t high = extended ? extension->extension.bit_rate_extension : 0;
      if (!mpeg2 && *header.bit_rate_value == mpeg::kVariableBitRate) {
        fields.variable_bit_rate = true;
      } else {
        fields.bit_rate =
            ((high << mpeg::sequence_header::kBitRateValue.width) | *header.bit_rate_value) *
            mpeg::kBitRateUnit;
      }
    }
    // Built like the bit rate: the extension's bits above the header's field, times the VBV unit;
    // this field has no variable-rate value.
    if (header.vbv_buffer_size_value) {
      const uint64_t high = extended ? extension->extension.vbv_buffer_size_extension : 0;
      fields.vbv_bytes = ((high << mpeg::sequence_header::kVbvBufferSizeValue.width) |
                          *header.vbv_buffer_size_value) *
                         mpeg::kVbvUnitBytes;
    }
    // Display size and colour stay unset when no display extension lies inside this header's
    // range.
    if (const auto* display = LastBefore(layout.sequence_displays, end); within(display)) {
      fields.display_width = display->extension.display_horizontal_size;
      fields.display_height = display->extension.display_vertical_size;
      fields.colour = display->extension.colour;
    }
    all.push_back(fields);
  }
  return all;
}

std::optional<double> PixelAspect(int code) {
  constexpr std::array<double, 14> kPixelAspects = {1.0,    0.6735, 0.7031, 0.7615, 0.8055,
                                                    0.8437, 0.8935, 0.9157, 0.9815, 1.0255,
                                                    1.0695, 1.0950, 1.1575, 1.2015};
  // Codes outside 1..14 give nothing; code n reads entry n - 1.
  if (code < 1 || code > static_cast<int>(kPixelAspects.size())) return std::nullopt;
  return kPixelAspects[static_cast<size_t>(code - 1)];
}

std::string AspectMeaning(int code, bool mpeg2) {
  // MPEG-2 names the display aspect for codes 1..4; MPEG-1 prints the pixel aspect with four
  // decimals, so code 8 gives "0.9157".
  if (mpeg2) {
    constexpr std::array<const char*, 4> kMeanings = {"1:1", "4:3", "16:9", "2.21:1"};
    if (code < 1 || code > 4) return "?";
    return kMeanings[static_cast<size_t>(code - 1)];
  }
  const std::optional<double> aspect = PixelAspect(code);
  if (!aspect) return "?";
  char text[16];
  std::snprintf(text, sizeof text, "%.4f", *aspect);
  return text;
}

std::string ColourPrimariesName(int code) { return NameOf(kPrimaries, code); }
std::string TransferName(int code) { return NameOf(kTransfers, code); }
std::string MatrixName(int code) { return NameOf(kMatrices, code); }
std::optional<int> ColourPrimariesCode(const std::string& text) { return CodeOf(kPrimaries, text); }
std::optional<int> TransferCode(const std::string& text) { return CodeOf(kTransfers, text); }
std::optional<int> MatrixCode(const std::string& text) { return CodeOf(kMatrices, text); }

}  // namespace tolva
