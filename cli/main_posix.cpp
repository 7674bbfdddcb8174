// tolva-cli's entry point on POSIX systems, whose arguments are UTF-8 bytes already.
#include <string>
#include <vector>

#include "cli/run.h"

int main(int argc, char* argv[]) {
  return tolva::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc));
}
