/*
 * Links the container's PES timestamps to pictures and derives a rate from them.
 * PicturesOfTimestamps binary-searches picture positions in stream order; DisplayPositions inverts
 * the display order, so that TimestampsRate can pick the earliest and latest shown pictures that
 * carry a timestamp.
 */
#include "analysis/picture_timestamps.h"

#include <algorithm>

namespace tolva {

std::vector<size_t> PicturesOfTimestamps(const StreamLayout& layout) {
  std::vector<size_t> pictures;
  if (!layout.container) return pictures;
  const auto& timestamps = layout.container->timestamps();
  pictures.reserve(timestamps.size());
  for (size_t k = 0; k < timestamps.size(); ++k) {
    const demux::PesTimestamps& t = timestamps[k];
    // Finds the first picture starting at or after the packet's payload; it counts only if it
    // begins before the next timestamped packet, otherwise this packet has no picture of its own.
    const auto first = std::lower_bound(
        layout.pictures.begin(), layout.pictures.end(), t.stream_position,
        [](const LayoutPicture& picture, uint64_t p) { return picture.stored.position < p; });
    const bool before_next =
        first != layout.pictures.end() &&
        (k + 1 == timestamps.size() || first->stored.position < timestamps[k + 1].stream_position);
    pictures.push_back(before_next ? static_cast<size_t>(first - layout.pictures.begin())
                                   : kNoPicture);
  }
  return pictures;
}

std::vector<size_t> DisplayPositions(const std::vector<size_t>& display_order, size_t pictures) {
  std::vector<size_t> positions(pictures, kNoPicture);
  // Every index in display_order must be below pictures; pictures missing from it stay kNoPicture.
  for (size_t d = 0; d < display_order.size(); ++d) positions[display_order[d]] = d;
  return positions;
}

std::optional<double> TimestampsRate(const StreamLayout& layout) {
  if (!layout.container) return std::nullopt;
  const std::vector<size_t> pictures = PicturesOfTimestamps(layout);
  const std::vector<size_t> shown = DisplayPositions(layout.DisplayOrder(), layout.pictures.size());
  const auto& timestamps = layout.container->timestamps();
  std::optional<size_t> first;
  std::optional<size_t> last;
  for (size_t k = 0; k < pictures.size(); ++k) {
    if (pictures[k] == kNoPicture || shown[pictures[k]] == kNoPicture) continue;
    if (!first || shown[pictures[k]] < shown[pictures[*first]]) first = k;
    if (!last || shown[pictures[k]] > shown[pictures[*last]]) last = k;
  }
  if (!first || *first == *last) return std::nullopt;
  // Adding the modulus before the remainder absorbs one 33-bit wrap: a last PTS of 100 after a
  // first of 2^33 - 800 gives 900 ticks.
  const uint64_t ticks =
      (timestamps[*last].pts - timestamps[*first].pts + kTimestampModulus) % kTimestampModulus;
  if (ticks == 0) return std::nullopt;
  const auto pictures_between =
      static_cast<double>(shown[pictures[*last]] - shown[pictures[*first]]);
  // Example: display positions 30 apart over 90090 ticks give 30 * 90000 / 90090, about 29.97.
  return pictures_between * kTimestampTicksPerSecond / static_cast<double>(ticks);
}

}  // namespace tolva
