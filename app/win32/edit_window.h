// The edit window on the Win32 API, where the main window's current file is edited by journaled
// operations (pulldown and time codes): the file, what it holds, the operation and its options,
// Run and the two Undo buttons, a gauge and a status line. Modeless, one instance, fixed size,
// owned by the main window; closing it (Esc too) hides it. It never touches a file itself.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

#include "app/edit_form.h"
#include "app/win32/gauge.h"
#include "app/win32/window.h"
#include "app/window_layout.h"

namespace tolva::win32 {

// Control identifiers of the window. Run is IDOK, so that Enter runs wherever the focus is
// (but on another button), as in a dialog; Esc sends IDCANCEL, which closes.
enum EditControlId : int {
  kRunId = IDOK,
  kApplyId = 401,
  kRemoveId,
  kTimeCodesId,
  kToRateId,
  kFromRateId,
  kTopFirstId,
  kBottomFirstId,
  kDropFrameId,
  kStartId,
  kUndoLastId,
  kUndoAllId,
};

class EditWindow : public app::EditForm, public Window {
 public:
  // Creates the window hidden, attached to the main window's logic `main` and owned by the
  // main window `owner`.
  EditWindow(app::MainForm& main, HWND owner);
  ~EditWindow() override;

  HWND FileLabel = nullptr;
  HWND SummaryMemo = nullptr;
  HWND OperationGroup = nullptr;
  HWND ApplyRadio = nullptr;
  HWND RemoveRadio = nullptr;
  HWND TimeCodesRadio = nullptr;
  HWND ToRateLabel = nullptr;
  HWND ToRateCombo = nullptr;
  HWND ApplyReason = nullptr;
  HWND RemoveReason = nullptr;
  HWND TimeCodesReason = nullptr;
  HWND OptionsGroup = nullptr;
  HWND FromRateCombo = nullptr;
  HWND TopFirstRadio = nullptr;
  HWND BottomFirstRadio = nullptr;
  HWND DropFrameCombo = nullptr;
  HWND StartEdit = nullptr;
  HWND RunButton = nullptr;
  HWND UndoLastButton = nullptr;
  HWND UndoAllButton = nullptr;
  TGauge Gauge;
  HWND StatusLabel = nullptr;
  HWND RunReasonLabel = nullptr;

  // Shows the window, the first time centred over the main window, or brings it to the front.
  void ShowOrRaise() override;
  void WMDropFiles(HDROP drop);

  // Owned by this window, which they keep disabled while they are up.
  void ShowErrorReport(const std::string& message) override;
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;

 protected:
  app::PulldownChoices Choices() const override;
  void ShowFile(const std::string& path) override;
  void ShowSummary(const std::vector<std::string>& lines) override;
  void ShowStates(const app::PulldownControlStates& states) override;
  void ShowStatus(const std::string& text) override;
  void DropQueuedInput() override;
  void QueueRefresh() override;
  void HideNow() override;

 private:
  void CreateControls();
  void PlaceControls(int dpi) override;
  void OnCommand(int id, int code, HWND control) override;
  // Hides it, unless its operation runs; the menu shows it again where it was.
  void OnClose() override;
  // The reasons greyed, as the choices they explain; the summary on the window colour.
  LRESULT OnStaticColour(HDC dc, HWND control) override;
  // Drops, and the read of the file queued by QueueRefresh.
  LRESULT WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND owner_;
  HFONT font_ = nullptr;
  std::vector<std::pair<HWND, app::DesignRect>> placements_;  // every control, in design pixels
};

}  // namespace tolva::win32
