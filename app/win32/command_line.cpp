/*
 * Turns the process's wide argument list into the shared WindowCommandLine, and answers the
 * command lines that do not open the window. ReadCommandLine skips the program's name, converts
 * each word to UTF-8, parses with slash options allowed, and makes a named file absolute against
 * the current directory. AnswerCommandLine then either lets the window open or shows the text in a
 * message box and gives the exit status.
 */
#include "app/win32/command_line.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "app/window_texts.h"
#include "platform/wide_path.h"

namespace tolva::win32 {

namespace {

std::wstring Absolute(const std::wstring& path) {
  // Called with no buffer to learn the size needed, terminating null included. On failure the path
  // is returned as given.
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // A length of `size` or more means the buffer was too small for the result; the path is then
  // kept as given.
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

}  // namespace

app::WindowCommandLine ReadCommandLine(const std::vector<std::wstring>& arguments) {
  std::vector<std::string> words;
  for (size_t i = 1; i < arguments.size(); ++i) words.push_back(platform::WideToUtf8(arguments[i]));
  app::WindowCommandLine command_line = app::ParseWindowCommandLine(words, app::SlashOptions::kYes);
  if (command_line.file) {
    command_line.file = platform::WideToUtf8(Absolute(platform::Utf8ToWide(*command_line.file)));
  }
  return command_line;
}

std::optional<int> AnswerCommandLine(const app::WindowCommandLine& command_line) {
  using Action = app::WindowCommandLine::Action;
  if (command_line.action == Action::kOpen) return std::nullopt;
  const bool refused = command_line.action == Action::kUsageError;
  // Only a usage error carries the program's name before the parser's text, as "tolva: " followed
  // by that text.
  const std::string text = refused ? "tolva: " + command_line.text : command_line.text;
  ::MessageBoxW(nullptr, platform::Utf8ToWide(text).c_str(),
                platform::Utf8ToWide(app::kApplicationTitle).c_str(),
                MB_OK | (refused ? MB_ICONSTOP : MB_ICONINFORMATION));
  return refused ? app::kExitUsage : 0;
}

std::vector<std::wstring> ProgramArguments() {
  int count = 0;
  // When Windows cannot split the command line, the list stays empty, with no program name and no
  // file.
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  if (words == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(words[i]);
  ::LocalFree(words);
  return arguments;
}

}  // namespace tolva::win32
