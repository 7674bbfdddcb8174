// The system's own error codes of the failures the tests inject (errno values on POSIX,
// GetLastError() values on Windows), and the text a code without a message of its own is shown as.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace tolva::test {

#ifdef _WIN32
inline constexpr int kSystemAccessDenied = ERROR_ACCESS_DENIED;
inline constexpr int kSystemDiskFull = ERROR_DISK_FULL;
inline constexpr int kSystemDeviceError = ERROR_IO_DEVICE;
#else
inline constexpr int kSystemAccessDenied = EACCES;
inline constexpr int kSystemDiskFull = ENOSPC;
inline constexpr int kSystemDeviceError = EIO;
#endif

inline std::string GenericIoText(int code) { return "I/O エラー (" + std::to_string(code) + ")"; }

}  // namespace tolva::test
