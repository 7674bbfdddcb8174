/*
 * Decides the process's language once, on first query, by asking SystemLanguage, and caches it in
 * an atomic. SetLanguage overwrites that cache so later queries skip the environment. The
 * remaining functions are the rules that map locale names and the override value to a Language.
 */
#include "text/language.h"

#include <atomic>

namespace tolva {

namespace {

// 0 until decided; then 1 + the Language.
std::atomic<int>& Decided() {
  static std::atomic<int> decided{0};
  return decided;
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

// Defined beside each system: the language its environment chooses.
Language SystemLanguage();

Language CurrentLanguage() {
  int decided = Decided().load();
  if (decided == 0) {
    // Concurrent first calls may each run SystemLanguage and store. Stored values are only 1 or 2,
    // which keeps 0 free to mean undecided.
    decided = 1 + static_cast<int>(SystemLanguage());
    Decided().store(decided);
  }
  return static_cast<Language>(decided - 1);
}

void SetLanguage(Language language) { Decided().store(1 + static_cast<int>(language)); }

Language LanguageOfLocale(std::string_view locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.") ||
      locale.starts_with("ja")) {
    return Language::kJapanese;
  }
  return Language::kEnglish;
}

std::optional<Language> LanguageOfOverride(std::string_view value) {
  if (value == "ja") return Language::kJapanese;
  if (value == "en") return Language::kEnglish;
  return std::nullopt;
}

Language LanguageOfEnvironment(const char* tolva_lang, const char* lc_all, const char* lc_messages,
                               const char* lang) {
  if (IsSet(tolva_lang)) {
    // An unrecognised value such as "fr" falls through to the locale variables.
    if (const std::optional<Language> chosen = LanguageOfOverride(tolva_lang)) return *chosen;
  }
  for (const char* locale : {lc_all, lc_messages, lang}) {
    // The first set, non-empty variable decides alone: LC_ALL="" is skipped, then
    // LANG="en_US.UTF-8" gives English.
    if (IsSet(locale)) return LanguageOfLocale(locale);
  }
  return Language::kJapanese;
}

}  // namespace tolva
