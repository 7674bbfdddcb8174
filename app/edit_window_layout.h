// The edit window as both front ends build it: its captions (the Japanese ones shown through Tr,
// in the user's language) and where each control lies, in pixels at 96 DPI. Tab order follows
// the order of the controls here. Its title is the main window's menu item (window_texts.h).
//
// From the top: the list of files with Add and Remove; the selected file's timeline with its
// caption; its summary; three pages of operations (pulldown, time codes, header fields); Run,
// Stop and the two Undo buttons; the gauge, the status line and why Run is not offered.
#pragma once

#include "app/window_layout.h"
#include "text/translation.h"

namespace tolva::app {

inline constexpr char kFilesCaption[] = N_("ファイル (フォルダーもドロップできます)");
inline constexpr char kAddCaption[] = N_("追加...");
// The file dialog's two filters: the video files (kVideoExtensions), and every file.
inline constexpr char kVideoFilesFilter[] = N_("MPEG ビデオ");
inline constexpr char kAllFilesFilter[] = N_("すべてのファイル");
inline constexpr char kRemoveFilesCaption[] = N_("リストから外す");
inline constexpr char kTimelineCaption[] = N_("選んだファイルの時間軸");
inline constexpr char kSummaryCaption[] = N_("選んだファイルの内容");

// The pages of operations, and their name for screen readers.
inline constexpr char kPagesName[] = N_("操作");
inline constexpr char kPulldownPageCaption[] = N_("プルダウン");
inline constexpr char kTimeCodesPageCaption[] = N_("タイムコード");
inline constexpr char kFieldsPageCaption[] = N_("ヘッダー");

inline constexpr char kApplyCaption[] = N_("プルダウンを付ける");
inline constexpr char kToRateCaption[] = N_("宣言するレート");
inline constexpr char kToRateHint[] =
    N_("29.97fps にすると 23.976fps のフィルムが 3:2 で、59.94fps にするとフレームの繰り返しで"
       "再生されます");
inline constexpr char kRemoveCaption[] = N_("プルダウンを外す");
inline constexpr char kFromRateCaption[] = N_("元のフレームレート");
inline constexpr char kAsDeclaredCaption[] = N_("宣言どおり");
inline constexpr char kFieldOrderCaption[] = N_("フィールド順");
inline constexpr char kTopFirstCaption[] = N_("トップが先");
inline constexpr char kBottomFirstCaption[] = N_("ボトムが先");

inline constexpr char kTimeCodesCaption[] = N_("タイムコードを書き直す");
inline constexpr char kDropFrameCaption[] = N_("ドロップフレーム");
// The drop-frame choices, in the order of DropFrame: auto, on, off.
inline constexpr const char* kDropFrameChoices[] = {N_("自動"), N_("オン"), N_("オフ")};
inline constexpr char kStartCaption[] = N_("開始タイムコード");
inline constexpr char kStartHint[] = N_("空欄なら今のまま");
inline constexpr char kTimeCodesNote[] =
    N_("プルダウンを付けるときと外すときも、タイムコードはこの設定で書き直します");

inline constexpr char kSetFieldsCaption[] = N_("ヘッダーの値を変える (空欄の項目は今のまま)");
inline constexpr char kAspectCaption[] = N_("アスペクト比");
// The aspect choices: unchanged, then the ratios set takes, in this order.
inline constexpr const char* kAspectChoices[] = {N_("今のまま"), "4:3", "16:9", "2.21:1", "1:1"};
inline constexpr char kDisplaySizeCaption[] = N_("表示サイズ");
inline constexpr char kDisplaySizeHint[] = N_("720x480 の形で");
inline constexpr char kBitRateCaption[] = N_("ビットレート (kbit/s)");
inline constexpr char kBitRateHint[] = N_("DVD は 9800 まで");
inline constexpr char kVbvCaption[] = N_("VBV バッファ (KiB)");
inline constexpr char kVbvHint[] = N_("DVD は 224 まで");
inline constexpr char kColourCaption[] = N_("色の規格");
// The colour choices: unchanged, then BT.709, SMPTE 170M, BT.470BG for all three.
inline constexpr const char* kColourChoices[] = {
    N_("今のまま"), N_("BT.709 (HD)"), N_("SMPTE 170M (NTSC の SD)"), N_("BT.470BG (PAL の SD)")};
inline constexpr int kColourCodes[] = {0, 1, 6, 5};

inline constexpr char kStopCaption[] = N_("このファイルで止める");
inline constexpr char kUndoLastCaption[] = N_("最後の操作を取り消す");
inline constexpr char kUndoAllCaption[] = N_("すべて取り消す");
// The gauge's name for screen readers: it shows no caption of its own.
inline constexpr char kProgressName[] = N_("進み具合");

inline constexpr int kEditClientWidth = 640;
inline constexpr int kEditClientHeight = 676;

inline constexpr DesignRect kFilesLabelRect{8, 8, 400, 17};
inline constexpr DesignRect kFileListRect{8, 26, 624, 140};
inline constexpr DesignRect kAddRect{8, 170, 100, 25};
inline constexpr DesignRect kRemoveFilesRect{116, 170, 130, 25};

inline constexpr DesignRect kTimelineLabelRect{8, 202, 300, 17};
inline constexpr DesignRect kTimelineRect{8, 220, 624, 28};
// What the pointer is over, or the legend: up to two lines.
inline constexpr DesignRect kTimelineInfoRect{8, 250, 624, 36};

inline constexpr DesignRect kSummaryLabelRect{8, 288, 300, 17};
inline constexpr DesignRect kSummaryRect{8, 306, 624, 72};

// The pages, and the controls on them relative to the page's client area.
inline constexpr DesignRect kPagesRect{8, 384, 624, 176};

inline constexpr DesignRect kApplyRect{8, 8, 200, 19};
inline constexpr DesignRect kToRateLabelRect{216, 10, 110, 17};
inline constexpr DesignRect kToRateRect{330, 6, 110, 23};
inline constexpr DesignRect kToRateHintRect{26, 30, 580, 17};
inline constexpr DesignRect kApplyReasonRect{26, 48, 580, 17};
inline constexpr DesignRect kFromRateLabelRect{26, 70, 120, 17};
inline constexpr DesignRect kFromRateRect{150, 66, 110, 23};
inline constexpr DesignRect kFieldOrderLabelRect{280, 70, 100, 17};
inline constexpr DesignRect kTopFirstRect{384, 68, 100, 19};
inline constexpr DesignRect kBottomFirstRect{488, 68, 110, 19};
inline constexpr DesignRect kRemoveRect{8, 96, 200, 19};
inline constexpr DesignRect kRemoveReasonRect{26, 116, 580, 17};

inline constexpr DesignRect kTimeCodesRect{8, 8, 300, 19};
inline constexpr DesignRect kTimeCodesReasonRect{26, 28, 580, 17};
inline constexpr DesignRect kDropFrameLabelRect{26, 52, 130, 17};
inline constexpr DesignRect kDropFrameRect{160, 48, 100, 23};
inline constexpr DesignRect kStartLabelRect{26, 80, 130, 17};
inline constexpr DesignRect kStartRect{160, 76, 100, 23};
inline constexpr DesignRect kStartHintRect{268, 80, 200, 17};
inline constexpr DesignRect kTimeCodesNoteRect{26, 106, 580, 17};

inline constexpr DesignRect kSetFieldsRect{8, 8, 400, 19};
inline constexpr DesignRect kSetFieldsReasonRect{26, 28, 580, 17};
inline constexpr DesignRect kAspectLabelRect{26, 52, 130, 17};
inline constexpr DesignRect kAspectRect{160, 48, 100, 23};
inline constexpr DesignRect kDisplaySizeLabelRect{300, 52, 90, 17};
inline constexpr DesignRect kDisplaySizeRect{392, 48, 80, 23};
inline constexpr DesignRect kDisplaySizeHintRect{478, 52, 120, 17};
inline constexpr DesignRect kBitRateLabelRect{26, 80, 130, 17};
inline constexpr DesignRect kBitRateRect{160, 76, 100, 23};
inline constexpr DesignRect kBitRateHintRect{268, 80, 110, 17};
inline constexpr DesignRect kVbvLabelRect{380, 80, 120, 17};
inline constexpr DesignRect kVbvRect{504, 76, 60, 23};
inline constexpr DesignRect kVbvHintRect{504, 108, 120, 17};
inline constexpr DesignRect kColourLabelRect{26, 108, 130, 17};
inline constexpr DesignRect kColourRect{160, 104, 220, 23};

inline constexpr DesignRect kRunRect{8, 566, 90, 27};
inline constexpr DesignRect kStopRect{104, 566, 150, 27};
inline constexpr DesignRect kUndoLastRect{260, 566, 170, 27};
inline constexpr DesignRect kUndoAllRect{436, 566, 130, 27};
inline constexpr DesignRect kEditGaugeRect{8, 598, 624, 17};
inline constexpr DesignRect kStatusRect{8, 618, 624, 17};
// Why Run is not offered for the choices made, or how many files it changes: two lines. The
// reasons on the pages keep one line each; a longer one is cut with "..." and shown whole in the
// label's tooltip.
inline constexpr DesignRect kRunReasonRect{8, 636, 624, 34};

}  // namespace tolva::app
