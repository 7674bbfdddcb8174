#include "app/win32/edit_window.h"

#include <commctrl.h>

#include <algorithm>

#include "analysis/frame_rate_table.h"
#include "app/edit_window_layout.h"
#include "app/win32/event_loop.h"
#include "app/win32/file_drop.h"
#include "app/win32/resources/resource_ids.h"
#include "app/win32/scaling.h"
#include "app/win32/text.h"
#include "app/win32/window_font.h"
#include "app/window_texts.h"
#include "operation/error_report.h"
#include "platform/wide_path.h"

namespace tolva::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TolvaPulldownWindow";
// Posted to the window to read the file again once the running handler has returned.
constexpr UINT kRefreshMessage = WM_APP + 1;
// A drop-down list's height includes its open list: room for the eight choices.
constexpr int kDropDownListHeight = 180;
constexpr int kDeclaredRateData = 0;  // "as declared" in the source rate list

std::wstring Wide(const std::string& text) { return platform::Utf8ToWide(text); }

HWND CreateChild(HWND parent, const wchar_t* window_class, const std::string& text, DWORD style,
                 int id = 0, DWORD extended = 0) {
  return ::CreateWindowExW(
      extended, window_class, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

HWND Label(HWND parent, const char* japanese, DWORD style = 0) {
  return CreateChild(parent, L"STATIC", japanese != nullptr ? Tr(japanese) : "",
                     SS_NOPREFIX | style | WS_GROUP);
}

void AddItem(HWND combo, const std::string& text, int data) {
  const auto index =
      ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

int SelectedData(HWND combo) {
  const auto index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return kDeclaredRateData;
  return static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

app::DesignRect DropDown(app::DesignRect rect) {
  rect.height += kDropDownListHeight;
  return rect;
}

bool IsChecked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// One line: CR LF (a message's line break) as a space.
std::string OneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const bool break_here = text.compare(i, 2, "\r\n") == 0;
    line += break_here ? ' ' : text[i];
    if (break_here) ++i;
  }
  return line;
}

}  // namespace

EditWindow::EditWindow(app::MainForm& main, HWND owner) : EditForm(main), owner_(owner) {
  // Owned by the main window: above it, minimised with it, no taskbar button of its own.
  Create({.class_name = kClassName,
          .icon = TOLVA_ICON_MAIN,
          .title = Wide(Tr(app::kPulldownTimeCodesCaption)),
          .client_width = app::kEditClientWidth,
          .client_height = app::kEditClientHeight,
          .owner = owner,
          .navigation = Navigation::kDialogKeys});
  CreateControls();
  LayOut(DpiOf(Handle()));
  ::DragAcceptFiles(Handle(), TRUE);
}

EditWindow::~EditWindow() {
  DestroyNow();
  if (font_ != nullptr) ::DeleteObject(font_);
}

void EditWindow::CreateControls() {
  // Created in tab order, which is the order the dialog manager walks with Tab. The radio
  // buttons of a group follow each other, so that the arrow keys move within it.
  FileLabel = Label(Handle(), nullptr, SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS);
  SummaryMemo =
      CreateChild(Handle(), L"EDIT", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_GROUP, 0,
                  WS_EX_CLIENTEDGE);
  OperationGroup =
      CreateChild(Handle(), WC_BUTTONW, Tr(app::kOperationGroupCaption), BS_GROUPBOX | WS_GROUP);
  ApplyRadio = CreateChild(Handle(), WC_BUTTONW, Tr(app::kApplyCaption),
                           BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kApplyId);
  RemoveRadio =
      CreateChild(Handle(), WC_BUTTONW, Tr(app::kRemoveCaption), BS_AUTORADIOBUTTON, kRemoveId);
  TimeCodesRadio = CreateChild(Handle(), WC_BUTTONW, Tr(app::kTimeCodesCaption), BS_AUTORADIOBUTTON,
                               kTimeCodesId);
  ToRateLabel = Label(Handle(), app::kToRateCaption);
  ToRateCombo = CreateChild(Handle(), WC_COMBOBOXW, "",
                            CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, kToRateId);
  ApplyReason = Label(Handle(), nullptr, SS_ENDELLIPSIS);
  RemoveReason = Label(Handle(), nullptr, SS_ENDELLIPSIS);
  TimeCodesReason = Label(Handle(), nullptr, SS_ENDELLIPSIS);

  OptionsGroup =
      CreateChild(Handle(), WC_BUTTONW, Tr(app::kOptionsGroupCaption), BS_GROUPBOX | WS_GROUP);
  const HWND from_label = Label(Handle(), app::kFromRateCaption);
  FromRateCombo = CreateChild(Handle(), WC_COMBOBOXW, "",
                              CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, kFromRateId);
  const HWND field_label = Label(Handle(), app::kFieldOrderCaption);
  TopFirstRadio = CreateChild(Handle(), WC_BUTTONW, Tr(app::kTopFirstCaption),
                              BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kTopFirstId);
  BottomFirstRadio = CreateChild(Handle(), WC_BUTTONW, Tr(app::kBottomFirstCaption),
                                 BS_AUTORADIOBUTTON, kBottomFirstId);
  const HWND drop_label = Label(Handle(), app::kDropFrameCaption);
  DropFrameCombo = CreateChild(Handle(), WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP,
                               kDropFrameId);
  const HWND start_label = Label(Handle(), app::kStartCaption);
  StartEdit = CreateChild(Handle(), L"EDIT", "", ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP, kStartId,
                          WS_EX_CLIENTEDGE);
  ::SendMessageW(StartEdit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"HH:MM:SS:FF"));
  const HWND start_hint = Label(Handle(), app::kStartHint);

  RunButton = CreateChild(Handle(), WC_BUTTONW, Tr(app::kRunCaption),
                          BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kRunId);
  UndoLastButton = CreateChild(Handle(), WC_BUTTONW, Tr(app::kUndoLastCaption),
                               BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, kUndoLastId);
  UndoAllButton = CreateChild(Handle(), WC_BUTTONW, Tr(app::kUndoAllCaption),
                              BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, kUndoAllId);
  Gauge.Create(Handle());
  StatusLabel = Label(Handle(), nullptr, SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS);
  RunReasonLabel = Label(Handle(), nullptr);

  ::SendMessageW(ApplyRadio, BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageW(TopFirstRadio, BM_SETCHECK, BST_CHECKED, 0);
  AddItem(FromRateCombo, Tr(app::kAsDeclaredCaption), kDeclaredRateData);
  for (const FrameRate& rate : kFrameRates) {
    AddItem(ToRateCombo, rate.name, rate.code);
    AddItem(FromRateCombo, rate.name, rate.code);
  }
  ::SendMessageW(ToRateCombo, CB_SETCURSEL, 3, 0);  // 29.97, the usual target
  ::SendMessageW(FromRateCombo, CB_SETCURSEL, 0, 0);
  for (const char* choice : app::kDropFrameChoices) AddItem(DropFrameCombo, Tr(choice), 0);
  ::SendMessageW(DropFrameCombo, CB_SETCURSEL, 0, 0);

  using namespace app;  // the design's rectangles
  placements_ = {
      {FileLabel, kFileRect},
      {SummaryMemo, kSummaryRect},
      {OperationGroup, kOperationGroupRect},
      {ApplyRadio, kApplyRect},
      {RemoveRadio, kRemoveRect},
      {TimeCodesRadio, kTimeCodesRect},
      {ToRateLabel, kToRateLabelRect},
      {ToRateCombo, DropDown(kToRateRect)},
      {ApplyReason, kApplyReasonRect},
      {RemoveReason, kRemoveReasonRect},
      {TimeCodesReason, kTimeCodesReasonRect},
      {OptionsGroup, kOptionsGroupRect},
      {from_label, kFromRateLabelRect},
      {FromRateCombo, DropDown(kFromRateRect)},
      {field_label, kFieldOrderLabelRect},
      {TopFirstRadio, kTopFirstRect},
      {BottomFirstRadio, kBottomFirstRect},
      {drop_label, kDropFrameLabelRect},
      {DropFrameCombo, DropDown(kDropFrameRect)},
      {start_label, kStartLabelRect},
      {StartEdit, kStartRect},
      {start_hint, kStartHintRect},
      {RunButton, kRunRect},
      {UndoLastButton, kUndoLastRect},
      {UndoAllButton, kUndoAllRect},
      {Gauge.Handle(), kEditGaugeRect},
      {StatusLabel, kStatusRect},
      {RunReasonLabel, kRunReasonRect},
  };
  ShowOnCaptionTextBackground(FileLabel);
}

void EditWindow::PlaceControls(int dpi) {
  const HFONT old_font = font_;
  font_ = CreateWindowFont(kWindowFontHeight, dpi);
  for (const auto& [control, rect] : placements_) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    PlaceControl(control, rect, dpi);
  }
  if (old_font != nullptr) ::DeleteObject(old_font);
}

