#include "app/win32/command_line.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "platform/wide_path.h"

namespace tolva::win32 {

namespace {

std::wstring Absolute(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

}  // namespace

std::optional<std::string> FileArgument(const std::vector<std::wstring>& arguments) {
  bool options_ended = false;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (!options_ended && argument == L"--") {
      options_ended = true;
    } else if (options_ended || (!argument.empty() && argument[0] != L'-' && argument[0] != L'/')) {
      return platform::WideToUtf8(Absolute(argument));
    }
  }
  return std::nullopt;
}

std::vector<std::wstring> ProgramArguments() {
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  if (words == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(words[i]);
  ::LocalFree(words);
  return arguments;
}

}  // namespace tolva::win32
