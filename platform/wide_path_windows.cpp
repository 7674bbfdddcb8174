#include <windows.h>

#include <cwctype>

#include "platform/wide_path.h"

namespace tolva::platform {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "C:\" and what follows it.
bool IsDrivePath(std::wstring_view path) {
  return path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

std::optional<std::wstring> StrictWide(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const int size = static_cast<int>(text.size());
  const int count =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (count <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(count), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), count);
  return wide;
}

// Windows' own reading of the path as an absolute one; device names come back as \\.\NAME.
std::optional<std::wstring> FullPath(const std::wstring& path) {
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0) break;
    if (length < size) {
      full.resize(length);
      return full;
    }
    size = length;  // the current folder changed in between: try with the new size
  }
  return std::nullopt;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int count = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(count), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), count);
  return wide;
}

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int count =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(count), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), count, nullptr, nullptr);
  return utf8;
}

std::optional<std::wstring> FilePathForApi(const std::string& path) {
  const std::optional<std::wstring> wide = StrictWide(path);
  if (!wide) return std::nullopt;
  // A path given in the long form is taken as it stands, if it names a file on a drive or a
  // share; \\?\ followed by anything else reaches devices (\\?\PhysicalDrive0).
  if (StartsWith(*wide, kLongPrefix)) {
    const std::wstring_view rest = std::wstring_view(*wide).substr(kLongPrefix.size());
    if (IsDrivePath(rest) || StartsWith(*wide, kLongUncPrefix)) return wide;
    return std::nullopt;
  }
  const std::optional<std::wstring> full = FullPath(*wide);
  if (!full || StartsWith(*full, kDevicePrefix) || StartsWith(*full, kLongPrefix)) {
    return std::nullopt;
  }
  if (IsDrivePath(*full)) return std::wstring(kLongPrefix) + *full;
  if (StartsWith(*full, kUncPrefix)) {
    return std::wstring(kLongUncPrefix) + full->substr(kUncPrefix.size());
  }
  return std::nullopt;
}

}  // namespace tolva::platform
