/*
 * Plans, without writing anything, the byte changes that add pulldown flags, remove them, or
 * recount GOP time codes in an MPEG-2 video stream, and returns them with the text shown when
 * done. Each planner first runs the checks it needs and throws Error with a translated message
 * when the stream is refused. It then copies the stored bytes of each sequence header, sequence
 * extension or picture coding extension, sets the new fields, re-encodes them into the copy, and
 * hands the copy and the original to AddStructureChanges. Time codes are planned by PlanTimeCodes
 * from a field count per picture in stream order.
 */
#include "rewrite/pulldown_plan.h"

#include <algorithm>

#include "platform/errors.h"
#include "rewrite/field_cadence.h"
#include "rewrite/frame_rate_table.h"
#include "rewrite/rate_fraction.h"
#include "text/translation.h"

namespace tolva {

namespace {

using platform::Error;

// The integer form of a frame picture, compared with each coding extension's picture_structure.
constexpr int kFrame = static_cast<int>(mpeg::PictureStructure::kFrame);

std::string Count(uint64_t value) { return std::to_string(value); }

// What every operation on pictures and GOPs needs: a bare video stream, read whole.
void RequireElementaryStream(const StreamReport& report, const StreamLayout& layout) {
  if (report.container == Container::kProgram || report.container == Container::kTransport) {
    throw Error(
        Tr("プログラムストリームとトランスポートストリームは変更できません。映像ストリーム"
           "を取り出してから行ってください: ffmpeg -i IN -map 0:v -c copy -f mpeg2video "
           "OUT.m2v"));
  }
  if (!report.first_header) throw Error(Tr("シーケンスヘッダが見つかりません"));
  // Headers or extensions cut off at the end of the file are refused, because their stored bytes
  // could not be re-encoded whole.
  if (layout.cut_structures > 0) {
    throw Error(Format(Tr("ファイルの終わりで途切れたヘッダや拡張が %d 個あります。ファイルが"
                          "途中で切れていないか確かめてください"),
                       {Count(layout.cut_structures)}));
  }
}

// What pulldown flags need: MPEG-2 frame pictures, each with its picture coding extension.
void RequirePulldownFlags(const StreamReport& report, const StreamLayout& layout) {
  if (report.mpeg != 2) throw Error(Tr("MPEG-1 のストリームにはプルダウンのフラグがありません"));
  // A stream with no frame_rate_extension passes; one with a nonzero n or d is refused.
  if (report.frame_rate_extension &&
      (report.frame_rate_extension->n != 0 || report.frame_rate_extension->d != 0)) {
    throw Error(Tr("frame_rate_extension が 0 ではないストリームは変更できません"));
  }
  // Refused before anything else looks at the pictures: PlanPulldownRemoval reads
  // pictures.front(), which relies on this.
  if (layout.pictures.empty()) throw Error(Tr("ピクチャがありません"));
  const auto without = std::count_if(layout.pictures.begin(), layout.pictures.end(),
                                     [](const LayoutPicture& p) { return !p.coding; });
  if (without > 0) {
    throw Error(Format(Tr("ピクチャ符号化拡張のないピクチャが %d 枚あります"),
                       {Count(static_cast<uint64_t>(without))}));
  }
  // Dereferences p.coding, which relies on the check just above having found a coding extension on
  // every picture.
  const auto fields =
      std::count_if(layout.pictures.begin(), layout.pictures.end(),
                    [](const LayoutPicture& p) { return p.coding->picture_structure != kFrame; });
  if (fields > 0) {
    throw Error(Format(Tr("フィールドピクチャが %d 枚あります。フレームピクチャだけのストリームが"
                          "必要です"),
                       {Count(static_cast<uint64_t>(fields))}));
  }
}

// Returns the code unchanged, so a valid code can be used inline.
int RateCodeOrRefuse(int code) {
  if (!IsChoosableRate(code)) {
    throw Error(Format(Tr("フレームレートコード %d は 7 つのフレームレートのどれでもありません"),
                       {Count(static_cast<uint64_t>(code))}));
  }
  return code;
}

// Every sequence header declares `rate_code`; every sequence extension's progressive_sequence
// becomes `progressive`.
void PlanSequence(const StreamLayout& layout, int rate_code, std::optional<bool> progressive,
                  std::vector<ByteChange>& changes) {
  // Only frame_rate_code changes; every other header field keeps its parsed value.
  for (const LayoutSequenceHeader& sequence : layout.sequence_headers) {
    mpeg::SequenceHeader header = sequence.header;
    header.frame_rate_code = rate_code;
    StoredBytes after = sequence.stored;
    mpeg::EncodeSequenceHeader(header, {after.bytes.data(), after.size});
    AddStructureChanges(sequence.stored, after, changes);
  }
  // With no value, the sequence extensions are left as they are.
  if (!progressive) return;
  for (const LayoutSequenceExtension& sequence : layout.sequence_extensions) {
    mpeg::SequenceExtension extension = sequence.extension;
    extension.progressive_sequence = *progressive;
    StoredBytes after = sequence.stored;
    mpeg::EncodeSequenceExtension(extension, {after.bytes.data(), after.size});
    AddStructureChanges(sequence.stored, after, changes);
  }
}

// Only the two flags change; the rest of the extension keeps its parsed values.
void PlanFlags(const LayoutPicture& picture, bool top_field_first, bool repeat_first_field,
               std::vector<ByteChange>& changes) {
  mpeg::PictureCodingExtension extension = *picture.coding;
  extension.top_field_first = top_field_first;
  extension.repeat_first_field = repeat_first_field;
  StoredBytes after = *picture.coding_stored;
  mpeg::EncodePictureCodingExtension(extension, {after.bytes.data(), after.size});
  AddStructureChanges(*picture.coding_stored, after, changes);
}

}  // namespace

// Adds 3:2-style pulldown to progressive frame pictures that repeat no fields yet, and declares
// the target rate in every sequence header.
OperationPlan PlanPulldown(const StreamReport& report, const StreamLayout& layout,
                           const PulldownOptions& options) {
  RequireElementaryStream(report, layout);
  RequirePulldownFlags(report, layout);
  const auto interlaced =
      std::count_if(layout.pictures.begin(), layout.pictures.end(),
                    [](const LayoutPicture& p) { return !p.coding->progressive_frame; });
  if (interlaced > 0) {
    throw Error(Format(Tr("progressive_frame が 0 のピクチャ (インターレース) が %d 枚あります。"
                          "プルダウンはプログレッシブのフレームにしか使えません"),
                       {Count(static_cast<uint64_t>(interlaced))}));
  }
  const auto repeating =
      std::count_if(layout.pictures.begin(), layout.pictures.end(),
                    [](const LayoutPicture& p) { return p.coding->repeat_first_field; });
  if (repeating > 0) {
    throw Error(Format(Tr("%d 枚のピクチャがすでにフィールドを繰り返しています。先に pulldown "
                          "--remove で外してください"),
                       {Count(static_cast<uint64_t>(repeating))}));
  }
  // Without an explicit source rate, the first sequence header's rate code is taken.
  const int from_code =
      RateCodeOrRefuse(options.from_code.value_or(report.first_header->rate_code));
  const int to_code = RateCodeOrRefuse(options.to_code);
  const RateFraction from = *RateFractionOf(from_code);
  const RateFraction to = *RateFractionOf(to_code);
  // Example: 23.976 to 29.97 is 1.25 and passes, 24 to 25 is about 1.04 and passes, 25 to 24 is
  // below 1 and is refused.
  if (!IsPulldownRatio(from, to)) {
    throw Error(
        Format(Tr("%s から %s へはプルダウンにできません。%s は %s の 1 倍から 1.5 倍で"
                  "なければなりません"),
               {RateName(from_code), RateName(to_code), RateName(to_code), RateName(from_code)}));
  }

  OperationPlan plan;
  // Fields are planned in display order and stored back at each picture's index in stream order,
  // which is the order PlanTimeCodes reads.
  const std::vector<size_t> order = layout.DisplayOrder();
  const std::vector<uint8_t> planned = PlanFieldCounts(order.size(), from, to);
  std::vector<uint8_t> fields(layout.pictures.size(), 2);
  bool top_first = options.top_field_first;
  for (size_t d = 0; d < order.size(); ++d) {
    const size_t index = order[d];
    fields[index] = planned[d];
    PlanFlags(layout.pictures[index], top_first, planned[d] == 3, plan.changes);
    // Example with 3, 2, 3, 2 and top first: the pictures get top, bottom, bottom, top, because
    // each 3 hands the next picture the other field.
    if (planned[d] % 2 == 1) top_first = !top_first;  // an odd count hands on the other parity
  }
  // progressive_sequence is set to 0, because under MPEG-2 a 1 makes repeat_first_field repeat
  // whole frames instead of fields.
  PlanSequence(layout, to_code, false, plan.changes);
  PlanTimeCodes(layout, fields, to_code, options.time_codes, plan.changes);
  plan.done_text = Format(Tr("%sのピクチャに%sのプルダウンを付けました (%s)"),
                          {RateName(from_code), RateName(to_code), CadenceName(planned)});
  return plan;
}

// Clears repeat_first_field on every picture and declares a rate found from the fields actually
// shown, unless the caller names one.
OperationPlan PlanPulldownRemoval(const StreamReport& report, const StreamLayout& layout,
                                  std::optional<int> to_code, const TimeCodeOptions& time_codes) {
  RequireElementaryStream(report, layout);
  RequirePulldownFlags(report, layout);
  const int declared = RateCodeOrRefuse(report.first_header->rate_code);
  uint64_t shown_fields = 0;
  for (const uint8_t f : layout.FieldsShown()) shown_fields += f;
  // Example: 29.97 declared, with 4 pictures showing 10 fields, gives 29.97 × 2 × 4 / 10 = 23.976.
  const double implied = FramesPerSecond(declared) * 2.0 *
                         static_cast<double>(layout.pictures.size()) /
                         static_cast<double>(shown_fields);
  if (!to_code) to_code = RateCodeNear(implied);
  if (!to_code) {
    throw Error(Format(Tr("フィールドの数から求めたフレームレート %s は 7 つのどれでもありません。"
                          "--to で指定してください"),
                       {std::to_string(implied)}));
  }
  // Validates a rate the caller gave; the returned code is not needed.
  RateCodeOrRefuse(*to_code);

  OperationPlan plan;
  const bool all_progressive =
      std::all_of(layout.pictures.begin(), layout.pictures.end(),
                  [](const LayoutPicture& p) { return p.coding->progressive_frame; });
  // When every frame is progressive, top_field_first becomes 0 on every picture. Otherwise every
  // picture takes the first picture's value.
  const bool top_first = !all_progressive && layout.pictures.front().coding->top_field_first;
  for (const LayoutPicture& picture : layout.pictures) {
    PlanFlags(picture, top_first, false, plan.changes);
  }
  // progressive_sequence becomes 1 only when every frame is progressive; otherwise the sequence
  // extensions are not changed.
  PlanSequence(layout, *to_code,
               all_progressive ? std::optional<bool>(true) : std::optional<bool>(), plan.changes);
  // With no repeated fields left, each picture counts as 2 fields.
  PlanTimeCodes(layout, std::vector<uint8_t>(layout.pictures.size(), 2), *to_code, time_codes,
                plan.changes);
  plan.done_text = Format(Tr("プルダウンを外し、%sにしました"), {RateName(*to_code)});
  return plan;
}

// Needs no pulldown checks: the time codes are recounted from the fields each picture shows now,
// at the rate the first header declares.
OperationPlan PlanTimeCodeRewrite(const StreamReport& report, const StreamLayout& layout,
                                  const TimeCodeOptions& time_codes) {
  RequireElementaryStream(report, layout);
  if (layout.gops.empty()) throw Error(Tr("GOP ヘッダがありません"));
  const int rate_code = RateCodeOrRefuse(report.first_header->rate_code);
  OperationPlan plan;
  PlanTimeCodes(layout, layout.FieldsShown(), rate_code, time_codes, plan.changes);
  plan.done_text = Format(Tr("GOP のタイムコードを%sで数え直しました"), {RateName(rate_code)});
  return plan;
}

}  // namespace tolva
