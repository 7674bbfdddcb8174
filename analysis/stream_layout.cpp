/*
 * Builds and queries the StreamLayout of a video elementary stream. LayoutCollector::Take receives
 * each start code's bytes with its stream position, trims them at the next start code, parses the
 * structure chosen by its code byte, and appends it in stream order with a bounded copy of its
 * bytes, counting headers that fail to parse as cut. The layout's queries map stream positions to
 * file positions through the container, order pictures for display, count leading undecodable B
 * pictures, list frame-rate changes and count the fields shown. AddStructureChanges refuses
 * rewrites of stored bytes that would make a start code appear, vanish or change.
 */
#include "analysis/stream_layout.h"

#include <algorithm>
#include <numeric>

#include "mpeg/start_codes.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

StoredBytes StoredBytes::Of(uint64_t position, std::span<const uint8_t> rest) {
  StoredBytes stored;
  stored.position = position;
  // Copies at most kCapacity bytes from the start of rest; size records how many were kept.
  stored.size = static_cast<uint8_t>(std::min(rest.size(), kCapacity));
  std::copy_n(rest.begin(), stored.size, stored.bytes.begin());
  return stored;
}

void AddStructureChanges(const StoredBytes& before, const StoredBytes& after,
                         std::vector<ByteChange>& changes) {
  const auto is_prefix = [](std::span<const uint8_t> bytes, size_t i) {
    return bytes[i] == 0x00 && bytes[i + 1] == 0x00 && bytes[i + 2] == 0x01;
  };
  const auto changed = [&](size_t from, size_t to) {
    for (size_t k = from; k <= to && k < after.size; ++k) {
      if (before.bytes[k] != after.bytes[k]) return true;
    }
    return false;
  };
  // Starts at 1, so the structure's own start code at 0 is not checked; bytes i to i + 3 cover the
  // prefix and its code byte. Any failing position throws before anything is appended, so changes
  // is left as it was.
  for (size_t i = 1; i + 2 < after.size; ++i) {
    const bool was = is_prefix(before.View(), i);
    if (was != is_prefix(after.View(), i) || (was && changed(i, i + 3))) {
      throw platform::Error(
          Format(Tr("位置 %d を書き換えると開始コードが変わってしまうため、変更できません"),
                 {std::to_string(before.position + i)}));
    }
  }
  AddChanges(before.position, before.View(), after.View(), changes);
}

namespace {

// The bytes of the structure at the start of `rest` up to the next start code: one that begins
// inside a header's fields cuts it short, and a decoder reads no field past it.
std::span<const uint8_t> UpToNextStartCode(std::span<const uint8_t> rest) {
  // Looks only for prefixes that begin within the kCapacity bytes a StoredBytes keeps; starting at
  // 3 skips the structure's own prefix.
  const size_t end = std::min(rest.size(), StoredBytes::kCapacity + 2);
  for (size_t i = 3; i + 2 < end; ++i) {
    if (rest[i] == 0x00 && rest[i + 1] == 0x00 && rest[i + 2] == 0x01) {
      return rest.first(std::max<size_t>(i, mpeg::kStartCodeSize));  // the code byte stays
    }
  }
  return rest;
}

}  // namespace

void LayoutCollector::Take(uint64_t position, std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> rest = UpToNextStartCode(bytes);
  // rest[3] is the start code's value byte, so bytes must begin with a whole start code.
  switch (rest[3]) {
    case mpeg::kSequenceHeaderCode:
      if (const auto header = mpeg::ParseSequenceHeader(rest)) {
        layout_.sequence_headers.push_back({StoredBytes::Of(position, rest), *header});
      }
      break;
    case mpeg::kGroupStartCode:
      if (const auto header = mpeg::ParseGopHeader(rest)) {
        layout_.gops.push_back({StoredBytes::Of(position, rest), *header});
      } else {
        ++layout_.cut_structures;
      }
      break;
    case mpeg::kPictureStartCode:
      if (const auto header = mpeg::ParsePictureHeader(rest)) {
        // A picture before any GOP header gets kNoGop; otherwise it belongs to the latest GOP
        // seen.
        const size_t gop = layout_.gops.empty() ? kNoGop : layout_.gops.size() - 1;
        layout_.pictures.push_back({StoredBytes::Of(position, rest), gop, {}, *header, {}});
      } else {
        ++layout_.cut_structures;
      }
      break;
    case mpeg::kExtensionStartCode:
      if (mpeg::StartsWithExtension(rest, mpeg::kSequenceExtensionId)) {
        if (const auto extension = mpeg::ParseSequenceExtension(rest)) {
          layout_.sequence_extensions.push_back({StoredBytes::Of(position, rest), *extension});
        } else {
          ++layout_.cut_structures;
        }
      } else if (mpeg::StartsWithExtension(rest, mpeg::kSequenceDisplayExtensionId)) {
        if (const auto extension = mpeg::ParseSequenceDisplayExtension(rest)) {
          layout_.sequence_displays.push_back({StoredBytes::Of(position, rest), *extension});
        } else {
          ++layout_.cut_structures;
        }
      } else if (mpeg::StartsWithExtension(rest, mpeg::kPictureCodingExtensionId)) {
        const auto extension = mpeg::ParsePictureCodingExtension(rest);
        if (!extension) {
          ++layout_.cut_structures;
        } else if (!layout_.pictures.empty() && !layout_.pictures.back().coding) {
          layout_.pictures.back().coding_stored = StoredBytes::Of(position, rest);
          layout_.pictures.back().coding = *extension;
        }
      }
      break;
    default:
      break;
  }
}

