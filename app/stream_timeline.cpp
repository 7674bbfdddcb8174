#include "app/stream_timeline.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "analysis/frame_rate_table.h"
#include "analysis/rate_fraction.h"
#include "analysis/time_code_counting.h"
#include "text/translation.h"

namespace tolva::app {

namespace {

// Pictures taken as one stretch where a stream has no GOP headers.
constexpr size_t kPicturesPerBlock = 15;
// Breaks and jumps beyond these are not marked: a stream broken everywhere says so at once.
constexpr size_t kMostBreaks = 4096;

// A mark of greater weight is drawn over one of lesser weight at the same pixel.
int Weight(MarkKind kind) {
  switch (kind) {
    case MarkKind::kGop:
      return 0;
    case MarkKind::kFieldOrderBreak:
      return 1;
    case MarkKind::kTimeCodeJump:
      return 2;
    case MarkKind::kRateChange:
      return 3;
  }
  return 0;
}

SectionKind KindOf(const LayoutPicture& picture) {
  if (!picture.coding) return SectionKind::kProgressive;  // MPEG-1: frames, no field flags
  if (picture.coding->repeat_first_field) return SectionKind::kRepeatedFields;
  return picture.coding->progressive_frame ? SectionKind::kProgressive : SectionKind::kInterlaced;
}

// A group's kind: repeating when any picture repeats, else interlaced when any picture is.
SectionKind KindOf(SectionKind group, SectionKind picture) {
  if (group == SectionKind::kRepeatedFields || picture == SectionKind::kRepeatedFields) {
    return SectionKind::kRepeatedFields;
  }
  if (group == SectionKind::kInterlaced || picture == SectionKind::kInterlaced) {
    return SectionKind::kInterlaced;
  }
  return SectionKind::kProgressive;
}

// A group just completed joins the section before it when both are of one kind.
void JoinLastGroup(std::vector<TimelineSection>& sections) {
  if (sections.size() < 2) return;
  TimelineSection& done = sections.back();
  TimelineSection& before = sections[sections.size() - 2];
  if (before.kind != done.kind) return;
  before.end = done.end;
  before.pictures += done.pictures;
  sections.pop_back();
}

std::string Seconds(const StreamTimeline& timeline, uint64_t at) {
  if (timeline.fields_per_second <= 0) return "";
  const double seconds = static_cast<double>(at) / timeline.fields_per_second;
  const auto whole = static_cast<uint64_t>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%02llu:%04.1f",
                static_cast<unsigned long long>(whole / 3600),
                static_cast<unsigned long long>(whole / 60 % 60),
                seconds - static_cast<double>(whole - whole % 60));
  return text;
}

// Where the field order breaks: a frame picture's first field must be of the other parity than
// the last field shown before it, or a player must drop or repeat a field there. Progressive
// sequences have no field order; pictures without an extension (MPEG-1) have none either.
void MarkFieldOrderBreaks(const StreamLayout& layout, const std::vector<size_t>& order,
                          const std::vector<uint64_t>& starts, const std::vector<uint8_t>& fields,
                          StreamTimeline& timeline, size_t& breaks) {
  if (layout.progressive_sequence()) return;
  std::optional<bool> last_top;  // the parity of the last field shown
  for (size_t d = 0; d < order.size(); ++d) {
    const LayoutPicture& picture = layout.pictures[order[d]];
    if (!picture.coding) {
      last_top.reset();
      continue;
    }
    const auto structure = static_cast<mpeg::PictureStructure>(picture.coding->picture_structure);
    bool first_top = picture.coding->top_field_first;
    if (structure == mpeg::PictureStructure::kTopField) first_top = true;
    if (structure == mpeg::PictureStructure::kBottomField) first_top = false;
    if (last_top && *last_top == first_top) {
      if (breaks++ < kMostBreaks) {
        timeline.marks.push_back(
            {starts[d], MarkKind::kFieldOrderBreak,
             Format(Tr("フィールドの順序が途切れています (表示順 %d 枚目のピクチャ)"),
                    {std::to_string(d + 1)})});
      } else {
        timeline.marks_cut = true;
      }
    }
    // A frame of three fields ends on the parity it began with, one of two on the other; a
    // field picture shows its own field only.
    const uint8_t shown = fields[order[d]];
    last_top = shown == 1 ? first_top : (shown == 3 ? first_top : !first_top);
  }
}

// Where a GOP's label is not the label before it plus the frames shown since: counted at the
// declared rate, each jump taken as the new start of the count.
void MarkTimeCodeJumps(const StreamReport& report, const StreamLayout& layout,
                       const std::vector<uint64_t>& gop_starts, StreamTimeline& timeline,
                       size_t& breaks) {
  if (!report.first_header || !IsChoosableRate(report.first_header->rate_code)) return;
  if (!report.rate_changes.empty() || layout.gops.empty()) return;
  const int code = report.first_header->rate_code;
  const bool drop = layout.gops.front().header.time_code.drop_frame && AllowsDropFrame(code);
  const TimeCodeCounting counting{NominalFramesPerSecond(code), drop};
  std::optional<uint64_t> anchor = FrameOfTimeCode(layout.gops.front().header.time_code, counting);
  uint64_t anchor_fields = 0;
  for (size_t g = 1; g < layout.gops.size(); ++g) {
    const mpeg::TimeCode& found = layout.gops[g].header.time_code;
    const std::optional<uint64_t> frame = FrameOfTimeCode(found, counting);
    if (anchor && frame) {
      mpeg::TimeCode expected =
          TimeCodeOfFrame(*anchor + (gop_starts[g] - anchor_fields) / 2, counting);
      expected.drop_frame = found.drop_frame;
      if (expected == found) continue;
      if (breaks++ < kMostBreaks) {
        timeline.marks.push_back({gop_starts[g], MarkKind::kTimeCodeJump,
                                  Format(Tr("タイムコードが飛んでいます: %s のはずが %s"),
                                         {TimeCodeText(expected), TimeCodeText(found)})});
      } else {
        timeline.marks_cut = true;
      }
    }
    anchor = frame;
    anchor_fields = gop_starts[g];
  }
}

}  // namespace

