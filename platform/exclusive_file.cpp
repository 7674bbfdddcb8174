/*
 * Holds what ExclusiveFile does on every system: the handle moves between objects and is closed on
 * destruction, and each write, truncate and flush first asks fault injection, then tells the
 * power-cut simulation, then makes the system call, turning its error code into IoError.
 */
#include "platform/exclusive_file.h"

#include <utility>

#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/power_cut.h"

namespace tolva::platform {

// What every system shares; each opens, reads, writes and closes in its own sibling file.

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoFile)), path_(std::move(other.path_)) {}

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept {
  // A self-move is skipped, since Close would release the very handle that is to be kept.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kNoFile);
    path_ = std::move(other.path_);
  }
  return *this;
}

ExclusiveFile::~ExclusiveFile() { Close(); }

std::vector<uint8_t> ExclusiveFile::Content() const {
  // The buffer is sized by Size, then cut to what ReadAt actually returned.
  std::vector<uint8_t> bytes(static_cast<size_t>(Size()));
  bytes.resize(ReadAt(0, bytes));
  return bytes;
}

bool ExclusiveFile::WriteByteAt(uint64_t position, uint8_t value) {
  // An injected fault returns false before SimulateWrite is called or any byte is written.
  if (InjectedFault(FileCall::kWriteByte) != 0) return false;
  const uint8_t bytes[] = {value};
  SimulateWrite(path_, position, bytes, [this] { return Content(); });
  return WriteWhole(position, bytes) == 0;
}

void ExclusiveFile::WriteAt(uint64_t position, std::span<const uint8_t> bytes) {
  if (const int err = InjectedFault(FileCall::kWriteAt)) throw IoErrorFromSystem(err);
  SimulateWrite(path_, position, bytes, [this] { return Content(); });
  if (const int err = WriteWhole(position, bytes)) throw IoErrorFromSystem(err);
}

void ExclusiveFile::Truncate(uint64_t size) {
  if (const int err = InjectedFault(FileCall::kTruncate)) throw IoErrorFromSystem(err);
  SimulateTruncate(path_, size, [this] { return Content(); });
  if (const int err = TruncateTo(size)) throw IoErrorFromSystem(err);
}

void ExclusiveFile::Flush() {
  if (const int err = InjectedFault(FileCall::kFlush)) throw IoErrorFromSystem(err);
  // SimulateFlushStart runs before the real flush and SimulateFlushDone only once it succeeded, so
  // a failed flush is never reported as done.
  SimulateFlushStart();
  if (const int err = FlushToDisk()) throw IoErrorFromSystem(err);
  SimulateFlushDone(path_);
}

}  // namespace tolva::platform
