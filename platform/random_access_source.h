// Bytes that can be read at any position: a file held open, or bytes in memory, so that whatever
// reads a video in passes runs the same on both.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tolva::platform {

class RandomAccessSource {
 public:
  virtual ~RandomAccessSource() = default;
  // Size in bytes.
  virtual uint64_t Size() const = 0;
  // Reads up to buffer.size() bytes at the absolute position `position`; gives the number read,
  // which is short only at the end or when the read fails.
  virtual size_t ReadAt(uint64_t position, std::span<uint8_t> buffer) const = 0;
};

// Bytes held by the caller, which outlive the source.
class MemorySource : public RandomAccessSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t position, std::span<uint8_t> buffer) const override {
    if (position >= bytes_.size()) return 0;
    const size_t count = std::min<uint64_t>(buffer.size(), bytes_.size() - position);
    std::memcpy(buffer.data(), bytes_.data() + position, count);
    return count;
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace tolva::platform
