#include "demux/position_map.h"

#include <algorithm>
#include <cassert>

namespace tolva::demux {

void PositionMap::Append(uint64_t file_position, uint64_t length) {
  if (length == 0) return;
  if (!runs_.empty()) {
    const Run& last = runs_.back();
    if (last.file_start + (stream_size_ - last.stream_start) == file_position) {
      stream_size_ += length;
      return;
    }
  }
  runs_.push_back({stream_size_, file_position});
  stream_size_ += length;
}

size_t PositionMap::RunAt(uint64_t stream_position) const {
  assert(stream_position < stream_size_);
  const auto after = std::upper_bound(
      runs_.begin(), runs_.end(), stream_position,
      [](uint64_t position, const Run& run) { return position < run.stream_start; });
  return static_cast<size_t>(after - runs_.begin()) - 1;
}

uint64_t PositionMap::RunLength(size_t k) const {
  const uint64_t end = k + 1 < runs_.size() ? runs_[k + 1].stream_start : stream_size_;
  return end - runs_[k].stream_start;
}

uint64_t PositionMap::FileOf(uint64_t stream_position) const {
  const Run& run = runs_[RunAt(stream_position)];
  return run.file_start + (stream_position - run.stream_start);
}

std::optional<uint64_t> PositionMap::StreamOf(uint64_t file_position) const {
  // File starts increase with stream starts: the same order serves both ways.
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), file_position,
                       [](uint64_t position, const Run& run) { return position < run.file_start; });
  if (after == runs_.begin()) return std::nullopt;
  const size_t k = static_cast<size_t>(after - runs_.begin()) - 1;
  const uint64_t offset = file_position - runs_[k].file_start;
  if (offset >= RunLength(k)) return std::nullopt;
  return runs_[k].stream_start + offset;
}

bool PositionMap::Contiguous(uint64_t stream_position, uint64_t length) const {
  if (length == 0) return true;
  const size_t k = RunAt(stream_position);
  return stream_position + length <= runs_[k].stream_start + RunLength(k);
}

}  // namespace tolva::demux
