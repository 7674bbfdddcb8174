// Every text the user sees comes through here: the program's own Japanese text, or its English
// translation from the catalogue built into the program (po/en.po).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a Japanese text for the catalogue where it is defined as a constant; Tr translates it
// where it is shown.
#define N_(japanese) japanese

namespace tolva {

// The text in the process's language. A text the catalogue lacks is shown as it is.
const char* Tr(const char* japanese);
// The same for a text that needs another translation in `context` than elsewhere.
const char* TrIn(const char* context, const char* japanese);

// `format` with each "%s" and "%d" replaced by the next of `values`, in order ("%%" is "%").
std::string Format(std::string_view format, std::initializer_list<std::string_view> values);

}  // namespace tolva
