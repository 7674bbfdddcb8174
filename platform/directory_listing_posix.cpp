/*
 * Lists a folder with opendir and readdir, leaving out "." and "..", and classes each entry with
 * fstatat relative to the open folder: a link is first seen as itself, and only then followed.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/directory_listing.h"
#include "platform/errors.h"

namespace tolva::platform {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A link is looked through only to tell what it leads to; a folder behind one is never entered.
EntryKind KindOf(int folder_fd, const char* name) {
  struct stat st {};
  // An entry that can no longer be examined, for example one removed since readdir named it,
  // becomes kOther rather than an error.
  if (::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kOther;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (!S_ISLNK(st.st_mode) || ::fstatat(folder_fd, name, &st, 0) != 0) return EntryKind::kOther;
  if (S_ISDIR(st.st_mode)) return EntryKind::kLinkToFolder;
  return S_ISREG(st.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

}  // namespace

std::vector<DirectoryEntry> UnsortedEntries(const std::string& folder) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) throw IoErrorFromSystem(errno);
  std::vector<DirectoryEntry> entries;
  // errno is cleared before each readdir because a null return means either end or failure: the
  // end leaves errno at 0, a failure sets it.
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      entries.push_back({name, KindOf(::dirfd(dir.get()), entry->d_name)});
    }
    errno = 0;
  }
  if (errno != 0) throw IoErrorFromSystem(errno);
  return entries;
}

}  // namespace tolva::platform
