/*
 * Plans the byte changes that rewrite sequence header fields in place: aspect ratio, bit rate, VBV
 * buffer size, display size and colour description. PlanHeaderFields first checks the whole stream
 * and its display extensions, then turns bit rate and VBV sizes into field units, raising Error
 * for any value a field cannot hold. It then re-encodes each sequence header, sequence extension
 * and display extension into a copy through ChangeEach, and keeps only the bytes that differ. For
 * MPEG-2 the low bits of the rate and VBV units go in the header and the high bits in the
 * extension. The ratio and text helpers build the messages and the summary.
 */
#include "journal/header_field_plan.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "analysis/header_fields.h"
#include "journal/stream_requirements.h"
#include "mpeg/sequence_extension.h"
#include "mpeg/sequence_header.h"
#include "operation/advice.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

namespace {

using platform::Error;

// Links a ratio as the user writes it to its value and its MPEG-2 code; DisplayRatioCode,
// DisplayRatioOf and DisplayRatioText all look up kRatios by a linear scan.
struct RatioSpelling {
  const char* text;
  DisplayRatio ratio;
  int mpeg2_code;  // aspect_ratio_information
};

constexpr std::array<RatioSpelling, 4> kRatios = {
    {{"1:1", {1, 1}, 1}, {"4:3", {4, 3}, 2}, {"16:9", {16, 9}, 3}, {"2.21:1", {221, 100}, 4}}};

// The widest values the fields take: 30 bits of bit rate and 18 of VBV in MPEG-2 (header and
// extension), 18 and 10 in MPEG-1; 14 bits of display size.
constexpr uint64_t kMpeg2BitRateUnits = (uint64_t{1} << 30) - 1;
// Fixed MPEG-1 rates stop one unit below kVariableBitRate, because BitRateUnits returns that value
// itself to mean a variable rate.
constexpr uint64_t kMpeg1BitRateUnits = mpeg::kVariableBitRate - 1;
constexpr uint64_t kMpeg2VbvUnits = (uint64_t{1} << 18) - 1;
constexpr uint64_t kMpeg1VbvUnits = (uint64_t{1} << 10) - 1;
constexpr int kLargestDisplaySize = (1 << 14) - 1;
// MPEG-1's constrained parameters allow 1,856,000 bit/s and a VBV buffer of 40 KiB at most.
constexpr uint64_t kConstrainedBitRateUnits = 4640;
// 4640 units of 400 bit/s make 1,856,000 bit/s, and 20 units of 2 KiB make 40 KiB.
constexpr uint64_t kConstrainedVbvUnits = 20;

std::string Number(uint64_t value) { return std::to_string(value); }

// Only the four spelled ratios have an MPEG-2 code; any other, such as {5, 4}, is refused with its
// "5:4" text.
int DisplayRatioCode(const DisplayRatio& ratio) {
  for (const RatioSpelling& spelling : kRatios) {
    if (ratio == spelling.ratio) return spelling.mpeg2_code;
  }
  throw Error(Format(Tr("アスペクト比 %s は MPEG-2 にありません"), {DisplayRatioText(ratio)}));
}

// The MPEG-1 pixel aspect code whose ratio, with the frame size, gives `wanted` within 1 %.
int Mpeg1AspectCode(const DisplayRatio& wanted, int width, int height) {
  // 1:1 returns code 1 at once, whatever the frame size, with no 1 % check.
  if (wanted == DisplayRatio{1, 1}) return 1;  // square pixels, as in MPEG-2
  // Tries each pixel code and keeps the one whose display ratio is nearest. For 720x480 (1.5), a
  // pixel aspect of 1.125 gives 1.5 / 1.125 = 1.333, which is 0 % off 4:3.
  const double target = static_cast<double>(wanted.width) / wanted.height;
  int best = 1;
  double best_error = INFINITY;
  for (int code = 1; code <= 14; ++code) {
    const double display = static_cast<double>(width) / height / *PixelAspect(code);
    const double error = std::abs(display - target) / target;
    // Strict comparison, so on a tie the lower code is kept.
    if (error < best_error) {
      best = code;
      best_error = error;
    }
  }
  // A best match more than 1 % off is refused, and the message names the nearest ratio to three
  // decimals.
  if (best_error > 0.01) {
    char nearest[32];
    std::snprintf(nearest, sizeof nearest, "%.3f:1",
                  static_cast<double>(width) / height / *PixelAspect(best));
    throw Error(Format(Tr("MPEG-1 の %dx%d でピクセルの縦横比から %s に 1%% 以内でなるものはあり"
                          "ません (いちばん近いのはコード %d の %s)"),
                       {Number(static_cast<uint64_t>(width)), Number(static_cast<uint64_t>(height)),
                        DisplayRatioText(wanted), Number(static_cast<uint64_t>(best)), nearest}));
  }
  return best;
}

// Expects options.bit_rate to be set whenever variable_bit_rate is not. MPEG-2 has no value for a
// variable rate, so it refuses one.
uint64_t BitRateUnits(const HeaderFieldOptions& options, bool mpeg2) {
  if (options.variable_bit_rate) {
    if (mpeg2) throw Error(Tr("MPEG-2 には可変ビットレートを表す値がありません"));
    return mpeg::kVariableBitRate;
  }
  // Rounds up to whole units: 9,800,000 gives 24,500 units, and 9,800,001 gives 24,501, which is
  // written back as 9,800,400. A rate of 0 gives 0 units and is refused.
  const uint64_t units = (*options.bit_rate + mpeg::kBitRateUnit - 1) / mpeg::kBitRateUnit;
  const uint64_t largest = mpeg2 ? kMpeg2BitRateUnits : kMpeg1BitRateUnits;
  if (units == 0 || units > largest) {
    throw Error(Format(Tr("ビットレート %d bit/s はこのストリームのフィールドに入りません "
                          "(400 から %d まで)"),
                       {Number(*options.bit_rate), Number(largest * mpeg::kBitRateUnit)}));
  }
  return units;
}

// The size must be a whole number of units. 224 KiB gives 112 units; 0 is refused; MPEG-1 allows
// at most 1023 units, which is 2046 KiB.
uint64_t VbvUnits(uint64_t kib, bool mpeg2) {
  const uint64_t unit_kib = mpeg::kVbvUnitBytes / 1024;
  if (kib % unit_kib != 0) {
    throw Error(
        Format(Tr("VBV バッファサイズ %d KiB は 2 KiB の倍数ではありません"), {Number(kib)}));
  }
  const uint64_t largest = mpeg2 ? kMpeg2VbvUnits : kMpeg1VbvUnits;
  if (kib == 0 || kib / unit_kib > largest) {
    throw Error(Format(Tr("VBV バッファサイズ %d KiB はこのストリームのフィールドに入りません "
                          "(2 から %d KiB まで)"),
                       {Number(kib), Number(largest * unit_kib)}));
  }
  return kib / unit_kib;
}

// Display size and colour can only be changed in extensions that already exist, because no bytes
// are inserted.
void RequireDisplayExtensions(const StreamLayout& layout, const HeaderFieldOptions& options) {
  if (!options.display_width && !options.colour) return;
  if (layout.sequence_displays.empty()) {
    throw Error(
        Tr("このストリームにはシーケンスディスプレイ拡張がありません。その場ではフィールドを"
           "足せないため、表示サイズも色の情報も変えられません"));
  }
  // Every sequence must take the new values: one without an extension would keep its own.
  const std::vector<HeaderFields> sequences = SequenceFields(layout);
  // The message takes the position of the sequence header at the same index, so the sequences are
  // read in header order.
  for (size_t i = 0; i < sequences.size(); ++i) {
    if (!sequences[i].display_width) {
      throw Error(
          Format(Tr("位置 %d のシーケンスヘッダの後にシーケンスディスプレイ拡張がありません。"
                    "その場では足せないため、表示サイズも色の情報も変えられません"),
                 {Number(layout.FilePosition(layout.sequence_headers[i].stored.position))}));
    }
  }
  // Expects display_height to be set together with display_width. Both must lie between 1 and
  // 16383.
  if (options.display_width &&
      (*options.display_width < 1 || *options.display_width > kLargestDisplaySize ||
       *options.display_height < 1 || *options.display_height > kLargestDisplaySize)) {
    throw Error(
        Format(Tr("表示サイズは縦横とも 1 から %d までです"), {Number(kLargestDisplaySize)}));
  }
  // Every display extension must already carry a colour description, since the optional colour
  // bytes cannot be added in place.
  if (options.colour) {
    for (const LayoutSequenceDisplay& display : layout.sequence_displays) {
      if (!display.extension.colour) {
        throw Error(Format(Tr("位置 %d のシーケンスディスプレイ拡張には色の情報がありません。"
                              "その場では足せないため、色の情報は変えられません"),
                           {Number(layout.FilePosition(display.stored.position))}));
      }
    }
  }
}

// Writes `encode`'s fields into a copy of each structure's bytes and adds what differs.
template <typename Items, typename Encode>
void ChangeEach(const Items& items, std::vector<ByteChange>& changes, Encode encode) {
  // Re-encoding a copy and comparing it with the stored bytes means fields left at their old
  // values produce no change. If every field already holds its value, the plan is empty.
  for (const auto& item : items) {
    StoredBytes after = item.stored;
    encode(item, after.Span());
    AddStructureChanges(item.stored, after, changes);
  }
}

// Joins the texts with ", ".
std::string SummaryOf(const HeaderFieldOptions& options, bool rounded, uint64_t bit_rate) {
  std::string summary;
  for (const std::string& part : HeaderFieldTexts(options, rounded, bit_rate)) {
    if (!summary.empty()) summary += ", ";
    summary += part;
  }
  return summary;
}

}  // namespace

