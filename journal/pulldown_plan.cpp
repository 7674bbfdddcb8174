/*
 * Plans the byte changes that apply pulldown, remove it, or recount the GOP time codes, each
 * returned as an OperationPlan. Every planner starts with RequireWholeStream and DeclaredRate; the
 * two pulldown planners also run RequirePulldownFlags. A refusal throws Error, and the partly
 * built plan goes with it. Applying turns the counts from PlanFieldCounts or PlanFrameCounts into
 * picture coding extension flags in display order, then rewrites the sequence headers and
 * extensions, then the GOP time codes from the fields each picture now shows. Each rewritten
 * structure is re-encoded over a copy of its stored bytes and compared by AddStructureChanges.
 */
#include "journal/pulldown_plan.h"
#include "journal/stream_requirements.h"

#include <algorithm>

#include "analysis/field_cadence.h"
#include "analysis/frame_rate_table.h"
#include "analysis/rate_fraction.h"
#include "operation/advice.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

namespace {

using platform::Error;

// The picture_structure value of a frame picture, as an int to compare with the decoded field.
constexpr int kFrame = static_cast<int>(mpeg::PictureStructure::kFrame);

// Format fills %d slots with strings, so counts are passed as decimal text.
std::string Count(uint64_t value) { return std::to_string(value); }

// What pulldown flags need: MPEG-2 frame pictures, each with its picture coding extension.
void RequirePulldownFlags(const StreamReport& report, const StreamLayout& layout) {
  if (report.mpeg != 2) throw Error(Tr("MPEG-1 のストリームにはプルダウンのフラグがありません"));
  // Every sequence's extension, not the first one's alone: a later part may differ.
  if (std::any_of(layout.sequence_extensions.begin(), layout.sequence_extensions.end(),
                  [](const LayoutSequenceExtension& s) {
                    // A nonzero numerator or denominator alters the rate that frame_rate_code
                    // gives, and these plans rewrite frame_rate_code only.
                    return s.extension.frame_rate_extension_n != 0 ||
                           s.extension.frame_rate_extension_d != 0;
                  })) {
    throw Error(
        Worded(N_("frame_rate_extension が 0 ではないストリームは変更できません"),
               N_("宣言されたフレームレートを拡張で補正しているストリームは変更できません")));
  }
  // Refused first, so the counts below cannot pass on an empty list.
  if (layout.pictures.empty()) throw Error(Tr("ピクチャがありません"));
  const auto without = std::count_if(layout.pictures.begin(), layout.pictures.end(),
                                     [](const LayoutPicture& p) { return !p.coding; });
  if (without > 0) {
    throw Error(Format(Tr("ピクチャ符号化拡張のないピクチャが %d 枚あります"),
                       {Count(static_cast<uint64_t>(without))}));
  }
  // Every picture has `coding` here, because any picture without it was refused just above.
  const auto fields =
      std::count_if(layout.pictures.begin(), layout.pictures.end(),
                    [](const LayoutPicture& p) { return p.coding->picture_structure != kFrame; });
  if (fields > 0) {
    throw Error(Format(Tr("フィールドピクチャが %d 枚あります。フレームピクチャだけのストリームが"
                          "必要です"),
                       {Count(static_cast<uint64_t>(fields))}));
  }
}

// Returns the code unchanged, so a check and its use read as one expression.
int RateCodeOrRefuse(int code) {
  if (!IsChoosableRate(code)) {
    throw Error(Format(Tr("フレームレートコード %d は 7 つのフレームレートのどれでもありません"),
                       {Count(static_cast<uint64_t>(code))}));
  }
  return code;
}

// One declared rate throughout: a file joined from parts made at different rates would have
// each part's pictures counted, and its headers rewritten, at the first part's rate.
void RequireOneRate(const StreamLayout& layout) {
  // Each change is listed with its position and both rates. Only the first three are spelled out:
  // five changes give three places and " ほか 2 か所".
  const std::vector<RateChange> changes = layout.RateChanges();
  if (changes.empty()) return;
  std::string places;
  for (size_t i = 0; i < changes.size() && i < 3; ++i) {
    if (i > 0) places += ", ";
    places += Format(
        Tr("位置 %d で %s から %s"),
        {Count(changes[i].position), RateName(changes[i].from_code), RateName(changes[i].to_code)});
  }
  if (changes.size() > 3) places += Format(Tr(" ほか %d か所"), {Count(changes.size() - 3)});
  throw Error(Format(Tr("宣言されたフレームレートがファイルの途中で変わります (%s)。フレームレート"
                        "ごとにファイルを分けてから行ってください"),
                     {places}));
}

// The rate the stream declares, the same in every sequence header.
int DeclaredRate(const StreamReport& report, const StreamLayout& layout) {
  // The rate must be one throughout before the first header's rate is taken for the whole stream.
  // first_header is present because every caller runs RequireWholeStream before this.
  RequireOneRate(layout);
  return RateCodeOrRefuse(report.first_header->rate_code);
}

// Every sequence header declares `rate_code`; every sequence extension's progressive_sequence
// becomes `progressive`.
void PlanSequence(const StreamLayout& layout, int rate_code, std::optional<bool> progressive,
                  std::vector<ByteChange>& changes) {
  for (const LayoutSequenceHeader& sequence : layout.sequence_headers) {
    // Only frame_rate_code is edited; the copy of the stored bytes is re-encoded so that
    // AddStructureChanges can compare the old bytes with the new.
    mpeg::SequenceHeader header = sequence.header;
    header.frame_rate_code = rate_code;
    StoredBytes after = sequence.stored;
    mpeg::EncodeSequenceHeader(header, {after.bytes.data(), after.size});
    AddStructureChanges(sequence.stored, after, changes);
  }
  // Without a value, every extension keeps its own progressive_sequence.
  if (!progressive) return;
  for (const LayoutSequenceExtension& sequence : layout.sequence_extensions) {
    mpeg::SequenceExtension extension = sequence.extension;
    extension.progressive_sequence = *progressive;
    StoredBytes after = sequence.stored;
    mpeg::EncodeSequenceExtension(extension, {after.bytes.data(), after.size});
    AddStructureChanges(sequence.stored, after, changes);
  }
}

void PlanFlags(const LayoutPicture& picture, bool top_field_first, bool repeat_first_field,
               std::vector<ByteChange>& changes) {
  // Only the two flags change; every other field of the extension is re-encoded as decoded.
  mpeg::PictureCodingExtension extension = *picture.coding;
  extension.top_field_first = top_field_first;
  extension.repeat_first_field = repeat_first_field;
  StoredBytes after = *picture.coding_stored;
  mpeg::EncodePictureCodingExtension(extension, {after.bytes.data(), after.size});
  AddStructureChanges(*picture.coding_stored, after, changes);
}

// The flags of the pictures in display order for `counts` (fields, or frames when
// `frames`), after `leading` pictures no decoder shows, which last one frame each.
std::vector<uint8_t> PlanRepeatFlags(const StreamLayout& layout, const std::vector<size_t>& order,
                                     size_t leading, const std::vector<uint8_t>& counts,
                                     bool frames, bool top_field_first,
                                     std::vector<ByteChange>& changes) {
  // Field counts indexed by picture, for the time codes. A picture that `order` does not reach
  // keeps 2.
  std::vector<uint8_t> fields(layout.pictures.size(), 2);
  bool top_first = top_field_first;
  for (size_t d = 0; d < order.size(); ++d) {
    const LayoutPicture& picture = layout.pictures[order[d]];
    // Leading pictures keep the base count and have no entry in `counts`, so counts is indexed
    // from the first shown picture: with leading 2, d 2 reads counts[0].
    const uint8_t count = d < leading ? (frames ? 1 : 2) : counts[d - leading];
    if (frames) {
      // A progressive sequence: repeat_first_field doubles the frame, with top_field_first
      // triples it; top_field_first is 0 otherwise.
      PlanFlags(picture, count == 3, count > 1, changes);
      // Counts 1, 2 and 3 give the flags (0,0), (0,1) and (1,1), and 2, 4 and 6 fields.
      fields[order[d]] = static_cast<uint8_t>(2 * count);
    } else {
      // Counts 2,3,2,3 from top-first give top_field_first 1,1,0,0: the parity flips after each 3,
      // as in a 3:2 cadence.
      PlanFlags(picture, top_first, count == 3, changes);
      fields[order[d]] = count;
      if (count % 2 == 1) top_first = !top_first;  // an odd count hands on the other parity
    }
  }
  return fields;
}

}  // namespace

