/*
 * Answers the same path questions from GetFileAttributesW on the form FilePathForApi gives; a path
 * it refuses, a device or non-UTF-8 text, reads as naming no file.
 */
#include <windows.h>

#include <optional>

#include "platform/errors.h"
#include "platform/file_attributes.h"
#include "platform/wide_path.h"

namespace tolva::platform {

namespace {
// INVALID_FILE_ATTRIBUTES when the path names no file, or a device.
DWORD AttributesOf(const std::string& path) {
  const std::optional<std::wstring> api_path = FilePathForApi(path);
  return api_path ? ::GetFileAttributesW(api_path->c_str()) : INVALID_FILE_ATTRIBUTES;
}
}  // namespace

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  // So a refused path or a missing file reads as read-only, matching the POSIX side's treatment of
  // a failed stat().
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void RemoveFile(const std::string& path) {
  const std::optional<std::wstring> api_path = FilePathForApi(path);
  // A path that cannot be turned into an API path is reported as not found.
  if (!api_path) throw IoErrorFromSystem(ERROR_FILE_NOT_FOUND);
  if (!::DeleteFileW(api_path->c_str())) {
    throw IoErrorFromSystem(static_cast<int>(::GetLastError()));
  }
}

}  // namespace tolva::platform
