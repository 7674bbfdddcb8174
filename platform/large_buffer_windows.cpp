#include <windows.h>

#include <new>

#include "platform/large_buffer.h"

namespace tolva::platform {

namespace {
// Below this a heap block serves as well; above it, pages of their own that go back to the system
// when the scan ends. Large pages need a privilege that ordinary users lack, so none are asked for.
constexpr size_t kMappingThreshold = 4 * 1024 * 1024;
}  // namespace

LargeBuffer::LargeBuffer(size_t size) : size_(size) {
  if (size >= kMappingThreshold) {
    void* pages = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (pages == nullptr) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(pages);
    mapped_ = size;
    return;
  }
  data_ = new uint8_t[size];
}

LargeBuffer::~LargeBuffer() {
  if (mapped_ > 0) {
    ::VirtualFree(data_, 0, MEM_RELEASE);
  } else {
    delete[] data_;
  }
}

}  // namespace tolva::platform