void EditWindow::ShowOrRaise() {
  if (::IsWindowVisible(Handle())) {
    if (::IsIconic(Handle())) ::ShowWindow(Handle(), SW_RESTORE);
    ::SetForegroundWindow(Handle());
    return;
  }
  CentreOnceOver(owner_);
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  ::SetFocus(ApplyRadio);
  ::UpdateWindow(Handle());
  Dispatch([this] { FormShow(); });
}

void EditWindow::WMDropFiles(HDROP drop) {
  // As a drop on the main window.
  if (const auto path = TakeFirstDroppedPath(drop)) SetCurrentFile(*path);
}

void EditWindow::ShowErrorReport(const std::string& message) {
  ::MessageBoxW(Handle(), Wide(ErrorReportText(message)).c_str(),
                Wide(app::kApplicationTitle).c_str(), MB_OK | MB_ICONSTOP | MB_APPLMODAL);
}

void EditWindow::ShowMessage(const std::string& text) {
  ::MessageBoxW(Handle(), Wide(text).c_str(), Wide(app::kApplicationTitle).c_str(),
                MB_OK | MB_APPLMODAL);
}

void EditWindow::SetProgress(int percent) { Gauge.SetProgress(percent); }

// One event pump for the program, which routes navigation keys to the window they belong to.
void EditWindow::ProcessMessages() { ProcessPendingMessages(); }