// Above 30.5 frames a second, so 50, 59.94 and 60 repeat frames, while 30 and below repeat fields.
bool RepeatsFrames(int to_code) { return FramesPerSecond(to_code) > 30.5; }

OperationPlan PlanPulldown(const StreamReport& report, const StreamLayout& layout,
                           const PulldownOptions& options) {
  // The stream checks run first, then the rate checks, so a stream that cannot be changed is
  // refused before any option is weighed.
  RequireWholeStream(report, layout);
  RequirePulldownFlags(report, layout);
  const int declared = DeclaredRate(report, layout);
  const auto interlaced =
      std::count_if(layout.pictures.begin(), layout.pictures.end(),
                    [](const LayoutPicture& p) { return !p.coding->progressive_frame; });
  if (interlaced > 0) {
    throw Error(
        Format(Worded(N_("progressive_frame が 0 のピクチャ (インターレース) が %d 枚あります。"
                         "プルダウンはプログレッシブのフレームにしか使えません"),
                      N_("インターレースのピクチャが %d 枚あります。"
                         "プルダウンはプログレッシブのフレームにしか使えません")),
               {Count(static_cast<uint64_t>(interlaced))}));
  }
  const auto repeating =
      std::count_if(layout.pictures.begin(), layout.pictures.end(),
                    [](const LayoutPicture& p) { return p.coding->repeat_first_field; });
  // A stream that already repeats fields is refused rather than given a second cadence on top of
  // the first.
  if (repeating > 0) {
    throw Error(
        Format(Worded(N_("%d 枚のピクチャがすでにフィールドを繰り返しています。先に pulldown "
                         "--remove で外してください"),
                      N_("%d 枚のピクチャがすでにフィールドを繰り返しています。先に"
                         "「プルダウンを外す」で外してください")),
               {Count(static_cast<uint64_t>(repeating))}));
  }
  // The pictures' rate defaults to the declared one; both codes must be among the choosable rates.
  const int from_code = RateCodeOrRefuse(options.from_code.value_or(declared));
  const int to_code = RateCodeOrRefuse(options.to_code);
  const RateFraction from = *RateFractionOf(from_code);
  const RateFraction to = *RateFractionOf(to_code);
  const bool frames = RepeatsFrames(to_code);
  // Repeating frames sets top_field_first only to triple a frame, so the first field cannot be
  // chosen.
  if (frames && !options.top_field_first) {
    throw Error(Format(Worded(N_("%s ではフレームを繰り返すため、最初のフィールドは選べません "
                                 "(--bottom-field-first)"),
                              N_("%s ではフレームを繰り返すため、最初のフィールドは選べません。"
                                 "「フィールド順」を「トップが先」にしてください")),
                       {RateName(to_code)}));
  }
  if (frames && !IsFrameRepeatRatio(from, to)) {
    throw Error(
        Format(Tr("%s から %s へはプルダウンにできません。%s ではフレームを繰り返すため、%s の "
                  "1 倍から 3 倍でなければなりません"),
               {RateName(from_code), RateName(to_code), RateName(to_code), RateName(from_code)}));
  }
  if (!frames && !IsPulldownRatio(from, to)) {
    throw Error(
        Format(Tr("%s から %s へはプルダウンにできません。%s は %s の 1 倍から 1.5 倍で"
                  "なければなりません"),
               {RateName(from_code), RateName(to_code), RateName(to_code), RateName(from_code)}));
  }

  OperationPlan plan;
  const std::vector<size_t> order = layout.DisplayOrder();
  // The cadence begins with the first picture a decoder shows.
  const size_t leading = layout.LeadingUndecodable(order);
  // Pictures after the leading ones; `counts` holds one entry for each.
  const uint64_t shown = order.size() - leading;
  const std::vector<uint8_t> counts =
      frames ? PlanFrameCounts(shown, from, to) : PlanFieldCounts(shown, from, to);
  const uint8_t base = frames ? 1 : 2;
  // When every count is the base, nothing repeats (e.g. 23.976 to 23.976), so the plan carries
  // only nothing_text and no change.
  if (std::all_of(counts.begin(), counts.end(), [&](uint8_t c) { return c == base; })) {
    plan.nothing_text = Format(Tr("%sのピクチャを%sで示すのに繰り返すフィールドはありません。"
                                  "何も変更していません"),
                               {RateName(from_code), RateName(to_code)});
    return plan;
  }
  const std::vector<uint8_t> fields = PlanRepeatFlags(layout, order, leading, counts, frames,
                                                      options.top_field_first, plan.changes);
  // `frames` always has a value here, so progressive_sequence is set for frame repetition and
  // cleared for field repetition.
  PlanSequence(layout, to_code, frames, plan.changes);
  // The declared rate is passed so that automatic drop-frame keeps the stream's own counting only
  // while the rate stays.
  PlanTimeCodes(layout, fields, to_code, declared, options.time_codes, plan.changes);
  plan.done_text = Format(
      Tr("%sのピクチャに%sのプルダウンを付けました (%s)"),
      {RateName(from_code), RateName(to_code), CadenceText(CadenceName(counts, base), frames)});
  return plan;
}