StreamTimeline TimelineOf(const StreamReport& report, const StreamLayout& layout) {
  StreamTimeline timeline;
  if (report.first_header && IsChoosableRate(report.first_header->rate_code)) {
    timeline.fields_per_second = 2 * FramesPerSecond(report.first_header->rate_code);
  }
  const std::vector<size_t> order = layout.DisplayOrder();
  const std::vector<uint8_t> fields = layout.FieldsShown();
  std::vector<uint64_t> starts(order.size());                  // by display index
  std::vector<uint64_t> coded_starts(layout.pictures.size());  // by picture index
  std::vector<uint64_t> gop_starts(layout.gops.size(), 0);
  std::vector<bool> gop_seen(layout.gops.size(), false);

  uint64_t at = 0;
  size_t block_start = 0;
  for (size_t d = 0; d < order.size(); ++d) {
    const LayoutPicture& picture = layout.pictures[order[d]];
    starts[d] = at;
    coded_starts[order[d]] = at;
    const bool new_gop = picture.gop != kNoGop && !gop_seen[picture.gop];
    const bool new_block =
        d == 0 || new_gop || (picture.gop == kNoGop && d - block_start >= kPicturesPerBlock);
    if (new_gop) {
      gop_seen[picture.gop] = true;
      gop_starts[picture.gop] = at;
    }
    const SectionKind kind = KindOf(picture);
    if (new_block) {
      block_start = d;
      // A group begins; it joins the section before it when it is of the same kind (decided
      // once the group is complete, below).
      JoinLastGroup(timeline.sections);
      timeline.sections.push_back({at, at, kind, d, 0});
    }
    TimelineSection& section = timeline.sections.back();
    section.kind = KindOf(section.kind, kind);
    at += fields[order[d]];
    section.end = at;
    ++section.pictures;
  }
  JoinLastGroup(timeline.sections);
  timeline.length = at;
  timeline.gops = layout.gops.size();

  for (size_t g = 0; g < layout.gops.size(); ++g) {
    if (!gop_seen[g]) continue;
    timeline.marks.push_back(
        {gop_starts[g], MarkKind::kGop,
         Format(Tr("GOP %d (タイムコード %s)"),
                {std::to_string(g + 1), TimeCodeText(layout.gops[g].header.time_code)})});
  }
  size_t breaks = 0;
  MarkFieldOrderBreaks(layout, order, starts, fields, timeline, breaks);
  MarkTimeCodeJumps(report, layout, gop_starts, timeline, breaks);
  for (const RateChange& change : layout.RateChanges()) {
    // At the first picture coded after the sequence header that changes the rate.
    const auto next = std::partition_point(
        layout.pictures.begin(), layout.pictures.end(),
        [&](const LayoutPicture& p) { return p.stored.position < change.position; });
    const uint64_t where =
        next == layout.pictures.end() ? at : coded_starts[next - layout.pictures.begin()];
    timeline.marks.push_back({where, MarkKind::kRateChange,
                              Format(Tr("宣言されたフレームレートが %s から %s に変わります"),
                                     {RateName(change.from_code), RateName(change.to_code)})});
  }
  std::stable_sort(timeline.marks.begin(), timeline.marks.end(),
                   [](const TimelineMark& a, const TimelineMark& b) { return a.at < b.at; });
  return timeline;
}

