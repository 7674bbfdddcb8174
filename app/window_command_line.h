// The desktop program's command line, the same for tolva and tolva.exe: `tolva [FILE]` makes
// FILE the current file, as a drop does; --help and --version are answered without opening the
// window; any other option is refused with exit status 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolva::app {

inline constexpr int kExitUsage = 2;

struct WindowCommandLine {
  enum class Action { kOpen, kHelp, kVersion, kUsageError };
  Action action = Action::kOpen;
  std::optional<std::string> file;  // kOpen: the first file named, as given
  std::string text;                 // kHelp, kVersion: the answer; kUsageError: the message
};

// Whether "/x" is an option too, as Windows programs take it; elsewhere it is a path.
enum class SlashOptions { kNo, kYes };

// `arguments` are the words after the program's name. --help (-h, and /? where slash options
// are taken) and --version answer wherever they stand before "--"; otherwise the first unknown
// option is refused; otherwise the first word that is no option (any word after "--") is the
// file. "-" alone is a file name.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments,
                                         SlashOptions slash_options);

}  // namespace tolva::app
