#include <windows.h>

#include "platform/errors.h"

namespace tolva::platform {

// Windows' own codes 2 to 5 are the program's codes 2 to 5; every other code, the sharing
// violation (32) and a full disk (112) among them, is shown with its number.
IoError IoErrorFromSystem(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
      return IoError(code);
    default:
      return UnmappedIoError(code);
  }
}

bool IsDiskFull(const IoError& error) {
  return error.code() == ERROR_DISK_FULL || error.code() == ERROR_HANDLE_DISK_FULL;
}

}  // namespace tolva::platform
