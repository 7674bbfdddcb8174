#include "operation/video_files.h"

#include <algorithm>
#include <set>

#include "platform/directory_listing.h"
#include "platform/errors.h"
#include "platform/file_attributes.h"
#include "platform/file_identity.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kNoVideoFiles[] = N_("フォルダ %s に動画ファイル (%s) がありません");

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string ExtensionList() {
  std::string list;
  for (std::string_view extension : kVideoExtensions) {
    list += (list.empty() ? "." : " .") + std::string(extension);
  }
  return list;
}

// Adds the video files under `folder` to `files`. A folder that cannot be read raises IoError,
// or with `keep_unreadable` is added itself, to be reported in its turn.
void Collect(const std::string& folder, bool recursive, bool keep_unreadable,
             std::vector<std::string>& files) {
  std::vector<platform::DirectoryEntry> entries;
  try {
    entries = platform::ListDirectory(folder);
  } catch (const platform::IoError&) {
    if (!keep_unreadable) throw;
    files.push_back(folder);
    return;
  }
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.kind == platform::EntryKind::kFile && IsVideoFileName(entry.name)) {
      files.push_back(platform::JoinPath(folder, entry.name));
    }
  }
  if (!recursive) return;
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.kind == platform::EntryKind::kFolder) {
      Collect(platform::JoinPath(folder, entry.name), recursive, keep_unreadable, files);
    }
  }
}

// One spelling for the paths of one file as far as their text tells: "." and empty components
// left out (and on Windows either separator, any case). ".." stays, as a link may stand before.
std::string SameFileKey(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '\\', '/');
  std::transform(path.begin(), path.end(), path.begin(), LowerAscii);
#endif
  const size_t root = path.find_first_not_of('/');
  if (root == std::string::npos) return path;
  std::string key = path.substr(0, root);
  for (size_t start = root; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!key.empty() && key.back() != '/') key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key;
}

}  // namespace

bool IsVideoFileName(std::string_view name) {
  return std::any_of(kVideoExtensions.begin(), kVideoExtensions.end(), [&](std::string_view ext) {
    return name.size() > ext.size() && name[name.size() - ext.size() - 1] == '.' &&
           EqualIgnoringCase(name.substr(name.size() - ext.size()), ext);
  });
}

bool IsFolder(const std::string& path) { return platform::FolderExists(path); }

std::vector<std::string> VideoFilesIn(const std::string& folder, bool recursive) {
  std::vector<std::string> files;
  Collect(folder, recursive, false, files);
  return files;
}

std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths, bool recursive) {
  std::vector<std::string> expanded;
  for (const std::string& path : paths) {
    const size_t before = expanded.size();
    if (IsFolder(path)) Collect(path, recursive, true, expanded);
    if (expanded.size() == before) expanded.push_back(path);
  }
  std::set<std::string> seen;
  std::set<platform::FileIdentity> seen_files;
  std::vector<std::string> unique;
  for (std::string& path : expanded) {
    // One file named by two paths (a link and its target, relative and absolute) is taken
    // once; a path that names nothing readable is told apart by its text.
    const std::optional<platform::FileIdentity> identity = platform::IdentityOf(path);
    const bool first = identity && !IsFolder(path) ? seen_files.insert(*identity).second
                                                   : seen.insert(SameFileKey(path)).second;
    if (first) unique.push_back(std::move(path));
  }
  return unique;
}

void RefuseFolder(const std::string& folder) {
  platform::ListDirectory(folder);
  throw platform::Error(Format(Tr(kNoVideoFiles), {folder, ExtensionList()}));
}

}  // namespace tolva
