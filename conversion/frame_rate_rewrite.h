// The second stage of a conversion: the new frame-rate code written at every collected position.
#pragma once

#include "conversion/sequence_scan.h"

namespace tolva {

class MainWindowOperations;

enum class RewriteEnd {
  kNoHeader,  // the file holds no sequence header; nothing was opened for writing
  kReadOnly,  // refused with a message; nothing written
  // Refused with a message, nothing written: the restore file beside it records another video
  // (another file of the same name without its extension), so this one could not be restored.
  kOtherVideosRestoreFile,
  kConverted,  // every position rewritten, with a restore file beside the video
};

// Rewrites the file that `scan` went through completely. The restore file is on the disk before
// the first byte changes; when it cannot be made, the video stays untouched and IoError is
// raised. The written bytes are on the disk before the completion texts; when the disk does not
// confirm them, IoError is raised and no completion text is shown. Raises FileOpenError when the
// file cannot be opened for writing, and Error when it was replaced, resized or written since the
// scan.
RewriteEnd RewriteFrameRate(MainWindowOperations& form, const ScanResult& scan);

}  // namespace tolva
