#include <cerrno>

#include "platform/errors.h"

namespace tolva::platform {

namespace {
// The code with a message of its own for the common failures, 0 for any other errno.
int MappedCode(int err) {
  switch (err) {
    case ENOENT:
      return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kIoPathNotFound;
    case EMFILE:
    case ENFILE:
      return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
      return kIoAccessDenied;
    default:
      return 0;
  }
}
}  // namespace

bool IsDiskFull(const IoError& error) { return error.code() == ENOSPC || error.code() == EDQUOT; }

IoError IoErrorFromSystem(int code) {
  const int mapped = MappedCode(code);
  return mapped != 0 ? IoError(mapped) : UnmappedIoError(code);
}

}  // namespace tolva::platform
