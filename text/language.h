// The language Tolva speaks: Japanese, its own, or English for everyone else. Decided once per
// process, from the user's locale.
#pragma once

#include <optional>
#include <string_view>

namespace tolva {

enum class Language { kJapanese, kEnglish };

// The process's language: TOLVA_LANG ("ja" or "en") when set; otherwise, on POSIX, the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty, on Windows the user's UI language.
Language CurrentLanguage();

// Makes every later text come in `language`, whatever the environment says (for tests).
void SetLanguage(Language language);

// The language a POSIX locale name chooses: "ja..." Japanese; unset, empty, "C", "C.<codeset>"
// or "POSIX" Japanese, the program's own language; any other name English.
Language LanguageOfLocale(std::string_view locale);

// The language TOLVA_LANG chooses: "ja" or "en"; nothing for anything else.
std::optional<Language> LanguageOfOverride(std::string_view value);

// The POSIX rule over the variables' values (nullptr for an unset one), TOLVA_LANG first.
Language LanguageOfEnvironment(const char* tolva_lang, const char* lc_all, const char* lc_messages,
                               const char* lang);

}  // namespace tolva
