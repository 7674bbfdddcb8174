#include "app/win32/Unit1.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>

#include "analysis/frame_rate_table.h"
#include "app/win32/Unit2.h"
#include "app/win32/event_loop.h"
#include "app/win32/file_drop.h"
#include "app/win32/resources/resource_ids.h"
#include "app/win32/scaling.h"
#include "app/win32/text.h"
#include "app/win32/window_font.h"
#include "app/window_texts.h"
#include "operation/error_report.h"
#include "platform/wide_path.h"

tolva::win32::TForm1* Form1 = nullptr;

namespace tolva::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TolvaMainWindow";

// The longest path GetOpenFileNameW may hand back, with its terminating NUL.
constexpr DWORD kPathBuffer = 32768;

// What a radio button needs besides its caption: the circle and the gap after it.
constexpr int kRateMarkWidth = 18;

std::wstring Wide(const char* text) { return platform::Utf8ToWide(text); }

HWND CreateChild(HWND parent, const wchar_t* window_class, const std::wstring& text, DWORD style,
                 int id) {
  return ::CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TForm1::TForm1() {
  // Assigned before the window exists, so that the window's own creation can reach it.
  Form1 = this;
  MainMenu1 = ::CreateMenu();
  ::AppendMenuW(MainMenu1, MF_STRING, kAbout1Id, Wide(Tr(app::kAboutMenuCaption)).c_str());
  ::AppendMenuW(MainMenu1, MF_STRING, kPulldownTimeCodesId,
                Wide(Tr(app::kPulldownTimeCodesCaption)).c_str());
  Create({.class_name = kClassName,
          .icon = TOLVA_ICON_MAIN,
          .title = Wide(app::kApplicationTitle),
          .client_width = app::kMainClientWidth,
          .client_height = app::kMainClientHeight,
          .menu = MainMenu1,
          .navigation = Navigation::kDialogKeys});
  CreateControls();
  LayOut(DpiOf(Handle()));
  FormCreate();
}

TForm1::~TForm1() {
  DestroyNow();
  if (font_ != nullptr) ::DeleteObject(font_);
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
  // Created in tab order, which is also the order the dialog manager walks with Tab.
  Label1 = CreateChild(Handle(), L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0);
  Button1 = CreateChild(Handle(), WC_BUTTONW, Wide(Tr(app::kBrowseCaption)),
                        BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton1Id);
  Button2 = CreateChild(Handle(), WC_BUTTONW, Wide(Tr(app::kRunCaption)),
                        BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton2Id);
  GroupBox1 = CreateChild(Handle(), WC_BUTTONW, Wide(Tr(app::kFrameRateGroupCaption)),
                          BS_GROUPBOX | WS_GROUP, 0);
  HWND* const rates[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4,
                         &RadioButton5, &RadioButton6, &RadioButton7};
  for (const FrameRate& rate : kFrameRates) {
    // One group: the selected button is its only tab stop, the arrow keys move within it.
    const DWORD first = rate.code == 1 ? WS_GROUP | WS_TABSTOP : 0;
    *rates[rate.code - 1] =
        CreateChild(Handle(), WC_BUTTONW, Wide(rate.caption), BS_AUTORADIOBUTTON | first,
                    kRadioButton1Id + rate.code - 1);
  }
  CheckBox1 = CreateChild(Handle(), WC_BUTTONW, Wide(Tr(app::kCheckOnlyCaption)),
                          BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, kCheckBox1Id);
  Button3 = CreateChild(Handle(), WC_BUTTONW, Wide(Tr(app::kRestoreCaption)),
                        BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton3Id);
  Gauge1.Create(Handle());
  // Placed by the program, at its designed place, rather than docked by the control itself.
  StatusBar1 = CreateChild(Handle(), STATUSCLASSNAMEW, L"",
                           CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | WS_GROUP, 0);
  ::SendMessageW(RadioButton1, BM_SETCHECK, BST_CHECKED, 0);
  ShowOnCaptionTextBackground(Label1);
}

void TForm1::PlaceControls(int dpi) {
  dpi_ = dpi;
  const HFONT old_font = font_;
  font_ = CreateWindowFont(kWindowFontHeight, dpi);
  for (HWND control : {Label1, Button1, Button2, GroupBox1, RadioButton1, RadioButton2,
                       RadioButton3, RadioButton4, RadioButton5, RadioButton6, RadioButton7,
                       CheckBox1, Button3, Gauge1.Handle(), StatusBar1}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  if (old_font != nullptr) ::DeleteObject(old_font);

  PlaceControl(Label1, app::kLabel1Rect, dpi);
  PlaceControl(Button1, app::kButton1Rect, dpi);
  PlaceControl(Button2, app::kButton2Rect, dpi);
  PlaceControl(GroupBox1, app::kGroupBox1Rect, dpi);
  for (int code = kFirstRateCode; code <= kLastRateCode; ++code) {
    const HWND button = RateButton(code);
    // A font wider than the designed one must not cut a caption: the button may grow within
    // the group box.
    const std::wstring caption = Wide(FrameRateOf(code).caption);
    const int needed = TextExtent(button, font_, caption.c_str()).cx + Scale(kRateMarkWidth, dpi);
    const int room = Scale(app::kGroupBox1Rect.width - app::kRateLeft - 2, dpi);
    const int designed = Scale(app::kRateWidths[code - 1], dpi);
    const int width = app::RateButtonWidth(needed, designed, room);
    ::MoveWindow(button, Scale(app::kGroupBox1Rect.left + app::kRateLeft, dpi),
                 Scale(app::kGroupBox1Rect.top + app::kRateTop + app::kRateStep * (code - 1), dpi),
                 width, Scale(app::kRateHeight, dpi), TRUE);
  }
  PlaceControl(CheckBox1, app::kCheckBox1Rect, dpi);
  PlaceControl(Button3, app::kButton3Rect, dpi);
  PlaceControl(Gauge1.Handle(), app::kGauge1Rect, dpi);
  PlaceControl(StatusBar1, app::kStatusBar1Rect, dpi);
  const int parts[] = {Scale(app::kStatusPanelWidth, dpi), Scale(2 * app::kStatusPanelWidth, dpi)};
  ::SendMessageW(StatusBar1, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
}

void TForm1::FormCreate() { ::DragAcceptFiles(Form1->Handle(), TRUE); }

void TForm1::ShowCentred() {
  RECT outer{};
  ::GetWindowRect(Handle(), &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const POINT at = CentredIn(monitor.rcWork, {outer.right - outer.left, outer.bottom - outer.top});
  ::SetWindowPos(Handle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Enter and Space act on Browse from the start, as in a dialog, not only after a Tab.
  focus_when_activated_ = Button1;
  ::ShowWindow(Handle(), SW_SHOW);
  if (::GetActiveWindow() == Handle()) ::SetFocus(Button1);
  ::UpdateWindow(Handle());
}

void TForm1::Button1Click() {
  std::wstring file(kPathBuffer, L'\0');
  std::copy_n(last_chosen_file_.begin(),
              std::min<size_t>(last_chosen_file_.size(), kPathBuffer - 1), file.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = Handle();
  dialog.lpstrFile = file.data();  // no filter: every file is listed
  dialog.nMaxFile = kPathBuffer;
  // No read-only box, resizable, one existing file; the program's current folder stays.
  dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST |
                 OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&dialog)) return;
  last_chosen_file_ = file.c_str();
  SetCurrentFile(platform::WideToUtf8(last_chosen_file_));
}

void TForm1::About1Click() {
  // Nothing happens while the About window is visible, also when it is minimised.
  if (Form2 == nullptr || ::IsWindowVisible(Form2->Handle())) return;
  Form2->ShowFirstTimeCentredOver(Handle());
}

void TForm1::WMDropFiles(HDROP drop) {
  if (const auto path = TakeFirstDroppedPath(drop)) SetCurrentFile(*path);
}

void TForm1::ShowCurrentFile(const std::string& path) { SetWindowText(Label1, path); }

void TForm1::EnableOperationButtons(bool enabled) {
  ::EnableWindow(Button2, enabled);
  ::EnableWindow(Button3, enabled);
}

void TForm1::DropQueuedInput() { RemoveQueuedInput({Button2, Button3}); }

void TForm1::FocusOperationButton(app::OperationButton button) {
  const HWND control = button == app::OperationButton::kRun ? Button2 : Button3;
  // Focusing a control of an inactive window would activate it over the window the user went
  // to (the About window, another program).
  if (::GetActiveWindow() == Handle()) {
    ::SetFocus(control);
  } else {
    focus_when_activated_ = control;
  }
}

void TForm1::CloseNow() { ::DestroyWindow(Handle()); }

void TForm1::OnActivate(bool active) {
  if (!active) {
    const HWND focused = ::GetFocus();
    if (focused != nullptr && ::IsChild(Handle(), focused)) focus_when_activated_ = focused;
    return;
  }
  if (focus_when_activated_ != nullptr && ::IsWindowEnabled(focus_when_activated_)) {
    ::SetFocus(focus_when_activated_);
  }
}

void TForm1::ShowErrorReport(const std::string& message) {
  ::MessageBoxW(Handle(), platform::Utf8ToWide(ErrorReportText(message)).c_str(),
                Wide(app::kApplicationTitle).c_str(), MB_OK | MB_ICONSTOP | MB_APPLMODAL);
}

LRESULT TForm1::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DROPFILES:
      Dispatch([&] { WMDropFiles(reinterpret_cast<HDROP>(wparam)); });
      return 0;
    case WM_ACTIVATE:
      if (HIWORD(wparam) != 0) break;  // minimised: no control takes the focus
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return Window::WndProc(window, message, wparam, lparam);
}

void TForm1::OnClose() {
  if (FormCloseQuery()) ::DestroyWindow(Handle());
}

void TForm1::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return;  // menu items come with 0, which is BN_CLICKED too
  switch (id) {
    case kButton1Id:
      Dispatch([this] { Button1Click(); });
      break;
    case kButton2Id:
      Dispatch([this] { Button2Click(); });
      break;
    case kButton3Id:
      Dispatch([this] { Button3Click(); });
      break;
    case kAbout1Id:
      Dispatch([this] { About1Click(); });
      break;
    case kPulldownTimeCodesId:
      Dispatch([this] { PulldownTimeCodesClick(); });
      break;
    default:
      break;
  }
}

std::string TForm1::PanelText(int panel) const {
  const auto length = LOWORD(::SendMessageW(StatusBar1, SB_GETTEXTLENGTHW, panel, 0));
  std::wstring text(length + 1u, L'\0');
  ::SendMessageW(StatusBar1, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return platform::WideToUtf8(text);
}

void TForm1::ShowPanelText(int panel, const std::string& text) {
  ::SendMessageW(StatusBar1, SB_SETTEXTW, panel,
                 reinterpret_cast<LPARAM>(platform::Utf8ToWide(text).c_str()));
}

void TForm1::SetProgress(int percent) { Gauge1.SetProgress(percent); }

void TForm1::ShowMessage(const std::string& text) {
  // Owned by the main window: it stays above it and keeps it disabled until it is closed, so a
  // click on the main window cannot bury it. MessageBoxW breaks the line at CR LF itself.
  ::MessageBoxW(Handle(), platform::Utf8ToWide(text).c_str(), Wide(app::kApplicationTitle).c_str(),
                MB_OK | MB_APPLMODAL);
}

void TForm1::ProcessMessages() { ProcessPendingMessages(); }

HWND TForm1::RateButton(int code) const {
  const HWND buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4,
                          RadioButton5, RadioButton6, RadioButton7};
  return IsChoosableRate(code) ? buttons[code - 1] : nullptr;
}

bool TForm1::IsRateButtonChecked(int code) const {
  return ::SendMessageW(RateButton(code), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool TForm1::IsCheckOnly() const {
  return ::SendMessageW(CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string TForm1::CurrentPath() const { return WindowText(Label1); }

}  // namespace tolva::win32
