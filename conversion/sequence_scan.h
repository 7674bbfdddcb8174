// The first stage of a conversion: find the first MPEG video sequence header of a file and every
// later header identical to it, reading the file once, in passes.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/frame_rate_table.h"
#include "conversion/target_selection.h"
#include "platform/exclusive_file.h"

namespace tolva {

class MainWindowOperations;
class StreamReading;

// Positions are recorded as 32-bit values by design: larger files are refused.
inline constexpr uint64_t kMaxFileSize = 0xFFFFFFFF;

// How the scan ended.
enum class ScanEnd {
  kTooLarge,         // 4 GiB or more: refused with a message
  kCheckOnly,        // the rate was reported in status panel 1
  kAlreadyAtTarget,  // the file declares the chosen rate already
  kComplete,         // every pass done; the offset list holds the matched positions
};

struct ScanResult {
  ScanEnd end = ScanEnd::kComplete;
  std::string path;
  uint64_t size = 0;
  platform::FileIdentity identity;  // the file as the scan read it
  bool header_found = false;
  uint8_t old_byte = 0;
  std::string old_rate_name;  // empty when no header was found
  TargetSelection target;
};

// Scans the file at `path`, appending to the offset list the position of byte 7 of every
// header identical to the first. `report`, when given, analyses the same passes, with the same
// search of each, so that one read serves both; it has seen the whole file when the scan is
// complete. Raises FileOpenError when the file cannot be opened.
ScanResult ScanSequenceHeaders(MainWindowOperations& form, const std::string& path,
                               StreamReading* report = nullptr);

}  // namespace tolva