namespace {

// In display order, the top_field_first each picture keeps once no field repeats. Interlaced
// pictures keep their own: it is the order in which their fields were taken. Progressive
// frames take the parity of the nearest interlaced picture shown before them (after them, at
// the start), so that the fields keep alternating across the joins; 0 when every picture is a
// progressive frame, as a progressive sequence requires.
std::vector<bool> FieldOrderWithoutRepeats(const StreamLayout& layout,
                                           const std::vector<size_t>& order) {
  // First the parity of the first interlaced picture in display order is found; it also serves the
  // progressive frames shown before that picture. Then the parity is carried forward. For P, I(top
  // 0), P, I(top 1), P this gives 0,0,0,1,1.
  std::vector<bool> top_first(layout.pictures.size(), false);
  std::optional<bool> parity;
  for (const size_t i : order) {
    if (!layout.pictures[i].coding->progressive_frame) {
      parity = layout.pictures[i].coding->top_field_first;
      break;
    }
  }
  // With no interlaced picture, every picture keeps 0.
  if (!parity) return top_first;
  for (const size_t i : order) {
    const mpeg::PictureCodingExtension& coding = *layout.pictures[i].coding;
    if (!coding.progressive_frame) parity = coding.top_field_first;
    top_first[i] = *parity;
  }
  return top_first;
}

}  // namespace

