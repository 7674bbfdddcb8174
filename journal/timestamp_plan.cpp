#include "journal/timestamp_plan.h"

#include <algorithm>
#include <optional>

#include "analysis/picture_timestamps.h"
#include "analysis/rate_fraction.h"
#include "mpeg/picture_coding_extension.h"
#include "mpeg/sequence_extension.h"
#include "mpeg/sequence_header.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr uint8_t kPtsAlone = 0x2;
constexpr uint8_t kPtsBeforeDts = 0x3;
constexpr uint8_t kDtsPrefix = 0x1;

// The last of `items` (in stream order) that starts at or before `position`; null before the
// first.
template <typename Items>
auto* LastAtOrBefore(Items& items, uint64_t position) {
  const auto after =
      std::upper_bound(items.begin(), items.end(), position,
                       [](uint64_t p, const auto& item) { return p < item.stored.position; });
  return after == items.begin() ? nullptr : &*std::prev(after);
}

// Writes the change into the stored bytes of the structure that holds it; true when one does.
bool Patch(StoredBytes& stored, const ByteChange& change) {
  if (change.position < stored.position || change.position >= stored.position + stored.size) {
    return false;
  }
  stored.bytes[change.position - stored.position] = static_cast<uint8_t>(change.new_value);
  return true;
}

// The parts of the layout the fields and the rate depend on, as `changes` leave them.
StreamLayout Patched(const StreamLayout& layout, std::span<const ByteChange> changes) {
  StreamLayout after;
  after.sequence_headers = layout.sequence_headers;
  after.sequence_extensions = layout.sequence_extensions;
  after.pictures = layout.pictures;
  for (const ByteChange& change : changes) {
    if (auto* header = LastAtOrBefore(after.sequence_headers, change.position);
        header && Patch(header->stored, change)) {
      if (auto parsed = mpeg::ParseSequenceHeader(header->stored.View())) header->header = *parsed;
    }
    if (auto* extension = LastAtOrBefore(after.sequence_extensions, change.position);
        extension && Patch(extension->stored, change)) {
      if (auto parsed = mpeg::ParseSequenceExtension(extension->stored.View())) {
        extension->extension = *parsed;
      }
    }
    if (auto* picture = LastAtOrBefore(after.pictures, change.position);
        picture && picture->coding_stored && Patch(*picture->coding_stored, change)) {
      picture->coding = mpeg::ParsePictureCodingExtension(picture->coding_stored->View());
    }
  }
  return after;
}

int DeclaredRate(const StreamLayout& layout) {
  return layout.sequence_headers.empty() ? 0
                                         : layout.sequence_headers.front().header.frame_rate_code;
}

// Ticks of 90 kHz that `fields` fields last at `rate`, to the nearest tick (a half up).
uint64_t FieldTicks(uint64_t fields, const RateFraction& rate) {
  const uint64_t x = fields * kTimestampTicksPerSecond * rate.denominator;
  const uint64_t y = 2 * rate.numerator;
  return (2 * x + y) / (2 * y);
}

platform::Error Refusal(const char* why, uint64_t position) {
  return platform::Error(Format(Tr(why), {std::to_string(position)}));
}

// Fields shown before each display position, from 0.
std::vector<uint64_t> FieldsBefore(const std::vector<uint8_t>& fields,
                                   const std::vector<size_t>& order) {
  std::vector<uint64_t> before(order.size() + 1, 0);
  for (size_t d = 0; d < order.size(); ++d) before[d + 1] = before[d] + fields[order[d]];
  return before;
}

void AddFieldChanges(uint64_t position, uint8_t prefix, uint64_t from, uint64_t to,
                     std::vector<ByteChange>& changes) {
  const auto old_bytes = EncodeTimestamp(prefix, from);
  const auto new_bytes = EncodeTimestamp(prefix, to);
  for (size_t i = 0; i < old_bytes.size(); ++i) {
    if (old_bytes[i] != new_bytes[i]) changes.push_back({position + i, old_bytes[i], new_bytes[i]});
  }
}

