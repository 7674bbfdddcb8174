// What a user is told when memory runs short while a file's layout is held: how many pictures
// the file has (counted so far, and the whole file's by the same density) and about what memory
// their layout needs, rather than an allocator's bare "std::bad_alloc".
#pragma once

#include <cstdint>
#include <string>

#include "analysis/stream_layout.h"
#include "platform/errors.h"

namespace tolva {

// The pictures and bytes of a layout when memory ran short.
struct LayoutExtent {
  uint64_t pictures = 0;
  uint64_t reached = 0;  // the position of the last picture counted
};

LayoutExtent ExtentOf(const StreamLayout& layout);

// The memory a layout of `pictures` pictures may take, at most, with what every read needs.
uint64_t LayoutMemoryBound(uint64_t pictures);

// The error of a file of `size` bytes at `path` that ran out of memory at `extent`.
platform::Error MemoryShortage(const std::string& path, LayoutExtent extent, uint64_t size);

}  // namespace tolva
