/*
 * Builds a new file unnamed through O_TMPFILE in the target's folder, or under a random temporary
 * name beside it. Writes are buffered and written out by Flush; Commit flushes and fsyncs before
 * linking the file to its final name, so that name never shows partial data, and linking never
 * replaces what already stands there.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/new_file.h"
#include "platform/power_cut.h"

namespace tolva::platform {

namespace {

constexpr mode_t kFileMode = 0666;  // narrowed by the umask, as for any new file

// O_TMPFILE needs the folder: "clip.txt" gives ".", "/clip.txt" gives "/", "/a/clip.txt" gives
// "/a".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int Descriptor(NativeHandle handle) { return static_cast<int>(handle); }

// linkat() with AT_SYMLINK_FOLLOW on this /proc entry names the open unnamed file.
std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A name beside `path` that nobody uses, for filesystems without unnamed files.
int CreateTempBeside(const std::string& path, std::string& temp_path) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + ".tmp-" + std::to_string(random() % 1000000000);
    // O_EXCL never opens an existing file; only EEXIST leads to another name, and 100 collisions
    // end in EEXIST.
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Syncs the folder so that the new name itself survives a crash; a failure only weakens that.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

NewFile::NewFile(std::string path) : path_(std::move(path)) {
  if (const int err = InjectedFault(FileCall::kCreate)) throw IoErrorFromSystem(err);
  int fd = ::open(FolderOf(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kFileMode);
  // Taken as "no unnamed files here"; any other error, such as no permission, is raised.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    fd = CreateTempBeside(path_, temp_path_);
  }
  if (fd < 0) throw IoErrorFromSystem(errno);
  handle_ = fd;
  buffer_.reserve(kNewFileBuffer);
}

void NewFile::Flush() {
  size_t done = 0;
  if (const int err = InjectedFault(FileCall::kWrite)) throw IoErrorFromSystem(err);
  while (done < buffer_.size()) {
    const ssize_t n = ::write(Descriptor(handle_), buffer_.data() + done, buffer_.size() - done);
    // write() may take fewer bytes than asked; the loop resumes after them, and an interrupted
    // call is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoErrorFromSystem(errno);
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

NewFile::CommitResult NewFile::Commit() {
  // A simulated cut at this event throws before any flush, leaving the file unnamed.
  SimulateCommit();
  Flush();
  if (const int err = InjectedFault(FileCall::kSync)) throw IoErrorFromSystem(err);
  if (::fsync(Descriptor(handle_)) != 0) throw IoErrorFromSystem(errno);

  const int err = MoveToName();
  if (err != 0) {
    struct stat st {};
    const bool taken_by_file =
        err == EEXIST && ::stat(path_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    if (taken_by_file) {
      // Discard drops the unnamed file or unlinks the temporary one; whatever stands at the name
      // is untouched.
      Discard();
      return CommitResult::kAlreadyExists;
    }
    // A folder of that name cannot be replaced by a file: access is denied.
    throw IoErrorFromSystem(err == EEXIST ? EACCES : err);
  }
  // The final name is now a hard link, so unlinking the temporary name in Discard leaves the file
  // in place.
  Discard();
  SyncFolder(FolderOf(path_));
  return CommitResult::kCreated;
}

int NewFile::MoveToName() {
  if (const int err = InjectedFault(FileCall::kLink)) return err;
  // link() never replaces: it fails with EEXIST when the name is taken.
  const int rc = temp_path_.empty() ? ::linkat(AT_FDCWD, ProcFdPath(Descriptor(handle_)).c_str(),
                                               AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW)
                                    : ::link(temp_path_.c_str(), path_.c_str());
  return rc == 0 ? 0 : errno;
}

void NewFile::Discard() {
  if (handle_ != kNoFile) ::close(Descriptor(std::exchange(handle_, kNoFile)));
  // exchange empties both fields, so the destructor's call after Commit or a second Discard does
  // nothing.
  if (!temp_path_.empty()) ::unlink(std::exchange(temp_path_, std::string()).c_str());
}

}  // namespace tolva::platform