// The least time by which the stream decodes a picture before the picture `depth` display
// positions earlier is shown, over the pictures whose packets carry a DTS and whose earlier
// picture carries a PTS; 0 when none tells, or when one is decoded after that.
uint64_t DecodingLead(const std::vector<demux::PesTimestamps>& timestamps,
                      const std::vector<size_t>& owners, const std::vector<size_t>& order,
                      size_t depth) {
  std::vector<size_t> position_of_picture(order.size());
  for (size_t d = 0; d < order.size(); ++d) position_of_picture[order[d]] = d;
  std::vector<std::optional<uint64_t>> shown_at(order.size());
  for (size_t k = 0; k < owners.size(); ++k) {
    shown_at[position_of_picture[owners[k]]] = timestamps[k].pts;
  }
  std::optional<uint64_t> lead;
  for (size_t k = 0; k < owners.size(); ++k) {
    const demux::PesTimestamps& t = timestamps[k];
    if (!t.dts || owners[k] < depth) continue;
    const std::optional<uint64_t> slot = shown_at[owners[k] - depth];
    if (!slot) continue;
    // Across the wrap at 2^33 the later time is the smaller number.
    const uint64_t ahead = (*slot + kTimestampModulus - *t.dts) % kTimestampModulus;
    if (ahead >= kTimestampModulus / 2) return 0;
    lead = std::min(lead.value_or(UINT64_MAX), ahead);
  }
  return lead.value_or(0);
}

}  // namespace

std::array<uint8_t, 5> EncodeTimestamp(uint8_t prefix, uint64_t ticks) {
  ticks %= kTimestampModulus;
  return {static_cast<uint8_t>(prefix << 4 | ((ticks >> 30) & 0x7) << 1 | 1),
          static_cast<uint8_t>(ticks >> 22), static_cast<uint8_t>(((ticks >> 15) & 0x7F) << 1 | 1),
          static_cast<uint8_t>(ticks >> 7), static_cast<uint8_t>((ticks & 0x7F) << 1 | 1)};
}

