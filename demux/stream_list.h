// The streams a demultiplexing meets, in the order first met, found again by id in one step.
#pragma once

#include <cstdint>
#include <vector>

#include "demux/container_streams.h"

namespace tolva::demux {

class StreamList {
 public:
  // The stream `id` (below 0x2000), added with `type` and `stream_type` when new.
  ContainerStream& Met(uint16_t id, StreamType type, uint8_t stream_type = 0);
  // Nothing when `id` has not been met.
  ContainerStream* Find(uint16_t id);
  const std::vector<ContainerStream>& all() const { return streams_; }

 private:
  static constexpr int32_t kNone = -1;
  std::vector<ContainerStream> streams_;
  std::vector<int32_t> index_ = std::vector<int32_t>(0x2000, kNone);
};

}  // namespace tolva::demux
