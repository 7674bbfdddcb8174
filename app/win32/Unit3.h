// The pulldown and time-code window on the Win32 API: the main window's current file, what it
// holds, the operation and its options, Run and the two Undo buttons, a gauge and a status line.
// Modeless, one instance, fixed size, owned by the main window; closing it (Esc too) hides it.
// It never touches a file itself.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

#include "app/pulldown_form.h"
#include "app/win32/gauge.h"
#include "app/window_layout.h"

namespace tolva::win32 {

class TForm1;

// Control identifiers of the window. Run is IDOK, so that Enter runs wherever the focus is
// (but on another button), as in a dialog; Esc sends IDCANCEL, which closes.
enum PulldownControlId : int {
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

class TForm3 : public app::PulldownForm {
 public:
  // Creates the window hidden, owned by `main`.
  explicit TForm3(TForm1& main);
  ~TForm3() override;
  TForm3(const TForm3&) = delete;
  TForm3& operator=(const TForm3&) = delete;

  HWND Handle() const { return hwnd_; }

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
  void ShowOrRaise();
  void WMDropFiles(HDROP drop);
  // Keyboard navigation between the controls (Tab, arrows, Enter, Esc); true when `message`
  // was one.
  bool TranslateNavigation(MSG& message);

  // Owned by this window, which they keep disabled while they are up.
  void ShowErrorReport(const std::string& message) override;
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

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
  // Places every control and sets the fonts for `dpi`; sizes the window to its client area.
  void Layout(int dpi);
  void OnCommand(int id, int code);
  void Close();

  TForm1& main_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH label_brush_ = nullptr;
  COLORREF label_colour_ = 0;
  bool placed_ = false;
  std::vector<std::pair<HWND, app::DesignRect>> placements_;  // every control, in design pixels
};

}  // namespace tolva::win32

// The pulldown and time-code window, created hidden at start-up.
extern tolva::win32::TForm3* Form3;
