// Text out to a terminal, the same on every system: UTF-8 inside, the console's own way out.
#pragma once

#include <cstdio>
#include <string_view>

namespace tolva::cli {

// Readies standard output and standard error once, before anything is written.
void PrepareConsole();

// True when `stream` is a terminal (a console window on Windows), not a file or a pipe.
bool IsConsole(std::FILE* stream);

// Writes UTF-8 text and flushes it. A Windows console gets it as UTF-16, which shows every
// character whatever its code page; files and pipes get the UTF-8 bytes as they are.
void WriteText(std::FILE* stream, std::string_view text);

}  // namespace tolva::cli
