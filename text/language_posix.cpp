/*
 * Supplies SystemLanguage on POSIX by reading four environment variables through
 * LanguageOfEnvironment's rule.
 */
#include <cstdlib>

#include "text/language.h"

namespace tolva {

Language SystemLanguage() {
  return LanguageOfEnvironment(std::getenv("TOLVA_LANG"), std::getenv("LC_ALL"),
                               std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace tolva
