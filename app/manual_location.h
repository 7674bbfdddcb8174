// Where the manual (the README as an HTML page) lies for a program in `program_folder`: installed
// under a prefix (bin/ beside share/), share/doc/tolva/manual.html; in a build tree,
// doc/manual.html beside the program. A path only: nothing is opened or looked at.
#pragma once

#include <string>

namespace tolva::app {

inline std::string ManualPath(std::string program_folder) {
  while (!program_folder.empty() &&
         (program_folder.back() == '/' || program_folder.back() == '\\')) {
    program_folder.pop_back();
  }
  const size_t slash = program_folder.find_last_of("/\\");
  const std::string name = program_folder.substr(slash == std::string::npos ? 0 : slash + 1);
  const char separator = program_folder.find('\\') != std::string::npos ? '\\' : '/';
  const std::string s(1, separator);
  if (name == "bin") {
    return program_folder.substr(0, slash + 1) + "share" + s + "doc" + s + "tolva" + s +
           "manual.html";
  }
  return program_folder + s + "doc" + s + "manual.html";
}

}  // namespace tolva::app
