// The main window on the Win32 API: the current file, the options, the gauge and status panels,
// and the handlers through which every user action enters the program. It implements the
// operations the engine calls, and never touches a file itself.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <functional>
#include <string>

#include "app/win32/gauge.h"
#include "rewrite/main_window_operations.h"
#include "rewrite/offset_list.h"

namespace tolva::win32 {

// Control and menu identifiers, above the dialog manager's own (IDOK, IDCANCEL...).
enum ControlId : int {
  kButton1Id = 101,
  kButton2Id,
  kButton3Id,
  kCheckBox1Id,
  kRadioButton1Id,  // RadioButton k has kRadioButton1Id + k - 1
  kAbout1Id = 201,
};

class TForm1 : public MainWindowOperations {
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
  OffsetList ListBox1;  // the offset list; never shown
  HWND Button3 = nullptr;
  HWND StatusBar1 = nullptr;
  HMENU MainMenu1 = nullptr;
  HWND RadioButton4 = nullptr;
  HWND RadioButton5 = nullptr;
  HWND RadioButton6 = nullptr;
  HWND RadioButton7 = nullptr;

  // Handlers. Each may raise; Dispatch shows what escapes in the error report.
  void FormCreate();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void About1Click();
  void WMDropFiles(HDROP drop);

  // Runs a handler; an error that escapes it is shown in the error report. The outermost one
  // also ends the program when the window was closed while an operation ran.
  void Dispatch(const std::function<void()>& handler);
  // The message box of an error: caption "Tolva", stop icon, one OK button, task-modal.
  void ShowErrorReport(const std::string& message);

  // Shows the window, the first time centred on the desktop.
  void ShowCentred();
  // Keyboard navigation between the controls (Tab, arrow keys); true when `message` was one.
  bool TranslateNavigation(MSG& message);
  bool IsOperationRunning() const { return operation_running_; }
  std::string PanelText(int panel) const;
  int Dpi() const { return dpi_; }

  // MainWindowOperations
  void SetPanelText(int panel, const std::string& text) override;
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;
  bool IsRateChecked(int code) const override;
  bool IsCheckOnly() const override;
  std::string CurrentPath() const override;
  void ClearOffsetList() override;
  void AddOffsetLine(const std::string& line) override;
  int OffsetLineCount() const override;
  std::string GetOffsetLine(int index) const override;
  void InsertOffsetLine(int index, const std::string& line) override;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void CreateControls();
  // Places every control and sets the fonts for `dpi`; sizes the window to its client area.
  void Layout(int dpi);
  HWND RateButton(int code) const;
  void OnCommand(int id, int code);
  LRESULT OnControlColour(HDC dc, HWND control);
  // Run and Restore stay disabled while either runs: the offset list belongs to one operation.
  void RunExclusively(HWND started_by, const std::function<void()>& operation);
  // Drops clicks and key presses on Run and Restore that arrived while the operation ran.
  void DropQueuedInput();

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH label_brush_ = nullptr;
  COLORREF label_colour_ = 0;
  int dpi_ = 96;
  bool operation_running_ = false;
  bool close_requested_ = false;
  int dispatch_depth_ = 0;
  std::wstring last_chosen_file_;
  std::string panels_[2];
};

}  // namespace tolva::win32

// The program's main window.
extern tolva::win32::TForm1* Form1;
