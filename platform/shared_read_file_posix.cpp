/*
 * Opens a regular file for reading under a shared flock and reads it in sequence.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"

namespace tolva::platform {

SharedReadFile::SharedReadFile(const std::string& path) {
  // O_NONBLOCK keeps opening a FIFO from waiting for a writer; the check below then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw IoErrorFromSystem(errno);
  handle_ = fd;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EACCES;
  } else if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    err = errno;
  }
  if (err != 0) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    Close();
    throw IoErrorFromSystem(err);
  }
}

SharedReadFile::~SharedReadFile() { Close(); }

size_t SharedReadFile::Read(std::span<uint8_t> buffer) {
  if (const int err = InjectedFault(FileCall::kReadText)) throw IoErrorFromSystem(err);
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw IoErrorFromSystem(errno);
  }
}

void SharedReadFile::Close() {
  if (handle_ != kNoFile) ::close(static_cast<int>(std::exchange(handle_, kNoFile)));
}

}  // namespace tolva::platform
