// Texts that more than one operation shows, defined once.
#pragma once

#include "text/translation.h"

namespace tolva {

inline constexpr char kReadOnlyFile[] = N_("読み取り専用になっています\r\n解除してください");
inline constexpr char kFinished[] = N_("終わりました");
inline constexpr char kNothingToChange[] = N_("変更するところはありません");

}  // namespace tolva