// Only an exact match counts: "4:3" is found, "4/3" and " 4:3" are not.
std::optional<DisplayRatio> DisplayRatioOf(const std::string& text) {
  for (const RatioSpelling& spelling : kRatios) {
    if (text == spelling.text) return spelling.ratio;
  }
  return std::nullopt;
}

// A ratio that is not listed falls back to "width:height", so {5, 4} reads "5:4".
std::string DisplayRatioText(const DisplayRatio& ratio) {
  for (const RatioSpelling& spelling : kRatios) {
    if (ratio == spelling.ratio) return spelling.text;
  }
  return std::to_string(ratio.width) + ":" + std::to_string(ratio.height);
}

std::vector<std::string> HeaderFieldTexts(const HeaderFieldOptions& options, bool rounded,
                                          uint64_t bit_rate) {
  std::vector<std::string> texts;
  if (options.aspect) {
    texts.push_back(Format(Tr("アスペクト比 %s"), {DisplayRatioText(*options.aspect)}));
  }
  if (options.display_width) {
    texts.push_back(
        Format(Tr("表示サイズ %dx%d"), {Number(static_cast<uint64_t>(*options.display_width)),
                                        Number(static_cast<uint64_t>(*options.display_height))}));
  }
  if (options.variable_bit_rate) texts.push_back(Tr("可変ビットレート"));
  // Shows the bit rate passed in, which is the rounded value that gets written, not the one the
  // user asked for.
  if (options.bit_rate) {
    texts.push_back(Format(rounded ? Tr("ビットレート %d bit/s (400 bit/s の倍数に切り上げ)")
                                   : Tr("ビットレート %d bit/s"),
                           {Number(bit_rate)}));
  }
  if (options.vbv_kib) {
    texts.push_back(Format(Tr("VBV バッファ %d KiB"), {Number(*options.vbv_kib)}));
  }
  if (options.colour) {
    texts.push_back(
        Format(Tr("色 %s/%s/%s"), {ColourPrimariesName(options.colour->colour_primaries),
                                   TransferName(options.colour->transfer_characteristics),
                                   MatrixName(options.colour->matrix_coefficients)}));
  }
  return texts;
}