app::PulldownChoices EditWindow::Choices() const {
  app::PulldownChoices choices;
  choices.operation = IsChecked(RemoveRadio)      ? app::PulldownOperation::kRemove
                      : IsChecked(TimeCodesRadio) ? app::PulldownOperation::kTimeCodes
                                                  : app::PulldownOperation::kApply;
  choices.to_code = SelectedData(ToRateCombo);
  if (const int from = SelectedData(FromRateCombo); from != kDeclaredRateData) {
    choices.from_code = from;
  }
  choices.top_field_first = !IsChecked(BottomFirstRadio);
  const auto drop_frame = ::SendMessageW(DropFrameCombo, CB_GETCURSEL, 0, 0);
  choices.drop_frame = static_cast<DropFrame>(std::max<LRESULT>(0, drop_frame));
  choices.start = WindowText(StartEdit);
  return choices;
}

void EditWindow::ShowFile(const std::string& path) { SetWindowText(FileLabel, path); }

void EditWindow::ShowSummary(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += OneLine(line);
  }
  SetWindowText(SummaryMemo, text);
}

void EditWindow::ShowStates(const app::PulldownControlStates& states) {
  const struct {
    HWND radio;
    HWND reason;
    const app::OperationChoice& choice;
  } operations[] = {{ApplyRadio, ApplyReason, states.apply},
                    {RemoveRadio, RemoveReason, states.remove},
                    {TimeCodesRadio, TimeCodesReason, states.time_codes}};
  for (const auto& operation : operations) {
    ::EnableWindow(operation.radio, operation.choice.available);
    SetWindowText(operation.reason, OneLine(operation.choice.reason));
  }
  for (HWND option : {ToRateLabel, ToRateCombo, FromRateCombo, TopFirstRadio, BottomFirstRadio}) {
    ::EnableWindow(option, states.pulldown_options);
  }
  ::EnableWindow(RunButton, states.run.available);
  SetWindowText(RunReasonLabel, OneLine(states.run.reason));
  ::EnableWindow(UndoLastButton, states.undo);
  ::EnableWindow(UndoAllButton, states.undo);
}

