/*
 * Hands out the held bytes in order from a cursor that only advances, giving 0 once every byte is
 * taken.
 */
#include "platform/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tolva::platform {

size_t MemoryByteSource::Read(std::span<uint8_t> buffer) {
  const size_t n = std::min(buffer.size(), bytes_.size() - position_);
  std::memcpy(buffer.data(), bytes_.data() + position_, n);
  position_ += n;
  return n;
}

}  // namespace tolva::platform