uint64_t StreamLayout::FilePosition(uint64_t stream_position) const {
  // Positions at or past the mapped stream's end, and every position when there is no container,
  // pass through unchanged.
  if (!container || stream_position >= container->map().StreamSize()) return stream_position;
  return container->map().FileOf(stream_position);
}

std::vector<ByteChange> StreamLayout::InFile(std::vector<ByteChange> changes) const {
  for (ByteChange& change : changes) change.position = FilePosition(change.position);
  return changes;
}

std::vector<size_t> StreamLayout::DisplayOrder() const {
  std::vector<size_t> order(pictures.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // GOPs keep their coded order (the index grows with it); within one, temporal_reference
  // decides, and pictures that share one (the two fields of a frame) keep theirs.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const LayoutPicture& x = pictures[a];
    const LayoutPicture& y = pictures[b];
    // kNoGop sorts as 0 and GOP k as k + 1, so pictures before the first GOP header come first.
    const size_t gop_x = x.gop == kNoGop ? 0 : x.gop + 1;
    const size_t gop_y = y.gop == kNoGop ? 0 : y.gop + 1;
    if (gop_x != gop_y) return gop_x < gop_y;
    return x.header.temporal_reference < y.header.temporal_reference;
  });
  return order;
}

size_t StreamLayout::LeadingUndecodable(const std::vector<size_t>& display_order) const {
  // Only an open GOP, or a closed one marked broken_link, can lead with B pictures whose
  // references lie before the stream.
  if (gops.empty() || display_order.empty()) return 0;
  const mpeg::GopHeader& first_gop = gops.front().header;
  if (first_gop.closed_gop && !first_gop.broken_link) return 0;
  constexpr int kB = static_cast<int>(mpeg::PictureCodingType::kBidirectional);
  size_t leading = 0;
  while (leading < display_order.size()) {
    const LayoutPicture& picture = pictures[display_order[leading]];
    // Counts the B pictures of the first GOP from the start of display order, stopping at another
    // type or another GOP.
    if (picture.gop != 0 || picture.header.picture_coding_type != kB) break;
    ++leading;
  }
  return leading;
}

std::vector<RateChange> StreamLayout::RateChanges() const {
  std::vector<RateChange> changes;
  for (size_t i = 1; i < sequence_headers.size(); ++i) {
    const int before = sequence_headers[i - 1].header.frame_rate_code;
    const int after = sequence_headers[i].header.frame_rate_code;
    // Each change records the position of the sequence header that brings the new code, with the
    // old and the new code.
    if (before != after) changes.push_back({sequence_headers[i].stored.position, before, after});
  }
  return changes;
}

bool StreamLayout::progressive_sequence() const {
  // Reads only the first sequence extension, unlike FieldsShown, which follows the extension in
  // force for each picture.
  return !sequence_extensions.empty() && sequence_extensions.front().extension.progressive_sequence;
}

std::vector<uint8_t> StreamLayout::FieldsShown() const {
  std::vector<uint8_t> fields;
  fields.reserve(pictures.size());
  // Each picture is read by the sequence extension before it: a file joined from a progressive
  // and an interlaced part repeats frames in one and fields in the other.
  size_t extension = 0;
  for (const LayoutPicture& picture : pictures) {
    // Extensions and pictures both advance in stream order, so the walk is linear and the
    // extension in force is the last one before the picture.
    while (extension + 1 < sequence_extensions.size() &&
           sequence_extensions[extension + 1].stored.position < picture.stored.position) {
      ++extension;
    }
    const bool progressive = !sequence_extensions.empty() &&
                             sequence_extensions[extension].extension.progressive_sequence;
    // Without a coding extension, as in MPEG-1, a picture lasts one frame, two fields.
    if (!picture.coding) {
      fields.push_back(2);
    } else if (picture.coding->picture_structure !=
               static_cast<int>(mpeg::PictureStructure::kFrame)) {
      // A field picture lasts a single field.
      fields.push_back(1);
    } else if (progressive) {
      // In a progressive sequence, repeat_first_field shows the frame twice, or three times with
      // top_field_first, so a picture lasts 2, 4 or 6 fields; in an interlaced one it adds a third
      // field.
      const int frames =
          1 + (picture.coding->repeat_first_field ? (picture.coding->top_field_first ? 2 : 1) : 0);
      fields.push_back(static_cast<uint8_t>(2 * frames));
    } else {
      fields.push_back(picture.coding->repeat_first_field ? 3 : 2);
    }
  }
  return fields;
}

}  // namespace tolva
