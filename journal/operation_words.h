// A journaled operation named for its user: the journal records it as the command line spells
// it ("pulldown --to 29.97"); a window's user reads it as what was chosen in the window
// ("プルダウンを付ける (29.97fps)"), in the user's language.
#pragma once

#include <string>

namespace tolva {

// `journal_text` in the process's wording: the command line's keeps it as it is; the window's
// describes the operation, or keeps a text that is not one that Tolva writes.
std::string OperationWords(const std::string& journal_text);

}  // namespace tolva
