#include "operation/restore_file_path.h"

namespace tolva {

std::string RestoreFilePath(const std::string& video_path) {
  // UTF-8 never uses ASCII bytes inside a multi-byte character, so a byte search is safe.
  const size_t last = video_path.find_last_of("./\\:");
  const bool has_extension = last != std::string::npos && video_path[last] == '.';
  return (has_extension ? video_path.substr(0, last) : video_path) + kRestoreFileSuffix;
}

}  // namespace tolva
