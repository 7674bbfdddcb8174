/*
 * Sorts each system's unsorted listing by name, and joins a folder and a name with the system's
 * separator (on Windows either slash counts as one already there).
 */
#include "platform/directory_listing.h"

#include <algorithm>

namespace tolva::platform {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
#else
constexpr char kSeparator = '/';
bool IsSeparator(char c) { return c == '/'; }
#endif

}  // namespace

std::vector<DirectoryEntry> ListDirectory(const std::string& folder) {
  std::vector<DirectoryEntry> entries = UnsortedEntries(folder);
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // No second separator is added: JoinPath("/", "a") gives "/a", and an empty folder gives the
  // name alone.
  if (folder.empty() || IsSeparator(folder.back())) return folder + name;
  return folder + kSeparator + name;
}

}  // namespace tolva::platform
