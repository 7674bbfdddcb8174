// tolva-cli: checks, converts and restores files from a terminal, through the same engine calls
// as the window's Run and Restore. Each system's entry point hands it the arguments as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace tolva::cli {

// Runs the command line `arguments` (the program's name left out); gives the exit status.
int RunCli(const std::vector<std::string>& arguments);

}  // namespace tolva::cli
