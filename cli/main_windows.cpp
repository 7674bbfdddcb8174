// tolva-cli.exe's entry point: Windows hands the arguments over as UTF-16, which keeps every
// file name whatever the system's code page; Tolva takes them as UTF-8.
#include <string>
#include <vector>

#include "cli/run.h"
#include "platform/wide_path.h"

int wmain(int argc, wchar_t* argv[]) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(tolva::platform::WideToUtf8(argv[i]));
  return tolva::cli::RunCli(arguments);
}
