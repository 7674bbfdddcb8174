/*
 * Answers path questions through stat(), which follows links, and removes files through unlink().
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

#include "platform/file_attributes.h"

namespace tolva::platform {

bool IsReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;
  // Only the owner's write bit counts, not whether the calling user may write.
  return (st.st_mode & S_IWUSR) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // A stat() failure, for whatever reason, reads as no file.
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) throw IoErrorFromSystem(errno);
}

}  // namespace tolva::platform
