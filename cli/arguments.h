// The command line of tolva-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "journal/journaled_request.h"
#include "journal/time_code_plan.h"
#include "mpeg/gop_header.h"

namespace tolva::cli {

enum class Action {
  kCheck,
  kConvert,
  kRestore,
  kInfo,
  kPulldown,
  kTimecodes,
  kUndo,
  kSet,
  kHelp,
  kVersion
};

struct Command {
  Action action = Action::kHelp;
  int rate_code = 0;  // convert only: frame_rate_code 1..7
  bool quiet = false;
  bool json = false;       // JSON Lines on standard output, one object a file
  bool recursive = false;  // --recursive: a folder's subfolders too
  bool strict = false;     // convert: refuse a file the analysis warns about
  // pulldown
  bool remove = false;           // --remove: take the pulldown away
  std::optional<int> to_code;    // --to
  std::optional<int> from_code;  // --from
  bool top_field_first = true;   // --top-field-first (default) or --bottom-field-first
  // pulldown and timecodes
  DropFrame drop_frame = DropFrame::kAuto;
  std::optional<mpeg::TimeCode> start;
  // undo
  bool all = false;
  // set: the header fields to give every sequence
  HeaderFieldOptions fields;
  // --stream: a container's video stream other than the first, by stream_id or PID (info,
  // pulldown, timecodes).
  std::optional<uint16_t> stream;
  std::vector<std::string> files;
};

// The journaled operation a pulldown, timecodes or set command asks for.
JournaledRequest RequestOf(const Command& command);

// A command line that does not parse; its text says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rate code of "23.976", "24000/1001", "25" and so on; 0 for anything else.
int RateCodeOf(const std::string& rate);

// The values of set's options: "9800k", "9.8M", "variable" (a bit rate, nothing for variable);
// "720x480"; "bt709,bt709,bt709" or "1,1,1". Raise UsageError for anything else.
std::optional<uint64_t> BitRateOf(const std::string& text);
std::pair<int, int> DisplaySizeOf(const std::string& text);
mpeg::ColourDescription ColourOf(const std::string& text);

// The value of --stream: a stream_id or PID, hexadecimal after 0x or decimal, up to 0x1FFF.
// Raises UsageError for anything else.
uint16_t StreamIdOf(const std::string& text);

// Parses the arguments after the program name. Raises UsageError.
Command ParseArguments(const std::vector<std::string>& arguments);

std::string HelpText();
std::string VersionText();

}  // namespace tolva::cli
