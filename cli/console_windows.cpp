#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "cli/console.h"
#include "platform/wide_path.h"

namespace tolva::cli {

namespace {

HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
}

void EnableTerminalSequences(std::FILE* stream) {
  const HANDLE console = HandleOf(stream);
  DWORD mode = 0;
  if (::GetConsoleMode(console, &mode)) {
    // The progress line is redrawn with "\r" and "ESC [K", as on other terminals.
    ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

}  // namespace

void PrepareConsole() {
  // Lines end with "\n" alone, as on every other system: files and pipes get the same bytes as
  // from the Linux build.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  EnableTerminalSequences(stdout);
  EnableTerminalSequences(stderr);
}

bool IsConsole(std::FILE* stream) {
  DWORD mode = 0;
  return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

void WriteText(std::FILE* stream, std::string_view text) {
  if (!IsConsole(stream)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    return;
  }
  std::fflush(stream);
  const std::wstring wide = platform::Utf8ToWide(text);
  DWORD written = 0;
  ::WriteConsoleW(HandleOf(stream), wide.data(), static_cast<DWORD>(wide.size()), &written,
                  nullptr);
}

}  // namespace tolva::cli