std::vector<ByteChange> PlanTimestamps(const StreamLayout& layout,
                                       std::span<const ByteChange> stream_changes) {
  std::vector<ByteChange> changes;
  if (!layout.container || layout.container->timestamps().empty()) return changes;
  const StreamLayout after = Patched(layout, stream_changes);
  const std::vector<uint8_t> old_fields = layout.FieldsShown();
  const std::vector<uint8_t> new_fields = after.FieldsShown();
  const int old_code = DeclaredRate(layout);
  const int new_code = DeclaredRate(after);
  if (old_fields == new_fields && old_code == new_code) return changes;
  const auto old_rate = RateFractionOf(old_code);
  const auto new_rate = RateFractionOf(new_code);
  if (!old_rate || !new_rate) return changes;  // the planners refuse such rates first

  const auto& timestamps = layout.container->timestamps();
  for (const LayoutPicture& picture : layout.pictures) {
    if (picture.coding &&
        picture.coding->picture_structure != static_cast<int>(mpeg::PictureStructure::kFrame)) {
      throw Refusal(N_("位置 %d はフィールドピクチャです。フィールドピクチャのある動画のタイムス"
                       "タンプは付け直せません"),
                    layout.FilePosition(picture.stored.position));
    }
  }
  const std::vector<size_t> order = layout.DisplayOrder();
  const std::vector<size_t> shown = DisplayPositions(order, layout.pictures.size());
  const std::vector<size_t> owners = PicturesOfTimestamps(layout);
  for (size_t k = 0; k < owners.size(); ++k) {
    if (owners[k] == kNoPicture || shown[owners[k]] == kNoPicture) {
      throw Refusal(N_("位置 %d のPESパケットのタイムスタンプは、どのピクチャのものでもありません"),
                    timestamps[k].packet_position);
    }
  }
  // The timestamped pictures in display order, each with its timestamp.
  std::vector<size_t> by_display(owners.size());
  for (size_t k = 0; k < owners.size(); ++k) by_display[k] = k;
  std::sort(by_display.begin(), by_display.end(),
            [&](size_t a, size_t b) { return shown[owners[a]] < shown[owners[b]]; });

  const std::vector<uint64_t> old_before = FieldsBefore(old_fields, order);
  const std::vector<uint64_t> new_before = FieldsBefore(new_fields, order);
  // The time between two timestamped pictures must be what their fields last, within half a
  // field: anything else is a gap, a splice or a wrap that retiming would hide.
  const uint64_t tolerance = FieldTicks(1, *old_rate) / 2 + 1;
  for (size_t i = 1; i < by_display.size(); ++i) {
    const demux::PesTimestamps& a = timestamps[by_display[i - 1]];
    const demux::PesTimestamps& b = timestamps[by_display[i]];
    const uint64_t fields =
        old_before[shown[owners[by_display[i]]]] - old_before[shown[owners[by_display[i - 1]]]];
    const uint64_t expected = FieldTicks(fields, *old_rate);
    // Across the wrap at 2^33 a later PTS is the smaller number.
    const uint64_t found = (b.pts + kTimestampModulus - a.pts) % kTimestampModulus;
    if (found == 0 || found >= kTimestampModulus / 2) {
      throw Refusal(N_("位置 %d のPTSは表示順で前のピクチャのPTSより後ではありません"),
                    b.packet_position);
    }
    if (found + tolerance < expected || found > expected + tolerance) {
      throw Refusal(N_("位置 %d のPTSは前のピクチャから、そのあいだに表示されるフィールドの時間"
                       "だけ進んでいません"),
                    b.packet_position);
    }
    // And from the first: timestamps that run at another rate than the headers declare (as
    // after convert) would be retimed into another speed than the audio's. A muxer that rounds
    // each frame's time drifts by less than 1/10000.
    const uint64_t since_first = FieldTicks(
        old_before[shown[owners[by_display[i]]]] - old_before[shown[owners[by_display[0]]]],
        *old_rate);
    const uint64_t found_since_first =
        (b.pts + kTimestampModulus - timestamps[by_display[0]].pts) % kTimestampModulus;
    const uint64_t drift = tolerance + since_first / 10000;
    if (found_since_first + drift < since_first || found_since_first > since_first + drift) {
      throw Refusal(N_("位置 %d のPTSは最初のピクチャから、宣言されたフレームレートで表示される時間"
                       "だけ進んでいません (タイムスタンプのレートがヘッダと違います)"),
                    b.packet_position);
    }
  }

  // Presentation: the first timestamped picture keeps its time.
  const size_t anchor = by_display.front();
  const uint64_t anchor_fields = new_before[shown[owners[anchor]]];
  const auto present = [&](size_t display) {
    // The time of display position `display`, which may lie before the anchor.
    return (timestamps[anchor].pts + kTimestampModulus +
            FieldTicks(new_before[display], *new_rate) - FieldTicks(anchor_fields, *new_rate)) %
           kTimestampModulus;
  };
  // Decoding: coded picture k is decoded when display position k - depth is shown, where depth
  // is how far coded order runs ahead of display order (1 with B pictures, else 0), less the
  // lead the muxer gave every decoding time (a frame, in I-picture streams ffmpeg makes), kept
  // in ticks; before the first picture, a frame of two fields a slot.
  size_t depth = 0;
  for (size_t k = 0; k < layout.pictures.size(); ++k) {
    if (shown[k] != kNoPicture && k > shown[k]) depth = std::max(depth, k - shown[k]);
  }
  const uint64_t lead = DecodingLead(timestamps, owners, order, depth);
  const auto decode = [&](size_t coded) {
    const uint64_t early = lead + (coded >= depth ? 0 : FieldTicks(2 * (depth - coded), *new_rate));
    return (present(coded >= depth ? coded - depth : 0) + kTimestampModulus - early) %
           kTimestampModulus;
  };

  for (size_t k = 0; k < timestamps.size(); ++k) {
    const demux::PesTimestamps& t = timestamps[k];
    if (t.fields_split) {
      throw Refusal(
          N_("位置 %d のPESヘッダのタイムスタンプはトランスポートパケットの区切りで分かれて"
             "いるため、その場では書き換えられません"),
          t.packet_position);
    }
    const uint64_t pts = present(shown[owners[k]]);
    const uint64_t dts = decode(owners[k]);
    AddFieldChanges(t.pts_position, t.dts ? kPtsBeforeDts : kPtsAlone, t.pts, pts, changes);
    if (t.dts) {
      AddFieldChanges(t.dts_position, kDtsPrefix, *t.dts, dts, changes);
    } else if (dts != pts) {
      throw Refusal(N_("位置 %d のPESパケットにはDTSがなく、付け直した復号時刻を書けません"),
                    t.packet_position);
    }
  }
  return changes;
}

}  // namespace tolva
