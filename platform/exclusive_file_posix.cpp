/*
 * Implements ExclusiveFile on POSIX descriptors: Open checks that the file is regular and, for
 * writing, owner-writable, and then takes an exclusive flock; reads and writes use pread and
 * pwrite at absolute positions; the low-level calls return errno for the shared wrappers to raise.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "platform/fault_injection.h"

namespace tolva::platform {

namespace {

int Descriptor(NativeHandle handle) { return static_cast<int>(handle); }

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// The owner's write bit stands for a writable file, for root as well, so that a file the user
// marked read-only is never opened for writing.
bool IsWritableFile(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

}  // namespace

ExclusiveFile ExclusiveFile::Open(const std::string& path, Access access) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused below anyway.
  const int flags =
      (access == Access::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // An injected open fault takes the same path as a failed open and raises the same FileOpenError.
  const int fd = InjectedFault(FileCall::kOpen) != 0 ? -1 : ::open(path.c_str(), flags);
  if (fd < 0) throw FileOpenError(path);

  struct stat st {};
  // The checks stop at the first failure, so a refused file is never locked; LOCK_NB makes a lock
  // held elsewhere fail at once instead of waiting.
  const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      (access == Access::kRead || IsWritableFile(st)) &&
                      ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (!usable) {
    CloseQuietly(fd);
    throw FileOpenError(path);
  }
  const int fl = ::fcntl(fd, F_GETFL);
  // Once the file is accepted, O_NONBLOCK is cleared so that reads and writes block as usual; if
  // F_GETFL fails, the flag stays as it is.
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return ExclusiveFile(fd, path);
}

uint64_t ExclusiveFile::Size() const {
  struct stat st {};
  if (::fstat(Descriptor(handle_), &st) != 0) throw IoErrorFromSystem(errno);
  return static_cast<uint64_t>(st.st_size);
}

FileIdentity ExclusiveFile::Identity() const {
  struct stat st {};
  if (::fstat(Descriptor(handle_), &st) != 0) throw IoErrorFromSystem(errno);
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

size_t ExclusiveFile::ReadAt(uint64_t position, std::span<uint8_t> buffer) const {
  size_t done = 0;
  while (done < buffer.size()) {
    if (InjectedFault(FileCall::kRead) != 0) break;
    const ssize_t n = ::pread(Descriptor(handle_), buffer.data() + done, buffer.size() - done,
                              static_cast<off_t>(position + done));
    // EINTR retries the same piece; 0 at the end of the file, or any other error, ends the loop
    // with a short count.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int ExclusiveFile::WriteWhole(uint64_t position, std::span<const uint8_t> bytes) {
  const auto limit = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  // The test is written as bytes.size() > limit - position so that it cannot overflow: at position
  // == limit, only an empty write passes.
  if (position > limit || bytes.size() > limit - position) return EFBIG;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(Descriptor(handle_), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that makes no progress becomes EIO, so the loop cannot spin forever.
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int ExclusiveFile::TruncateTo(uint64_t size) {
  if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return EFBIG;
  return ::ftruncate(Descriptor(handle_), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int ExclusiveFile::FlushToDisk() { return ::fdatasync(Descriptor(handle_)) == 0 ? 0 : errno; }

void ExclusiveFile::Close() {
  // Closing the descriptor releases the flock lock with it.
  CloseQuietly(static_cast<int>(std::exchange(handle_, kNoFile)));
}

}  // namespace tolva::platform
