/*
 * Builds the out-of-memory error from how far a layout got: it scales the picture count up to the
 * whole file and sizes the memory by the same linear bound.
 */
#include "analysis/memory_shortage.h"

#include "text/translation.h"

namespace tolva {

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kBytesPerPicture = 128;
constexpr uint64_t kFixedBytes = 64 * kMiB;

}  // namespace

LayoutExtent ExtentOf(const StreamLayout& layout) {
  // An empty layout reports zero pictures at position zero, so MemoryShortage keeps the count as
  // it is.
  if (layout.pictures.empty()) return {};
  return {layout.pictures.size(), layout.pictures.back().stored.position};
}

uint64_t LayoutMemoryBound(uint64_t pictures) { return kBytesPerPicture * pictures + kFixedBytes; }

platform::Error MemoryShortage(const std::string& path, LayoutExtent extent, uint64_t size) {
  // The pictures of the part not read yet, at the density of the part read.
  uint64_t pictures = extent.pictures;
  // Scales by size over reached: 1000 pictures reached at 50 MB of a 200 MB file estimate 4000.
  if (extent.reached > 0 && extent.reached < size) {
    pictures =
        static_cast<uint64_t>(static_cast<double>(extent.pictures) * static_cast<double>(size) /
                              static_cast<double>(extent.reached));
  }
  return platform::Error(Format(
      Tr("動画 %s を扱うメモリが足りません: ピクチャはおよそ %d 個 (%d 個まで数えました) "
         "で、およそ %d MiB のメモリが要ります"),
      {platform::PrintableText(path), std::to_string(pictures), std::to_string(extent.pictures),
       std::to_string((LayoutMemoryBound(pictures) + kMiB - 1) / kMiB)}));
}

}  // namespace tolva
