#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "platform/fault_injection.h"
#include "platform/wide_path.h"

namespace tolva::platform {

namespace {

// ReadFile takes a 32-bit count; a pass is read in pieces of at most this much.
constexpr DWORD kMaxReadPiece = 1u << 30;

HANDLE Win(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }

void CloseQuietly(NativeHandle handle) {
  if (handle != kNoFile) ::CloseHandle(Win(handle));
}

OVERLAPPED At(uint64_t position) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  return at;
}

// A plain file on a volume (not a folder, a console, a pipe or a device), and for writing one
// without the read-only attribute. Windows itself refuses to write a read-only file; the check
// holds where an emulation of it lets a privileged user through (Wine run as root does).
bool IsUsableFile(HANDLE file, ExclusiveFile::Access access) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info)) {
    return false;
  }
  DWORD refused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  if (access == ExclusiveFile::Access::kReadWrite) refused |= FILE_ATTRIBUTE_READONLY;
  return (info.dwFileAttributes & refused) == 0;
}

}  // namespace

ExclusiveFile ExclusiveFile::Open(const std::string& path, Access access) {
  // Device names never reach CreateFileW: \\.\PhysicalDrive0 is never opened, not even to be
  // refused afterwards.
  const std::optional<std::wstring> api_path = FilePathForApi(path);
  if (!api_path || InjectedFault(FileCall::kOpen) != 0) throw FileOpenError(path);

  const DWORD wanted = GENERIC_READ | (access == Access::kReadWrite ? GENERIC_WRITE : 0);
  // Share mode 0: while it is open, no other program, and no other open of ours, gets in.
  // A read-only file refuses GENERIC_WRITE with access denied.
  const HANDLE file = ::CreateFileW(api_path->c_str(), wanted, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw FileOpenError(path);
  if (!IsUsableFile(file, access)) {
    ::CloseHandle(file);
    throw FileOpenError(path);
  }
  return ExclusiveFile(reinterpret_cast<NativeHandle>(file), path);
}

uint64_t ExclusiveFile::Size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Win(handle_), &size)) throw IoErrorFromSystem(::GetLastError());
  return static_cast<uint64_t>(size.QuadPart);
}

FileIdentity ExclusiveFile::Identity() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(Win(handle_), &info)) {
    throw IoErrorFromSystem(::GetLastError());
  }
  const uint64_t ticks = (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                         info.ftLastWriteTime.dwLowDateTime;  // 100 ns since 1601
  return {info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
          (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
          static_cast<int64_t>(ticks * 100)};
}

size_t ExclusiveFile::ReadAt(uint64_t position, std::span<uint8_t> buffer) const {
  size_t done = 0;
  while (done < buffer.size()) {
    if (InjectedFault(FileCall::kRead) != 0) break;
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(buffer.size() - done, kMaxReadPiece));
    OVERLAPPED at = At(position + done);
    DWORD got = 0;
    // On a handle opened without FILE_FLAG_OVERLAPPED this is a plain read at that position.
    if (!::ReadFile(Win(handle_), buffer.data() + done, piece, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

int ExclusiveFile::WriteWhole(uint64_t position, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, kMaxReadPiece));
    OVERLAPPED at = At(position + done);
    DWORD written = 0;
    if (!::WriteFile(Win(handle_), bytes.data() + done, piece, &written, &at)) {
      return static_cast<int>(::GetLastError());
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return 0;
}

int ExclusiveFile::TruncateTo(uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFileInformationByHandle(Win(handle_), FileEndOfFileInfo, &end, sizeof(end))
             ? 0
             : static_cast<int>(::GetLastError());
}

int ExclusiveFile::FlushToDisk() {
  return ::FlushFileBuffers(Win(handle_)) ? 0 : static_cast<int>(::GetLastError());
}

void ExclusiveFile::Close() { CloseQuietly(std::exchange(handle_, kNoFile)); }

}  // namespace tolva::platform
