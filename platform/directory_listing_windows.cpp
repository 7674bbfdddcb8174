#include <windows.h>

#include <optional>

#include "platform/directory_listing.h"
#include "platform/errors.h"
#include "platform/wide_path.h"

namespace tolva::platform {

namespace {

struct FindCloser {
  HANDLE handle;
  ~FindCloser() { ::FindClose(handle); }
};

// A junction or a symbolic link to a folder is a reparse point with the folder attribute; a
// folder behind one is never entered.
EntryKind KindOf(DWORD attributes) {
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (folder) return reparse ? EntryKind::kLinkToFolder : EntryKind::kFolder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::kOther;
  return EntryKind::kFile;
}

}  // namespace

std::vector<DirectoryEntry> UnsortedEntries(const std::string& folder) {
  const std::optional<std::wstring> api_path = FilePathForApi(folder);
  if (!api_path) throw IoErrorFromSystem(ERROR_PATH_NOT_FOUND);
  const std::wstring pattern = *api_path + (api_path->back() == L'\\' ? L"*" : L"\\*");
  WIN32_FIND_DATAW data{};
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    // The root of an empty drive holds not even "." and "..".
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};
    throw IoErrorFromSystem(static_cast<int>(error));
  }
  const FindCloser closer{find};
  std::vector<DirectoryEntry> entries;
  do {
    const std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..") {
      entries.push_back({WideToUtf8(name), KindOf(data.dwFileAttributes)});
    }
  } while (::FindNextFileW(find, &data));
  if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
    throw IoErrorFromSystem(static_cast<int>(error));
  }
  return entries;
}

}  // namespace tolva::platform
