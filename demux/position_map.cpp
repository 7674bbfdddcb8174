/*
 * Runs are kept as 32-bit offsets inside blocks of up to 256 runs, and each block holds the full
 * 64-bit starts. A run's length is never stored: it is taken from the next run's start, or from
 * the stream size for the last run. Lookups binary-search the blocks, then one block's runs. They
 * search by stream start, or by file start, since runs arrive in file order.
 */
#include "demux/position_map.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace tolva::demux {

namespace {

// A new block begins before any run offset would pass this.
constexpr uint64_t kOffsetLimit = std::numeric_limits<uint32_t>::max();

}  // namespace

void PositionMap::Append(uint64_t file_position, uint64_t length) {
  if (length == 0) return;
  // A run that continues the last one in the file only grows the stream. Its length is implied by
  // stream_size_, so no entry is added.
  if (!runs_.empty() && file_end_ == file_position) {
    stream_size_ += length;
    file_end_ += length;
    return;
  }
  // There is room when the last block has fewer than kRunsPerBlock runs and both offsets of the
  // new run fit in 32 bits.
  const bool fits = !blocks_.empty() && runs_.size() - blocks_.back().first_run < kRunsPerBlock &&
                    stream_size_ - blocks_.back().stream_start <= kOffsetLimit &&
                    file_position - blocks_.back().file_start <= kOffsetLimit;
  if (!fits) blocks_.push_back({stream_size_, file_position, runs_.size()});
  const Block& block = blocks_.back();
  runs_.push_back({static_cast<uint32_t>(stream_size_ - block.stream_start),
                   static_cast<uint32_t>(file_position - block.file_start)});
  stream_size_ += length;
  file_end_ = file_position + length;
}

size_t PositionMap::BlockEnd(size_t block) const {
  return block + 1 < blocks_.size() ? blocks_[block + 1].first_run : runs_.size();
}

PositionMap::Place PositionMap::PlaceOf(size_t block, size_t run) const {
  const Block& b = blocks_[block];
  const uint64_t stream_start = b.stream_start + runs_[run].stream_offset;
  // A run ends where the next one begins: within the block, at the next block's start, or at the
  // stream's end. Example: runs at stream 0 and 184 give the first run a length of 184.
  uint64_t stream_end = stream_size_;
  if (run + 1 < BlockEnd(block)) {
    stream_end = b.stream_start + runs_[run + 1].stream_offset;
  } else if (block + 1 < blocks_.size()) {
    stream_end = blocks_[block + 1].stream_start;
  }
  return {stream_start, b.file_start + runs_[run].file_offset, stream_end - stream_start};
}

PositionMap::Place PositionMap::RunAt(uint64_t stream_position) const {
  assert(stream_position < stream_size_);
  const auto block_after =
      std::upper_bound(blocks_.begin(), blocks_.end(), stream_position,
                       [](uint64_t position, const Block& b) { return position < b.stream_start; });
  // A stream position below StreamSize() means blocks exist and the first starts at stream 0. So
  // block_after is past the first block and the subtraction stays in range.
  const auto block = static_cast<size_t>(block_after - blocks_.begin()) - 1;
  const uint64_t offset = stream_position - blocks_[block].stream_start;
  const auto first = runs_.begin() + static_cast<std::ptrdiff_t>(blocks_[block].first_run);
  const auto end = runs_.begin() + static_cast<std::ptrdiff_t>(BlockEnd(block));
  const auto run_after = std::upper_bound(
      first, end, offset, [](uint64_t o, const Run& r) { return o < r.stream_offset; });
  return PlaceOf(block, static_cast<size_t>(run_after - runs_.begin()) - 1);
}

uint64_t PositionMap::FileOf(uint64_t stream_position) const {
  const Place run = RunAt(stream_position);
  return run.file_start + (stream_position - run.stream_start);
}

std::optional<uint64_t> PositionMap::StreamOf(uint64_t file_position) const {
  // File starts increase with stream starts: the same order serves both ways.
  const auto block_after =
      std::upper_bound(blocks_.begin(), blocks_.end(), file_position,
                       [](uint64_t position, const Block& b) { return position < b.file_start; });
  // File positions before the first run hold no stream byte.
  if (block_after == blocks_.begin()) return std::nullopt;
  const auto block = static_cast<size_t>(block_after - blocks_.begin()) - 1;
  const uint64_t offset = file_position - blocks_[block].file_start;
  const auto first = runs_.begin() + static_cast<std::ptrdiff_t>(blocks_[block].first_run);
  const auto end = runs_.begin() + static_cast<std::ptrdiff_t>(BlockEnd(block));
  const auto run_after = std::upper_bound(
      first, end, offset, [](uint64_t o, const Run& r) { return o < r.file_offset; });
  const Place run = PlaceOf(block, static_cast<size_t>(run_after - runs_.begin()) - 1);
  // Past the run's length, the byte lies in a gap between runs, such as a packet header.
  if (file_position - run.file_start >= run.length) return std::nullopt;
  return run.stream_start + (file_position - run.file_start);
}

bool PositionMap::Contiguous(uint64_t stream_position, uint64_t length) const {
  if (length == 0) return true;
  const Place run = RunAt(stream_position);
  // Example: for a run of stream bytes 100 to 283, (280, 4) fits and (281, 4) does not.
  return stream_position + length <= run.stream_start + run.length;
}

}  // namespace tolva::demux
