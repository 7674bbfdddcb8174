// tolva.exe's command line: a file named on it becomes the current file, as a dropped one does
// (Explorer's "Open with" passes it so).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolva::win32 {

// The first argument after the program's name that is not an option ("-x", "/x"; "--" ends
// the options), made absolute, as UTF-8; nothing when there is none.
std::optional<std::string> FileArgument(const std::vector<std::wstring>& arguments);

// The process's own arguments, as Windows parsed them.
std::vector<std::wstring> ProgramArguments();

}  // namespace tolva::win32
