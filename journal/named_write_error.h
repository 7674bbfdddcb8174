// A failed write told with the file it was for and its cause in words: "動画 movie.m2v に書き込め
// ません: ディスクがいっぱいです", where the system's error alone names no file and shows a full
// disk by its number.
#pragma once

#include <string>

#include "platform/errors.h"

namespace tolva {

// `text` holds the file's %s, then the cause's %s.
platform::IoError NamedWriteError(const platform::IoError& error, const char* text,
                                  const std::string& path);

// Runs `write`; an IoError it raises is raised again as NamedWriteError.
template <typename Write>
void WritingTo(const std::string& path, const char* text, Write&& write) {
  try {
    write();
  } catch (const platform::IoError& e) {
    throw NamedWriteError(e, text, path);
  }
}

}  // namespace tolva
