// The edit window on the Win32 API: a list of files edited by journaled operations (pulldown
// applied or removed, time codes rewritten, header fields set), the selected file's timeline and
// summary, three pages of operations, Run, Stop and the two Undo buttons acting on the selected
// files, a gauge and a status line. Modeless, one instance, fixed size, owned by the main window
// and opened beside it; closing it (Esc too) hides it. It never touches a file itself.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/edit_form.h"
#include "app/win32/gauge.h"
#include "app/win32/timeline_strip.h"
#include "app/win32/window.h"
#include "app/window_layout.h"

namespace tolva::win32 {

// Control identifiers of the window. Run is IDOK, so that Enter runs wherever the focus is
// (but on another button), as in a dialog; Esc sends IDCANCEL, which closes.
enum EditControlId : int {
  kRunId = IDOK,
  kFileListId = 401,
  kAddId,
  kRemoveFilesId,
  kPagesId,
  kApplyId,
  kRemoveId,
  kToRateId,
  kFromRateId,
  kTopFirstId,
  kBottomFirstId,
  kDropFrameId,
  kStartId,
  kAspectId,
  kDisplaySizeId,
  kBitRateId,
  kVbvId,
  kColourId,
  kStopId,
  kUndoLastId,
  kUndoAllId,
};

// The pages of operations, in the order of their tabs.
enum class EditPage { kPulldown, kTimeCodes, kFields };
inline constexpr int kEditPages = 3;

class EditWindow : public app::EditForm, public Window {
 public:
  // Creates the window hidden, attached to the main window's logic `main` and owned by the
  // main window `owner`.
  EditWindow(app::MainForm& main, HWND owner);
  ~EditWindow() override;

  // Controls, in tab order; each label comes just before the control it names, which is how
  // screen readers find a control's name.
  HWND FilesLabel = nullptr;
  HWND FileList = nullptr;  // report view; each item's lParam is its row's id
  HWND AddButton = nullptr;
  HWND RemoveFilesButton = nullptr;
  HWND TimelineLabel = nullptr;
  TimelineStrip Timeline;
  HWND TimelineInfo = nullptr;
  HWND SummaryLabel = nullptr;
  HWND SummaryMemo = nullptr;
  HWND Pages = nullptr;
  // The pulldown page.
  HWND ApplyRadio = nullptr;
  HWND RemoveRadio = nullptr;
  HWND ToRateLabel = nullptr;
  HWND ToRateCombo = nullptr;
  HWND ToRateHint = nullptr;
  HWND ApplyReason = nullptr;
  HWND FromRateLabel = nullptr;
  HWND FromRateCombo = nullptr;
  HWND FieldOrderLabel = nullptr;
  HWND TopFirstRadio = nullptr;
  HWND BottomFirstRadio = nullptr;
  HWND RemoveReason = nullptr;
  // The time codes page.
  HWND TimeCodesTitle = nullptr;
  HWND TimeCodesReason = nullptr;
  HWND DropFrameLabel = nullptr;
  HWND DropFrameCombo = nullptr;
  HWND StartLabel = nullptr;
  HWND StartEdit = nullptr;
  HWND StartHint = nullptr;
  HWND TimeCodesNote = nullptr;
  // The header fields page.
  HWND SetFieldsTitle = nullptr;
  HWND SetFieldsReason = nullptr;
  HWND AspectLabel = nullptr;
  HWND AspectCombo = nullptr;
  HWND DisplaySizeLabel = nullptr;
  HWND DisplaySizeEdit = nullptr;
  HWND DisplaySizeHint = nullptr;
  HWND BitRateLabel = nullptr;
  HWND BitRateEdit = nullptr;
  HWND BitRateHint = nullptr;
  HWND VbvLabel = nullptr;
  HWND VbvEdit = nullptr;
  HWND VbvHint = nullptr;
  HWND ColourLabel = nullptr;
  HWND ColourCombo = nullptr;

  HWND RunButton = nullptr;
  HWND StopButton = nullptr;
  HWND UndoLastButton = nullptr;
  HWND UndoAllButton = nullptr;
  TGauge Gauge;
  HWND StatusLabel = nullptr;
  HWND RunReasonLabel = nullptr;

  // Shows the window, the first time beside the main window, or brings it to the front; the
  // focus goes to the file list when it has rows, else to the first enabled control.
  void ShowOrRaise() override;
  // Turns to `page`, as a click on its tab does.
  void ShowPage(EditPage page);
  EditPage Page() const;
  // The whole text a label's tooltip shows (a reason cut with "..." on the label itself).
  std::string TooltipText(HWND label) const;

  // Owned by this window, which they keep disabled while they are up.
  void ShowErrorReport(const std::string& message) override;
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;

 protected:
  app::EditChoices Choices() const override;
  std::vector<int> SelectedIds() const override;
  void SelectIds(const std::vector<int>& ids) override;
  void ShowRows(const std::vector<app::FileRow>& rows) override;
  void ShowSummary(const std::string& file, const std::vector<std::string>& lines) override;
  void ShowTimeline(const app::StreamTimeline* timeline) override;
  void ShowStates(const app::EditControlStates& states) override;
  void ShowStatus(const std::string& text) override;
  void DropQueuedInput() override;
  void QueueRefresh() override;
  void HideNow() override;

 private:
  // Where a control lies: on the window, or on one page (relative to the page's client area).
  struct Placement {
    HWND control;
    app::DesignRect rect;
    int page = -1;  // -1: on the window itself
  };

  void CreateControls();
  void CreatePulldownPage();
  void CreateTimeCodesPage();
  void CreateFieldsPage();
  // A control on the page being made, in tab order.
  HWND OnPage(HWND control, const app::DesignRect& rect);
  void CreateTooltips();
  void PlaceControls(int dpi) override;
  void ShowPageControls();
  // The reason on a label, one line, and whole in its tooltip.
  void SetReason(HWND label, const std::string& reason);
  void SortRows();
  static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM window);
  void OnListNotify(const NMHDR& header);
  // Gives the focus to a control of this window when the one that had it was disabled or
  // hidden, or when none had it.
  void KeepFocus();
  HWND FocusTarget() const;
  void OnActivate(bool active);
  void PaintPageFrame(HDC dc) const;

  void OnCommand(int id, int code, HWND control) override;
  // Hides it, unless its operation runs; the menu shows it again where it was.
  void OnClose() override;
  // The reasons greyed, as the choices they explain; the summary on the window colour.
  LRESULT OnStaticColour(HDC dc, HWND control) override;
  // Drops, notifications of the list and the pages, activation, the page frame, and the
  // messages queued for later.
  LRESULT WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND owner_;
  HWND tooltip_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  std::vector<Placement> placements_;
  std::vector<HWND> page_controls_[kEditPages];
  int creating_page_ = -1;
  bool remove_chosen_ = false;        // the pulldown page's operation
  bool bottom_first_chosen_ = false;  // the field order
  int sort_column_ = -1;              // none: the order the files were added in
  bool sort_descending_ = false;
  int quiet_list_ = 0;  // the list changed by the program: its notifications are not the user's
  bool selection_queued_ = false;
  HWND focus_when_activated_ = nullptr;
  HWND focus_after_stop_ = nullptr;  // the control the focus left when a batch disabled it
};

}  // namespace tolva::win32
