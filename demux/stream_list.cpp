/*
 * Streams sit in a vector in first-met order; index_ maps each id to its place, or -1.
 */
#include "demux/stream_list.h"

namespace tolva::demux {

ContainerStream& StreamList::Met(uint16_t id, StreamType type, uint8_t stream_type) {
  // A known stream keeps its first type.
  if (ContainerStream* known = Find(id)) return *known;
  index_[id] = static_cast<int32_t>(streams_.size());
  streams_.push_back({.id = id, .type = type, .stream_type = stream_type});
  return streams_.back();
}

ContainerStream* StreamList::Find(uint16_t id) {
  if (id >= index_.size() || index_[id] == kNone) return nullptr;
  return &streams_[static_cast<size_t>(index_[id])];
}

}  // namespace tolva::demux
