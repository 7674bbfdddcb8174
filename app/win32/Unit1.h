// The main window on the Win32 API: the current file, the options, the gauge and status panels,
// and the handlers through which every user action enters the program. It implements the
// operations the engine calls, and never touches a file itself.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <string>

#include "app/main_form.h"
#include "app/win32/gauge.h"
#include "app/win32/window.h"

namespace tolva::win32 {

// Control and menu identifiers, above the dialog manager's own (IDOK, IDCANCEL...).
enum ControlId : int {
  kButton1Id = 101,
  kButton2Id,
  kButton3Id,
  kCheckBox1Id,
  kRadioButton1Id,  // RadioButton k has kRadioButton1Id + k - 1
  kAbout1Id = 201,
  kPulldownTimeCodesId,
};

class TForm1 : public app::MainForm, public Window {
 public:
  // Creates the window, hidden, with every control; FormCreate has run when this returns.
  TForm1();
  ~TForm1() override;

  // Components, named as in the window's design.
  HWND Label1 = nullptr;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;
  TGauge Gauge1;
  HWND GroupBox1 = nullptr;
  HWND RadioButton1 = nullptr;
  HWND RadioButton2 = nullptr;
  HWND RadioButton3 = nullptr;
  HWND CheckBox1 = nullptr;
  HWND Button3 = nullptr;
  HWND StatusBar1 = nullptr;
  HMENU MainMenu1 = nullptr;
  HWND RadioButton4 = nullptr;
  HWND RadioButton5 = nullptr;
  HWND RadioButton6 = nullptr;
  HWND RadioButton7 = nullptr;

  // Handlers. Each may raise; Dispatch shows what escapes in the error report. Run, Restore
  // and the edit window's menu item (Button2Click, Button3Click, PulldownTimeCodesClick) are
  // the shared logic's, and so is SetCurrentFile.
  void FormCreate();
  void Button1Click();
  void About1Click();
  void WMDropFiles(HDROP drop);

  // Owned by the main window, which it keeps disabled while it is up.
  void ShowErrorReport(const std::string& message) override;

  // Shows the window, the first time centred on the desktop, with the focus on the first
  // control in tab order (Browse).
  void ShowCentred();
  std::string PanelText(int panel) const;
  int Dpi() const { return dpi_; }

  // MainWindowOperations the toolkit answers; the rest are the shared logic's.
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;
  bool IsCheckOnly() const override;
  std::string CurrentPath() const override;

 protected:
  // The shared logic's toolkit operations. Closing destroys the window, which ends the event
  // loop.
  void CloseNow() override;
  void EnableOperationButtons(bool enabled) override;
  // Removes the clicks and key presses on Run and Restore that arrived while the operation ran.
  void DropQueuedInput() override;
  // Only while the main window is the active one; otherwise the button gets the focus when the
  // window is activated again, as a dialog's last focused control does.
  void FocusOperationButton(app::OperationButton button) override;
  // Label1, the status bar's parts, and the radio buttons' check state.
  void ShowCurrentFile(const std::string& path) override;
  void ShowPanelText(int panel, const std::string& text) override;
  bool IsRateButtonChecked(int code) const override;

 private:
  void CreateControls();
  void PlaceControls(int dpi) override;
  HWND RateButton(int code) const;
  void OnCommand(int id, int code, HWND control) override;
  // An operation is never cut short: the window stays until it has ended.
  void OnClose() override;
  // Drops, activation, and the end of the program once the window is destroyed.
  LRESULT WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  // Keeps the focused control when the window is deactivated and gives it back on activation.
  void OnActivate(bool active);

  HFONT font_ = nullptr;
  int dpi_ = 96;
  HWND focus_when_activated_ = nullptr;
  std::wstring last_chosen_file_;
};

}  // namespace tolva::win32

// The program's main window.
extern tolva::win32::TForm1* Form1;
