/*
 * Takes a file's identity from stat(), which follows links: its device and inode numbers, widened
 * to 64 bits.
 */
#include <sys/stat.h>

#include "platform/file_identity.h"

namespace tolva::platform {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace tolva::platform
