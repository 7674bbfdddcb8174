#include "platform/exclusive_file.h"

#include <utility>

namespace tolva::platform {

// What every system shares; each opens, reads, writes and closes in its own sibling file.

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoFile)) {}

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kNoFile);
  }
  return *this;
}

ExclusiveFile::~ExclusiveFile() { Close(); }

}  // namespace tolva::platform
