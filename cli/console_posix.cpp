/*
 * Console output on POSIX needs no preparation: isatty detects a terminal, and UTF-8 text is
 * written unchanged and then flushed.
 */
#include <unistd.h>

#include "cli/console.h"

namespace tolva::cli {

void PrepareConsole() {}

bool IsConsole(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace tolva::cli
