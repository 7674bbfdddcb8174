/*
 * Relabels every GOP header's time code by counting fields from a start frame. PlanTimeCodes first
 * settles the counting: nominal frames per second, and drop-frame as chosen or by CountsDropFrame.
 * It then turns the start label into a frame number, refusing a label it cannot count with
 * UncountableStart. Finally it sums each GOP's fields and labels each GOP with the frame that all
 * earlier GOPs' fields reach.
 */
#include "journal/time_code_plan.h"

#include "analysis/frame_rate_table.h"
#include "analysis/rate_fraction.h"
#include "analysis/time_code_counting.h"
#include "operation/advice.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

namespace {

// Auto keeps a stream's own counting while its rate stays: a 29.97 stream labelled non-drop
// (as many cameras and encoders do) is not turned drop-frame by rewriting its time codes.
bool CountsDropFrame(const StreamLayout& layout, int rate_code, int declared_code,
                     DropFrame choice) {
  // On and off hold as chosen; PlanTimeCodes has already refused on at a rate that does not allow
  // it. Automatic is never drop-frame at such a rate, follows the first GOP's flag while the rate
  // stays, and is drop-frame when the rate changes to one that allows it.
  switch (choice) {
    case DropFrame::kOn:
      return true;
    case DropFrame::kOff:
      return false;
    case DropFrame::kAuto:
      break;
  }
  if (!AllowsDropFrame(rate_code)) return false;
  if (rate_code == declared_code) return layout.gops.front().header.time_code.drop_frame;
  return true;
}

platform::Error UncountableStart(const mpeg::TimeCode& start, const TimeCodeCounting& counting,
                                 int rate_code, bool chosen) {
  const std::string label = TimeCodeText(start);
  // A label that drop-frame skips: second 00 of a minute that is not a multiple of ten, with a
  // frame number below those dropped. With 2 dropped, 00:01:00;01 is skipped but 00:10:00;01 is
  // not.
  if (counting.drop_frame && start.seconds == 0 && start.minutes % 10 != 0 &&
      start.pictures < counting.DroppedPerMinute() && start.pictures < counting.nominal) {
    return platform::Error(
        Format(Tr("タイムコード %s はドロップフレームにはありません。ドロップフレームでは、10 "
                  "の倍数でない分の 00 秒のフレーム番号 00 から %s を飛ばします"),
               {label, "0" + std::to_string(counting.DroppedPerMinute() - 1)}));
  }
  if (chosen) {
    return platform::Error(
        Format(Tr("開始タイムコード %s は %s では数えられません"), {label, RateName(rate_code)}));
  }
  return platform::Error(
      Format(Worded(N_("最初の GOP のタイムコード %s は %s では数えられません。--start で開始"
                       "タイムコードを指定してください"),
                    N_("最初の GOP のタイムコード %s は %s では数えられません。「開始タイムコード」"
                       "を指定してください")),
             {label, RateName(rate_code)}));
}

}  // namespace

void PlanTimeCodes(const StreamLayout& layout, const std::vector<uint8_t>& fields, int rate_code,
                   int declared_code, const TimeCodeOptions& options,
                   std::vector<ByteChange>& changes) {
  if (layout.gops.empty()) return;
  if (options.drop_frame == DropFrame::kOn && !AllowsDropFrame(rate_code)) {
    throw platform::Error(
        Format(Tr("ドロップフレームのタイムコードは 29.97fps と 59.94fps でしか使えません (%s)"),
               {RateName(rate_code)}));
  }
  const TimeCodeCounting counting{
      NominalFramesPerSecond(rate_code),
      CountsDropFrame(layout, rate_code, declared_code, options.drop_frame)};
  mpeg::TimeCode start = options.start.value_or(layout.gops.front().header.time_code);
  // The label is read with the counting actually used, whatever flag the chosen or stored label
  // carried.
  start.drop_frame = counting.drop_frame;
  const std::optional<uint64_t> base = FrameOfTimeCode(start, counting);
  if (!base) throw UncountableStart(start, counting, rate_code, options.start.has_value());

  std::vector<uint64_t> fields_in_gop(layout.gops.size(), 0);
  for (size_t i = 0; i < layout.pictures.size(); ++i) {
    // Pictures outside any GOP add to no GOP's fields, so they do not move any label.
    if (layout.pictures[i].gop != kNoGop) fields_in_gop[layout.pictures[i].gop] += fields[i];
  }
  uint64_t fields_before = 0;
  for (size_t g = 0; g < layout.gops.size(); ++g) {
    const LayoutGop& gop = layout.gops[g];
    mpeg::GopHeader header = gop.header;
    // A GOP that starts within a frame is labelled with that frame.
    header.time_code = TimeCodeOfFrame(*base + fields_before / 2, counting);
    StoredBytes after = gop.stored;
    mpeg::EncodeGopHeader(header, {after.bytes.data(), after.size});
    AddStructureChanges(gop.stored, after, changes);
    // A GOP's own fields are added only after it is labelled, so each label counts the earlier
    // GOPs alone.
    fields_before += fields_in_gop[g];
  }
}

}  // namespace tolva
