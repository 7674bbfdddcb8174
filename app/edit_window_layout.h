// The edit window as both front ends build it: its captions (the Japanese ones shown through Tr,
// in the user's language) and where each control lies, in pixels at 96 DPI. Tab order follows
// the order of the controls here. Its title is the main window's menu item (window_texts.h).
#pragma once

#include "app/window_layout.h"
#include "text/translation.h"

namespace tolva::app {

inline constexpr char kOperationGroupCaption[] = N_("操作");
inline constexpr char kApplyCaption[] = N_("プルダウンを付ける");
inline constexpr char kToRateCaption[] = N_("宣言するレート");
inline constexpr char kRemoveCaption[] = N_("プルダウンを外す");
inline constexpr char kTimeCodesCaption[] = N_("タイムコードだけ書き直す");
inline constexpr char kOptionsGroupCaption[] = N_("設定");
inline constexpr char kFromRateCaption[] = N_("元のフレームレート");
inline constexpr char kAsDeclaredCaption[] = N_("宣言どおり");
inline constexpr char kFieldOrderCaption[] = N_("フィールド順");
inline constexpr char kTopFirstCaption[] = N_("トップが先");
inline constexpr char kBottomFirstCaption[] = N_("ボトムが先");
inline constexpr char kDropFrameCaption[] = N_("ドロップフレーム");
// The drop-frame choices, in the order of DropFrame: auto, on, off.
inline constexpr const char* kDropFrameChoices[] = {N_("自動"), N_("オン"), N_("オフ")};
inline constexpr char kStartCaption[] = N_("開始タイムコード");
inline constexpr char kStartHint[] = N_("空欄なら今のまま");
inline constexpr char kUndoLastCaption[] = N_("最後の操作を取り消す");
inline constexpr char kUndoAllCaption[] = N_("すべて取り消す");

inline constexpr int kEditClientWidth = 440;
inline constexpr int kEditClientHeight = 500;

inline constexpr DesignRect kFileRect{8, 8, 424, 17};
inline constexpr DesignRect kSummaryRect{8, 30, 424, 88};

inline constexpr DesignRect kOperationGroupRect{8, 124, 424, 128};
inline constexpr DesignRect kApplyRect{16, 142, 156, 17};
inline constexpr DesignRect kToRateLabelRect{170, 144, 132, 17};
inline constexpr DesignRect kToRateRect{304, 140, 120, 21};
inline constexpr DesignRect kApplyReasonRect{34, 162, 390, 15};
inline constexpr DesignRect kRemoveRect{16, 180, 280, 17};
inline constexpr DesignRect kRemoveReasonRect{34, 198, 390, 15};
inline constexpr DesignRect kTimeCodesRect{16, 216, 280, 17};
inline constexpr DesignRect kTimeCodesReasonRect{34, 234, 390, 15};

inline constexpr DesignRect kOptionsGroupRect{8, 256, 424, 116};
inline constexpr DesignRect kFromRateLabelRect{16, 274, 130, 17};
inline constexpr DesignRect kFromRateRect{150, 270, 128, 21};
inline constexpr DesignRect kFieldOrderLabelRect{16, 298, 130, 17};
inline constexpr DesignRect kTopFirstRect{150, 296, 110, 17};
inline constexpr DesignRect kBottomFirstRect{264, 296, 110, 17};
inline constexpr DesignRect kDropFrameLabelRect{16, 322, 130, 17};
inline constexpr DesignRect kDropFrameRect{150, 318, 90, 21};
inline constexpr DesignRect kStartLabelRect{16, 346, 130, 17};
inline constexpr DesignRect kStartRect{150, 342, 90, 21};
inline constexpr DesignRect kStartHintRect{248, 346, 176, 17};

inline constexpr DesignRect kRunRect{8, 378, 75, 25};
inline constexpr DesignRect kUndoLastRect{91, 378, 150, 25};
inline constexpr DesignRect kUndoAllRect{249, 378, 120, 25};
inline constexpr DesignRect kEditGaugeRect{8, 410, 424, 17};
inline constexpr DesignRect kStatusRect{8, 432, 424, 17};
// Why Run is unavailable for the choices made: up to three lines.
inline constexpr DesignRect kRunReasonRect{8, 452, 424, 46};

}  // namespace tolva::app
