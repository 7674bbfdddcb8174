// The system's handle of an open file, kept alike on every system: a POSIX file descriptor, or a
// Windows HANDLE held as an integer. -1 stands for no file on both (INVALID_HANDLE_VALUE is -1).
#pragma once

#include <cstdint>

namespace tolva::platform {

using NativeHandle = intptr_t;
inline constexpr NativeHandle kNoFile = -1;

}  // namespace tolva::platform
