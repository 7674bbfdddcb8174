// The video's elementary stream on its way to the visitor: its bytes gathered into passes of a
// chosen size, handed on as the pass reader would read the same bytes from a file (each pass but
// the final with kOverlap bytes more, which the next repeats), and the file position of each byte
// recorded in the position map.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "demux/position_map.h"
#include "mpeg/pass_reader.h"

namespace tolva::demux {

class ElementaryOutput {
 public:
  ElementaryOutput(mpeg::PassVisitor& video, uint64_t pass_size);

  // The next stream bytes, which lie at `file_position` on.
  void Append(uint64_t file_position, std::span<const uint8_t> bytes);
  // Hands on what is left, the final pass among it.
  void Finish();

  const PositionMap& map() const { return map_; }

 private:
  // The stream bytes gathered between two tellings of the visitor, so that it looks at them while
  // they are still in the processor's cache.
  static constexpr size_t kArrivalStep = 64 * 1024;

  void TellArrival();
  void HandOn(size_t chunk, bool is_final);

  mpeg::PassVisitor& video_;
  size_t pass_size_;
  bool video_wants_more_ = true;
  PositionMap map_;
  // The stream from pass_start_ on; never more than a pass and its overlap.
  std::vector<uint8_t> buffer_;
  uint64_t pass_start_ = 0;
  size_t told_ = 0;  // bytes of the pass the visitor was told of
};

}  // namespace tolva::demux
