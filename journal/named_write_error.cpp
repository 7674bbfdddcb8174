/*
 * Rebuilds a caught IoError with the same code and a translated message that names the file,
 * wording the cause as a full disk when the platform reports one.
 */
#include "journal/named_write_error.h"

#include "text/translation.h"

namespace tolva {

platform::IoError NamedWriteError(const platform::IoError& error, const char* text,
                                  const std::string& path) {
  const std::string cause = platform::IsDiskFull(error)
                                ? platform::IoErrorMessage(platform::kIoDiskFull)
                                : std::string(error.what());
  return platform::IoError(error.code(), Format(Tr(text), {platform::PrintableText(path), cause}));
}

}  // namespace tolva
