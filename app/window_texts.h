// The captions and texts of the desktop windows, the same in every front end. The Japanese ones
// are shown through Tr, in the user's language.
#pragma once

#include "text/translation.h"
#include "text/version.h"

namespace tolva::app {

inline constexpr char kApplicationTitle[] = "Tolva";

// The main window.
inline constexpr char kBrowseCaption[] = N_("参照");
inline constexpr char kRunCaption[] = N_("実行");
inline constexpr char kRestoreCaption[] = N_("復元");
inline constexpr char kFrameRateGroupCaption[] = N_("フレームレート");
inline constexpr char kCheckOnlyCaption[] = N_("フレームレート確認のみ");
inline constexpr char kAboutMenuCaption[] = N_("バージョン情報");
// The menu item that opens the edit window, and that window's title.
inline constexpr char kPulldownTimeCodesCaption[] = N_("プルダウン/タイムコード/ヘッダー");

// The About window.
inline constexpr char kAboutCaption[] = N_("バージョン情報");
inline constexpr char kNameAndVersion[] = "Tolva v" TOLVA_VERSION;
inline constexpr char kCreditLine[] = N_("Tolva 開発チーム");
// The link to the manual; its path would not fit the window, so the link shows this name.
inline constexpr char kManualLinkCaption[] = N_("Tolva のマニュアル");

}  // namespace tolva::app
