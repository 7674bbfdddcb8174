/*
 * Plans new GOP time codes: each GOP is labelled with the frame at which it starts, counted from a
 * start time code. `fields` holds each picture's field count, in the order of layout.pictures.
 * Every GOP header is re-encoded into a copy of its stored bytes, and the copy is passed with the
 * original to AddStructureChanges. Pictures outside any GOP add no fields.
 */
#include "rewrite/time_code_plan.h"

#include "platform/errors.h"
#include "rewrite/frame_rate_table.h"
#include "rewrite/rate_fraction.h"
#include "rewrite/time_code_counting.h"
#include "text/translation.h"

namespace tolva {

void PlanTimeCodes(const StreamLayout& layout, const std::vector<uint8_t>& fields, int rate_code,
                   const TimeCodeOptions& options, std::vector<ByteChange>& changes) {
  if (layout.gops.empty()) return;
  // Drop-frame forced on is an error for a rate that does not allow it; kAuto just leaves
  // drop-frame off for such a rate.
  if (options.drop_frame == DropFrame::kOn && !AllowsDropFrame(rate_code)) {
    throw platform::Error(
        Format(Tr("ドロップフレームのタイムコードは 29.97fps と 59.94fps でしか使えません (%s)"),
               {RateName(rate_code)}));
  }
  const TimeCodeCounting counting{
      NominalFramesPerSecond(rate_code),
      options.drop_frame == DropFrame::kOn ||
          (options.drop_frame == DropFrame::kAuto && AllowsDropFrame(rate_code))};
  mpeg::TimeCode start = options.start.value_or(layout.gops.front().header.time_code);
  // The start's drop-frame flag is made to match the counting, whatever the given time code said.
  start.drop_frame = counting.drop_frame;
  // The start becomes a frame number, which fails when the time code cannot be counted at this
  // rate.
  const std::optional<uint64_t> base = FrameOfTimeCode(start, counting);
  if (!base) {
    throw platform::Error(
        Format(Tr("開始タイムコード %s は %s では数えられません。--start で指定してください"),
               {TimeCodeText(start), RateName(rate_code)}));
  }

  std::vector<uint64_t> fields_in_gop(layout.gops.size(), 0);
  for (size_t i = 0; i < layout.pictures.size(); ++i) {
    if (layout.pictures[i].gop != kNoGop) fields_in_gop[layout.pictures[i].gop] += fields[i];
  }
  uint64_t fields_before = 0;
  for (size_t g = 0; g < layout.gops.size(); ++g) {
    const LayoutGop& gop = layout.gops[g];
    // Example: after a GOP of four 3:2 pictures with 10 fields, the next GOP gets base + 5.
    // fields_before grows only after its GOP is encoded, so each GOP counts only the GOPs before
    // it.
    mpeg::GopHeader header = gop.header;
    // A GOP that starts within a frame is labelled with that frame.
    header.time_code = TimeCodeOfFrame(*base + fields_before / 2, counting);
    StoredBytes after = gop.stored;
    mpeg::EncodeGopHeader(header, {after.bytes.data(), after.size});
    AddStructureChanges(gop.stored, after, changes);
    fields_before += fields_in_gop[g];
  }
}

}  // namespace tolva
