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

namespace tolva::win32 {

// Control and menu identifiers, above the dialog manager's own (IDOK, IDCANCEL...).
enum ControlId : int {
  kButton1Id = 101,
  kButton2Id,
  kButton3Id,
  kCheckBox1Id,
  kRadioButton1Id,  // RadioButton k has kRadioButton1Id + k - 1
  kAbout1Id = 201,
  kPulldown1Id,
};

class TForm1 : public app::MainForm {
 public:
  // Creates the window, hidden, with every control; FormCreate has run when this returns.
  TForm1();
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return hwnd_; }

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

  // Handlers. Each may raise; Dispatch shows what escapes in the error report. Run and
  // Restore (Button2Click, Button3Click) are the shared logic's.
  void FormCreate();
  void Button1Click();
  void About1Click();
  void Pulldown1Click();
  void WMDropFiles(HDROP drop);
  // Sets the current file, as Browse and a drop on either window do.
  void SetCurrentFile(const std::string& path);

  // Owned by the main window, which it keeps disabled while it is up.
  void ShowErrorReport(const std::string& message) override;

  // Shows the window, the first time centred on the desktop, with the focus on the first
  // control in tab order (Browse).
  void ShowCentred();
  // Keyboard navigation between the controls of the window the message is for (Tab, arrow
  // keys; in the pulldown window Enter and Esc too); true when `message` was one.
  bool TranslateNavigation(MSG& message);
  std::string PanelText(int panel) const;
  int Dpi() const { return dpi_; }

  // MainWindowOperations the toolkit answers; the rest are the shared logic's.
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;
  bool IsCheckOnly() const override;
  std::string CurrentPath() const override;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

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
  // The status bar's parts, and the radio buttons' check state.
  void ShowPanelText(int panel, const std::string& text) override;
  bool IsRateButtonChecked(int code) const override;

 private:
  void CreateControls();
  // Places every control and sets the fonts for `dpi`; sizes the window to its client area.
  void Layout(int dpi);
  HWND RateButton(int code) const;
  void OnCommand(int id, int code);
  LRESULT OnControlColour(HDC dc, HWND control);
  // Keeps the focused control when the window is deactivated and gives it back on activation.
  void OnActivate(bool active);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH label_brush_ = nullptr;
  COLORREF label_colour_ = 0;
  int dpi_ = 96;
  HWND focus_when_activated_ = nullptr;
  std::wstring last_chosen_file_;
};

}  // namespace tolva::win32

// The program's main window.
extern tolva::win32::TForm1* Form1;
