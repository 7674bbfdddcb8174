// Where the restore file of a video lies: the one rule the conversion that writes it, the
// restore that reads it and the journal that mentions it share.
#pragma once

#include <string>

namespace tolva {

inline constexpr char kRestoreFileSuffix[] = "(fps).ini";

// The video path without its extension, followed by "(fps).ini". The extension is what follows
// the last "." when no "/", "\\" or ":" comes after it: a dot in a folder name is not one.
std::string RestoreFilePath(const std::string& video_path);

}  // namespace tolva
