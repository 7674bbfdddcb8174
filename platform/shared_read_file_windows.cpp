/*
 * Opens a file on a disk for reading, letting other readers share it, and reads it in sequence
 * through ReadFile.
 */
#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/wide_path.h"

namespace tolva::platform {

namespace {
HANDLE Win(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

SharedReadFile::SharedReadFile(const std::string& path) {
  const std::optional<std::wstring> api_path = FilePathForApi(path);
  // A device, an empty path or non-UTF-8 text is refused before anything is opened.
  if (!api_path) throw IoErrorFromSystem(ERROR_ACCESS_DENIED);
  // Other readers may share it; a program that holds it for writing keeps us out (32).
  const HANDLE file = ::CreateFileW(api_path->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw IoErrorFromSystem(::GetLastError());
  handle_ = reinterpret_cast<NativeHandle>(file);
  // Pipes, consoles and other non-disk handles are refused after the open.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    // No destructor runs for a throwing constructor, so the handle is closed here.
    Close();
    throw IoErrorFromSystem(ERROR_ACCESS_DENIED);
  }
}

SharedReadFile::~SharedReadFile() { Close(); }

size_t SharedReadFile::Read(std::span<uint8_t> buffer) {
  if (const int err = InjectedFault(FileCall::kReadText)) throw IoErrorFromSystem(err);
  // ReadFile takes a DWORD count; capping at 1 GiB keeps the cast from wrapping, so a 5 GiB buffer
  // asks for 1 GiB.
  const DWORD wanted = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1u << 30));
  DWORD got = 0;
  if (!::ReadFile(Win(handle_), buffer.data(), wanted, &got, nullptr)) {
    throw IoErrorFromSystem(::GetLastError());
  }
  return got;
}

void SharedReadFile::Close() {
  if (handle_ != kNoFile) ::CloseHandle(Win(std::exchange(handle_, kNoFile)));
}

}  // namespace tolva::platform
