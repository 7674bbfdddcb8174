// A whole conversion, or a check of the declared rate, as Run starts it.
#pragma once

#include <functional>
#include <string>

namespace tolva {

class MainWindowOperations;
struct StreamReport;

enum class ChangeOutcome {
  kTooLarge,         // refused: 4 GiB or more
  kCheckOnly,        // the declared rate is shown in status panel 1
  kAlreadyAtTarget,  // the file declares the chosen rate already
  kNoHeader,         // no sequence header in the file
  kReadOnly,         // refused: the file is read-only
  kConverted,        // rewritten, with a restore file beside it
  // The check turned it down after the scan, or the restore file beside it records another
  // video of the same name; nothing written.
  kRefused,
};

// Looks at what the file declares once the scan has read it whole, before anything is written;
// false turns the conversion down.
using ConversionCheck = std::function<bool(const StreamReport& report)>;

// Scans the file at `path` and, unless the scan ended the operation, rewrites its frame-rate
// code. Everything the user sees goes through `form`; errors are raised as platform::Error.
ChangeOutcome ChangeFrameRate(MainWindowOperations& form, const std::string& path);
// The same, with the file's report made in the scan's own passes (one read of the file) and
// handed to `check` when the scan is complete.
ChangeOutcome ChangeFrameRate(MainWindowOperations& form, const std::string& path,
                              const ConversionCheck& check);

}  // namespace tolva
