#include <windows.h>

#include <cstdlib>
#include <optional>

#include "text/language.h"

namespace tolva {

// TOLVA_LANG first, as on every system; then the language of the user's Windows.
Language SystemLanguage() {
  if (const char* value = std::getenv("TOLVA_LANG")) {
    if (const std::optional<Language> chosen = LanguageOfOverride(value)) return *chosen;
  }
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                      : Language::kEnglish;
}

}  // namespace tolva
