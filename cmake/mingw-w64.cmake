# Cross-building the Windows executables on Debian with mingw-w64 (the posix thread model, which
# std::thread and std::mutex need):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLVA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLVA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVA_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLVA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under Wine.
find_program(TOLVA_WINE NAMES wine wine64)
if(TOLVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVA_WINE})
endif()