OperationPlan PlanHeaderFields(const StreamReport& report, const StreamLayout& layout,
                               const HeaderFieldOptions& options) {
  // Every check and unit conversion runs before any structure is encoded, so a bad value throws
  // before changes holds anything.
  RequireWholeStream(report, layout);
  const bool mpeg2 = report.mpeg == 2;
  RequireDisplayExtensions(layout, options);
  const bool rate = options.bit_rate || options.variable_bit_rate;
  const uint64_t rate_units = rate ? BitRateUnits(options, mpeg2) : 0;
  const bool vbv = options.vbv_kib.has_value();
  const uint64_t vbv_units = vbv ? VbvUnits(*options.vbv_kib, mpeg2) : 0;
  // The header holds only the low bits of each value (18 bits of rate, 10 of VBV); MPEG-2 keeps
  // the rest in the sequence extension.
  constexpr int kLowRateBits = static_cast<int>(mpeg::sequence_header::kBitRateValue.width);
  constexpr int kLowVbvBits = static_cast<int>(mpeg::sequence_header::kVbvBufferSizeValue.width);

  std::vector<ByteChange> changes;
  ChangeEach(
      layout.sequence_headers, changes,
      [&](const LayoutSequenceHeader& item, std::span<uint8_t> bytes) {
        // Rate and VBV changes need the header to reach past its VBV field. A header cut short
        // before that is refused.
        if ((rate || vbv) && bytes.size() < mpeg::kSequenceHeaderWithVbv) {
          throw Error(Format(Tr("位置 %d のシーケンスヘッダが途中で切れています"),
                             {Number(layout.FilePosition(item.stored.position))}));
        }
        // Units of 0 where a field is not set; the header reaches the flag where one is.
        if (!mpeg2 && (rate_units > kConstrainedBitRateUnits || vbv_units > kConstrainedVbvUnits) &&
            mpeg::Get(bytes, mpeg::sequence_header::kConstrainedParameters)) {
          // With the constrained-parameters flag set, MPEG-1 cannot take values above its limits.
          // The variable-rate marker also exceeds 4640 units, so it is refused here too.
          throw Error(
              Format(Worded(N_("位置 %d のシーケンスヘッダは constrained_parameters_flag を立て"
                               "ています。その上限 (1856000 bit/s、VBV バッファ 40 KiB) を超える"
                               "値は書けません"),
                            N_("位置 %d のシーケンスヘッダは、ストリームが MPEG-1 の制約パラ"
                               "メータに従うと宣言しています。その上限 (1856000 bit/s、VBV "
                               "バッファ 40 KiB) を超える値は書けません")),
                     {Number(layout.FilePosition(item.stored.position))}));
        }
        // Starts from the parsed header, so fields that are not asked for re-encode to their own
        // bytes.
        mpeg::SequenceHeader header = item.header;
        // MPEG-1 picks the pixel code from this header's own frame size, so sequences with
        // different sizes can get different codes.
        if (options.aspect) {
          header.aspect_ratio_information =
              mpeg2
                  ? DisplayRatioCode(*options.aspect)
                  : Mpeg1AspectCode(*options.aspect, header.horizontal_size, header.vertical_size);
        }
        if (rate) {
          // With 300,000 units, the header gets 300,000 & 0x3FFFF = 37,856, and the extension gets
          // 300,000 >> 18 = 1.
          header.bit_rate_value =
              static_cast<uint32_t>(rate_units & ((uint64_t{1} << kLowRateBits) - 1));
        }
        if (vbv) {
          header.vbv_buffer_size_value =
              static_cast<uint32_t>(vbv_units & ((uint64_t{1} << kLowVbvBits) - 1));
        }
        mpeg::EncodeSequenceHeader(header, bytes);
      });
  // Only MPEG-2 has a sequence extension holding the high bits; MPEG-1 units always fit in the
  // header.
  if (mpeg2 && (rate || vbv)) {
    ChangeEach(layout.sequence_extensions, changes,
               [&](const LayoutSequenceExtension& item, std::span<uint8_t> bytes) {
                 mpeg::SequenceExtension extension = item.extension;
                 if (rate) {
                   extension.bit_rate_extension = static_cast<uint32_t>(rate_units >> kLowRateBits);
                 }
                 if (vbv) {
                   extension.vbv_buffer_size_extension = static_cast<int>(vbv_units >> kLowVbvBits);
                 }
                 mpeg::EncodeSequenceExtension(extension, bytes);
               });
  }
  if (options.display_width || options.colour) {
    ChangeEach(layout.sequence_displays, changes,
               [&](const LayoutSequenceDisplay& item, std::span<uint8_t> bytes) {
                 mpeg::SequenceDisplayExtension extension = item.extension;
                 if (options.display_width) {
                   extension.display_horizontal_size = *options.display_width;
                   extension.display_vertical_size = *options.display_height;
                 }
                 if (options.colour) extension.colour = *options.colour;
                 mpeg::EncodeSequenceDisplayExtension(extension, bytes);
               });
  }
  OperationPlan plan;
  plan.changes = std::move(changes);
  const uint64_t bit_rate = rate_units * mpeg::kBitRateUnit;
  // Rounded only when a bit rate was asked for and the written multiple of the unit differs from
  // it, as with 9,800,001 becoming 9,800,400.
  const bool rounded = options.bit_rate && bit_rate != *options.bit_rate;
  plan.done_text =
      Format(Tr("ヘッダを書き換えました: %s"), {SummaryOf(options, rounded, bit_rate)});
  plan.nothing_text = Tr("ヘッダはすでにその値です。何も変更していません");
  return plan;
}

}  // namespace tolva
