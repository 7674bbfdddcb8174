// The videos of folders named where files are expected: the files whose extension is one that
// Tolva's installer offers it for in Windows' "Open with" (packaging/windows/tolva.wxs).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

// Without the dot; a name matches whatever the case of its letters.
inline constexpr std::array<std::string_view, 9> kVideoExtensions = {
    "m2v", "m1v", "mpv", "m2p", "mpg", "mpeg", "vob", "ts", "m2ts"};

// True when the file name ends in "." and one of kVideoExtensions.
bool IsVideoFileName(std::string_view name);

// True when a folder is at `path` (a link to a folder counts when it is named itself).
bool IsFolder(const std::string& path);

// The video files in `folder`, by name, then those of its subfolders (each in name order) when
// `recursive`. A link to a folder is never descended into, so no loop can be followed. Raises
// IoError when a folder cannot be read.
std::vector<std::string> VideoFilesIn(const std::string& folder, bool recursive);

// The files a command line or a drop names: a path that is not a folder stays as given (the
// operation reports it if it is no video); a folder gives its video files in its place. A folder
// that gives none, because it holds no video or cannot be read, stays in the list itself, so that
// it is reported rather than lost: RefuseFolder tells why. The same file named twice (a/x.m2v and
// a/./x.m2v, a link and its target, or a file and its folder) is taken once, where it first
// appears.
std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths, bool recursive);

// Raises why a folder left in ExpandPaths' list gives no file: the IoError that keeps it from
// being read, or Error that it holds no video file.
[[noreturn]] void RefuseFolder(const std::string& folder);

}  // namespace tolva
