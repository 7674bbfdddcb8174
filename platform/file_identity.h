// Which file a path names, whatever the spelling: two paths (a link and its target, a relative
// and an absolute one) name one file when their identities are equal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolva::platform {

struct FileIdentity {
  uint64_t volume = 0;  // the device, or the volume's serial number
  uint64_t file = 0;    // the inode, or the file index within the volume
  bool operator==(const FileIdentity&) const = default;
  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file at `path`, links followed; nothing when it cannot be read (no such
// file, no permission).
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace tolva::platform
