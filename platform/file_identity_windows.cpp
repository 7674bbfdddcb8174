#include <windows.h>

#include "platform/file_identity.h"
#include "platform/wide_path.h"

namespace tolva::platform {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  const std::optional<std::wstring> wide = FilePathForApi(path);
  if (!wide) return std::nullopt;
  // No access asked for and every kind of sharing allowed: the file may be open elsewhere.
  const HANDLE handle =
      ::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const BOOL read = ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  if (!read) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace tolva::platform
