// Where the user manual in a language lies for a program in `program_folder`: installed under a
// prefix (bin/ beside share/), share/doc/tolva/manual.ja.html; elsewhere (a build tree, the
// Windows zip or installation), doc/manual.ja.html beside the program. A path only: nothing is
// opened or looked at.
#pragma once

#include <string>

#include "text/language.h"

namespace tolva::app {

// "manual.ja.html" or "manual.en.html".
inline std::string ManualFileName(Language language) {
  return language == Language::kJapanese ? "manual.ja.html" : "manual.en.html";
}

inline std::string ManualPath(std::string program_folder,
                              const std::string& file_name = ManualFileName(CurrentLanguage())) {
  while (!program_folder.empty() &&
         (program_folder.back() == '/' || program_folder.back() == '\\')) {
    program_folder.pop_back();
  }
  const size_t slash = program_folder.find_last_of("/\\");
  const std::string name = program_folder.substr(slash == std::string::npos ? 0 : slash + 1);
  const char separator = program_folder.find('\\') != std::string::npos ? '\\' : '/';
  const std::string s(1, separator);
  if (name == "bin") {
    return program_folder.substr(0, slash + 1) + "share" + s + "doc" + s + "tolva" + s + file_name;
  }
  return program_folder + s + "doc" + s + file_name;
}

}  // namespace tolva::app