OperationPlan PlanPulldownRemoval(const StreamReport& report, const StreamLayout& layout,
                                  std::optional<int> to_code, const TimeCodeOptions& time_codes) {
  RequireWholeStream(report, layout);
  RequirePulldownFlags(report, layout);
  const int declared = DeclaredRate(report, layout);
  OperationPlan plan;
  // With no repeated field, the plan carries only nothing_text.
  if (std::none_of(layout.pictures.begin(), layout.pictures.end(),
                   [](const LayoutPicture& p) { return p.coding->repeat_first_field; })) {
    plan.nothing_text = Tr("フィールドを繰り返しているピクチャはありません。何も変更していません");
    return plan;
  }
  uint64_t shown_fields = 0;
  for (const uint8_t f : layout.FieldsShown()) shown_fields += f;
  // Declared rate × 2 × pictures ÷ fields shown: a 29.97 stream of 4 pictures showing 10 fields
  // implies 29.97 × 8 ÷ 10 ≈ 23.976.
  const double implied = FramesPerSecond(declared) * 2.0 *
                         static_cast<double>(layout.pictures.size()) /
                         static_cast<double>(shown_fields);
  if (!to_code) to_code = RateCodeNear(implied);
  if (!to_code) {
    throw Error(Format(Worded(N_("フィールドの数から求めたフレームレート %s は 7 つのどれでもありま"
                                 "せん。--to で指定してください"),
                              N_("フィールドの数から求めたフレームレート %s は 7 つのどれでもない"
                                 "ため、プルダウンを外せません")),
                       {RateNameNear(implied)}));
  }
  // A given rate must also be choosable; the result is not needed, because the call throws on
  // refusal.
  RateCodeOrRefuse(*to_code);

  // Only when every picture is a progressive frame is progressive_sequence set again; otherwise
  // each extension keeps its own.
  const bool all_progressive =
      std::all_of(layout.pictures.begin(), layout.pictures.end(),
                  [](const LayoutPicture& p) { return p.coding->progressive_frame; });
  const std::vector<bool> top_first = FieldOrderWithoutRepeats(layout, layout.DisplayOrder());
  for (size_t i = 0; i < layout.pictures.size(); ++i) {
    // Every picture gets a cleared repeat_first_field and the top_field_first found above.
    PlanFlags(layout.pictures[i], top_first[i], false, plan.changes);
  }
  PlanSequence(layout, *to_code,
               all_progressive ? std::optional<bool>(true) : std::optional<bool>(), plan.changes);
  // Without repeats each picture shows two fields, so the time codes count two fields per picture.
  PlanTimeCodes(layout, std::vector<uint8_t>(layout.pictures.size(), 2), *to_code, declared,
                time_codes, plan.changes);
  plan.done_text = Format(Tr("プルダウンを外し、%sにしました"), {RateName(*to_code)});
  return plan;
}

OperationPlan PlanTimeCodeRewrite(const StreamReport& report, const StreamLayout& layout,
                                  const TimeCodeOptions& time_codes) {
  RequireWholeStream(report, layout);
  if (layout.gops.empty()) throw Error(Tr("GOP ヘッダがありません"));
  const int rate_code = DeclaredRate(report, layout);
  OperationPlan plan;
  // The fields are counted as the stream shows them now, and the rate is unchanged; passing it as
  // both rates lets automatic drop-frame keep the stream's own counting.
  PlanTimeCodes(layout, layout.FieldsShown(), rate_code, rate_code, time_codes, plan.changes);
  plan.done_text = Format(Tr("GOP のタイムコードを%sで数え直しました"), {RateName(rate_code)});
  return plan;
}

}  // namespace tolva
