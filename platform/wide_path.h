// Paths at the edge of the Windows API. Tolva keeps every text, paths included, as UTF-8; Windows
// takes UTF-16 through its W functions, which work whatever the system's code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolva::platform {

// UTF-8 to UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// The form of `path` to hand to CreateFileW and its kin: made absolute, with "/" turned into "\"
// and "." and ".." resolved, then prefixed with \\?\ (\\?\UNC\ for \\server\share\...) so that
// paths longer than 260 characters work. Nothing for a path that names a device rather than a
// file on a volume (NUL, CON, COM1, C:\video\NUL on older systems, \\.\PhysicalDrive0,
// \\?\PhysicalDrive0), for an empty path and for text that is not UTF-8: such a path is never
// opened at all.
std::optional<std::wstring> FilePathForApi(const std::string& path);

}  // namespace tolva::platform
