// What a folder holds, read without following links into other folders.
#pragma once

#include <string>
#include <vector>

namespace tolva::platform {

enum class EntryKind {
  kFile,          // a file, or a link to one
  kFolder,        // a folder itself
  kLinkToFolder,  // a symbolic link or junction to a folder: never descended into
  kOther,         // a device, a pipe, a socket, a link to nothing
};

struct DirectoryEntry {
  std::string name;  // UTF-8, without the folder
  EntryKind kind = EntryKind::kOther;
};

// The entries of `folder` but "." and "..", sorted by the bytes of their names so that every run
// takes them in the same order. Raises IoError when the folder cannot be read.
std::vector<DirectoryEntry> ListDirectory(const std::string& folder);

// The same entries in the order the system gives them; each system has its own.
std::vector<DirectoryEntry> UnsortedEntries(const std::string& folder);

// `name` inside `folder`, with the system's separator unless the folder ends in one.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace tolva::platform