void EditWindow::ShowStatus(const std::string& text) { SetWindowText(StatusLabel, OneLine(text)); }

void EditWindow::DropQueuedInput() {
  RemoveQueuedInput({RunButton, UndoLastButton, UndoAllButton});
}

void EditWindow::QueueRefresh() { ::PostMessageW(Handle(), kRefreshMessage, 0, 0); }

void EditWindow::HideNow() { ::ShowWindow(Handle(), SW_HIDE); }

void EditWindow::OnClose() {
  if (FormCloseQuery()) HideNow();
}

LRESULT EditWindow::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DROPFILES:
      Dispatch([&] { WMDropFiles(reinterpret_cast<HDROP>(wparam)); });
      return 0;
    case kRefreshMessage:
      Dispatch([this] { RefreshIfStale(); });
      return 0;
    default:
      break;
  }
  return Window::WndProc(window, message, wparam, lparam);
}

LRESULT EditWindow::OnStaticColour(HDC dc, HWND control) {
  if (control == ApplyReason || control == RemoveReason || control == TimeCodesReason) {
    return StaticColours(dc, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNFACE),
                         ::GetSysColorBrush(COLOR_BTNFACE));
  }
  if (control == SummaryMemo) {
    return StaticColours(dc, ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_WINDOW),
                         ::GetSysColorBrush(COLOR_WINDOW));
  }
  return Window::OnStaticColour(dc, control);
}

void EditWindow::OnCommand(int id, int code, HWND) {
  switch (id) {
    case kRunId:
      if (code == BN_CLICKED) Dispatch([this] { RunClick(); });
      break;
    case kUndoLastId:
      if (code == BN_CLICKED) Dispatch([this] { UndoLastClick(); });
      break;
    case kUndoAllId:
      if (code == BN_CLICKED) Dispatch([this] { UndoAllClick(); });
      break;
    case IDCANCEL:
      OnClose();
      break;
    case kApplyId:
    case kRemoveId:
    case kTimeCodesId:
      // The automatic radio buttons leave a disabled sibling checked (the dialog manager skips
      // disabled controls), and an operation the file can no longer take is disabled while it
      // may still be the checked one: the one clicked is made the only one checked.
      if (code == BN_CLICKED) {
        for (HWND radio : {ApplyRadio, RemoveRadio, TimeCodesRadio}) {
          const bool clicked = ::GetDlgCtrlID(radio) == id;
          ::SendMessageW(radio, BM_SETCHECK, clicked ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        Dispatch([this] { ChoicesChanged(); });
      }
      break;
    case kTopFirstId:
    case kBottomFirstId:
      if (code == BN_CLICKED) Dispatch([this] { ChoicesChanged(); });
      break;
    case kToRateId:
    case kFromRateId:
    case kDropFrameId:
      if (code == CBN_SELCHANGE) Dispatch([this] { ChoicesChanged(); });
      break;
    case kStartId:
      if (code == EN_CHANGE) Dispatch([this] { ChoicesChanged(); });
      break;
    default:
      break;
  }
}

}  // namespace tolva::win32