std::string SectionName(SectionKind kind) {
  switch (kind) {
    case SectionKind::kRepeatedFields:
      return Tr("フィールドを繰り返す (ソフトプルダウン)");
    case SectionKind::kProgressive:
      return Tr("プログレッシブ");
    case SectionKind::kInterlaced:
      return Tr("インターレース");
  }
  return {};
}

std::string TimelineCaption(const StreamTimeline& timeline, uint64_t at, uint64_t tolerance) {
  std::string caption;
  const auto section =
      std::find_if(timeline.sections.begin(), timeline.sections.end(),
                   [&](const TimelineSection& s) { return at >= s.begin && at < s.end; });
  if (section != timeline.sections.end()) {
    const std::string begin = Seconds(timeline, section->begin);
    caption = Format(Tr("%s: ピクチャ %d から %d 枚"),
                     {SectionName(section->kind), std::to_string(section->first_picture + 1),
                      std::to_string(section->pictures)});
    if (!begin.empty()) {
      caption += Format(Tr(" (%s から %s まで)"), {begin, Seconds(timeline, section->end)});
    }
  }
  // The marks near the pointer, weightiest first; a GOP is named only when nothing else is.
  std::vector<const TimelineMark*> near;
  const auto first =
      std::partition_point(timeline.marks.begin(), timeline.marks.end(),
                           [&](const TimelineMark& m) { return m.at + tolerance < at; });
  for (auto m = first; m != timeline.marks.end() && m->at <= at + tolerance; ++m) {
    near.push_back(&*m);
  }
  std::stable_sort(near.begin(), near.end(), [](const TimelineMark* a, const TimelineMark* b) {
    return Weight(a->kind) > Weight(b->kind);
  });
  for (const TimelineMark* mark : near) {
    if (mark->kind == MarkKind::kGop && mark != near.front()) break;
    caption += (caption.empty() ? "" : " / ") + mark->text;
    if (mark->kind == MarkKind::kGop) break;
  }
  return caption;
}

uint32_t ColourOf(SectionKind kind) {
  switch (kind) {
    case SectionKind::kRepeatedFields:
      return 0x2E9E4F;  // green
    case SectionKind::kProgressive:
      return 0x3A7BD5;  // blue
    case SectionKind::kInterlaced:
      return 0x9A9A9A;  // grey
  }
  return 0;
}

uint32_t ColourOf(MarkKind kind) {
  switch (kind) {
    case MarkKind::kGop:
      return 0x202020;
    case MarkKind::kFieldOrderBreak:
      return 0xD62728;  // red
    case MarkKind::kTimeCodeJump:
      return 0xFF9F1C;  // orange
    case MarkKind::kRateChange:
      return 0x8E44AD;  // purple
  }
  return 0;
}

std::string TimelineLegend() {
  return Tr(
      "緑: フィールドを繰り返す (ソフトプルダウン)  青: プログレッシブ  灰: インターレース  "
      "赤: フィールドの順序の切れ目  橙: タイムコードの飛び  紫: レートの変わり目");
}

TimelineDrawing LayOutTimeline(const StreamTimeline& timeline, int width) {
  TimelineDrawing drawing;
  if (timeline.length == 0 || width <= 0) return drawing;
  // Fields shown stay below 2^40 for any file and widths below 2^16: the products fit.
  const auto x_of = [&](uint64_t at) {
    return static_cast<int>(at * static_cast<uint64_t>(width) / timeline.length);
  };
  for (const TimelineSection& section : timeline.sections) {
    const int x = x_of(section.begin);
    const int end = std::max(x + 1, x_of(section.end));
    // A section narrower than a pixel still shows, over whatever shares its pixel.
    drawing.rects.push_back({x, std::min(end, width) - x, ColourOf(section.kind)});
  }
  const bool gops_readable = timeline.gops > 1 && timeline.gops * 4 <= static_cast<uint64_t>(width);
  std::map<int, MarkKind> by_pixel;
  for (const TimelineMark& mark : timeline.marks) {
    if (mark.kind == MarkKind::kGop && (!gops_readable || mark.at == 0)) continue;
    const int x = std::min(x_of(mark.at), width - 1);
    const auto [it, added] = by_pixel.emplace(x, mark.kind);
    if (!added && Weight(mark.kind) > Weight(it->second)) it->second = mark.kind;
  }
  for (const auto& [x, kind] : by_pixel) {
    drawing.lines.push_back({x, ColourOf(kind), kind != MarkKind::kGop});
  }
  return drawing;
}

uint64_t TimelinePositionAt(const StreamTimeline& timeline, int x, int width) {
  if (width <= 0 || x < 0) return 0;
  return static_cast<uint64_t>(timeline.length * static_cast<uint64_t>(x) / width);
}

uint64_t TimelineFieldsPerPixel(const StreamTimeline& timeline, int width) {
  return width <= 0 ? timeline.length : (timeline.length + width - 1) / width;
}

}  // namespace tolva::app
