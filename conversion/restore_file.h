// The restore file beside a converted video: the old byte, then every patched position, one
// decimal number a line, each line ended by CR LF.
#pragma once

#include <string>

#include "operation/restore_file_path.h"
#include "text/translation.h"

namespace tolva {

class MainWindowOperations;

inline constexpr char kRestoreFileExists[] = N_("復元ファイルは存在します");

enum class RestoreFileWrite { kWritten, kAlreadyThere };

// Saves every line of the offset list as the restore file of `video_path`, unless a file is
// there already, which is left untouched. The file appears complete or not at all, and is on
// the disk before this returns. Raises IoError when it cannot be created or written. Shows no
// message: the caller tells the user about an existing file when the conversion is done.
RestoreFileWrite WriteRestoreFile(const MainWindowOperations& form, const std::string& video_path);

}  // namespace tolva
