// tolva.exe's command line, read by the rule tolva's is: a file named on it becomes the current
// file, as a dropped one does (Explorer's "Open with" passes it so); --help, --version and
// unknown options are answered in a message box, as a program without a console can.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/window_command_line.h"

namespace tolva::win32 {

// `arguments` as ProgramArguments gives them, the program's name first. "/x" is an option too
// (and /? asks for help); the file is made absolute, in UTF-8.
app::WindowCommandLine ReadCommandLine(const std::vector<std::wstring>& arguments);

// Shows a command line's answer (help, version or usage error) and gives the exit status;
// nothing for a command line that opens the window.
std::optional<int> AnswerCommandLine(const app::WindowCommandLine& command_line);

// The process's own arguments, as Windows parsed them.
std::vector<std::wstring> ProgramArguments();

}  // namespace tolva::win32
