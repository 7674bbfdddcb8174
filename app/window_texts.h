// The captions and texts of the desktop windows, the same in every front end.
#pragma once

namespace tolva::app {

inline constexpr char kApplicationTitle[] = "Tolva";

// The main window.
inline constexpr char kBrowseCaption[] = "参照";
inline constexpr char kRunCaption[] = "実行";
inline constexpr char kRestoreCaption[] = "復元";
inline constexpr char kFrameRateGroupCaption[] = "フレームレート";
inline constexpr char kCheckOnlyCaption[] = "フレームレート確認のみ";
inline constexpr char kAboutMenuCaption[] = "バージョン情報";

// The About window.
inline constexpr char kAboutCaption[] = "バージョン情報";
inline constexpr char kNameAndVersion[] = "Tolva v0.10";
inline constexpr char kCreditLine[] = "Tolva 開発チーム";
inline constexpr char kHomePage[] = "https://example.com/tolva";

}  // namespace tolva::app
