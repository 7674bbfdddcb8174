/*
 * Implements the pulldown and time-code editing window on the Win32 API: a file list, a timeline,
 * a summary, three tab pages of options, and Run, Stop and Undo buttons, each click or change
 * handed to the shared EditForm logic through Dispatch. Construction creates the controls in tab
 * order and records each with its design rectangle and page in placements_. From that list
 * PlaceControls scales them for any DPI, and ShowPageControls shows only the selected page's. The
 * shared logic calls back to show rows, summaries, states and status. Selection changes and
 * refreshes are posted as private messages, so that one change makes one call after the running
 * handler returns.
 */
#include "app/win32/edit_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "analysis/frame_rate_table.h"
#include "app/edit_window_layout.h"
#include "app/win32/event_loop.h"
#include "app/win32/file_choice.h"
#include "app/win32/file_drop.h"
#include "app/win32/resources/resource_ids.h"
#include "app/win32/scaling.h"
#include "app/win32/text.h"
#include "app/win32/window_font.h"
#include "app/window_texts.h"
#include "journal/header_field_plan.h"
#include "operation/error_report.h"
#include "platform/wide_path.h"

namespace tolva::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TolvaPulldownWindow";
// Posted to the window: read the files again once the running handler has returned; the
// list's selection has changed (one message for the many notifications of one change).
constexpr UINT kRefreshMessage = WM_APP + 1;
constexpr UINT kSelectionMessage = WM_APP + 2;
// A drop-down list's height includes its open list: room for the eight choices.
constexpr int kDropDownListHeight = 180;
// Item data 0 marks "as declared". SelectedData also answers it when nothing is selected, and
// Choices then leaves from_code unset.
constexpr int kDeclaredRateData = 0;  // "as declared" in the source rate list
// The tabs take the top of the pages' rectangle; each page's client area lies below them, inside
// the frame drawn around it.
constexpr int kTabStripHeight = 24;
// PlaceControls adds the inset and the strip's height to a page control's rectangle, which is
// given relative to its page.
constexpr int kPageInset = 2;
// The list's columns, in RowColumn order, in design pixels: within the list less its scroll bar.
constexpr int kColumnWidths[app::kRowColumns] = {164, 72, 66, 70, 66, 84, 78};
// A tooltip as wide as the window, wrapped beyond it.
constexpr int kTooltipWidth = 600;

std::wstring Wide(const std::string& text) { return platform::Utf8ToWide(text); }

// Each child starts at zero size and is placed by PlaceControls. For a child window the HMENU
// argument is its control id.
HWND CreateChild(HWND parent, const wchar_t* window_class, const std::string& text, DWORD style,
                 int id = 0, DWORD extended = 0) {
  return ::CreateWindowExW(
      extended, window_class, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

// SS_NOTIFY: the label answers the pointer, so that its tooltip shows.
HWND Label(HWND parent, const char* japanese, DWORD style = 0) {
  // WS_GROUP closes the group of the control before, so the arrow keys stay within a radio pair. A
  // null caption gives an empty label whose text is set later.
  return CreateChild(parent, L"STATIC", japanese != nullptr ? Tr(japanese) : "",
                     SS_NOPREFIX | SS_NOTIFY | style | WS_GROUP);
}

// One line, cut with "..." where it is too long.
HWND ReasonLabel(HWND parent) { return Label(parent, nullptr, SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS); }

// Each button made here starts a group and is a tab stop. The second button of a radio pair is
// made with CreateChild instead, without WS_GROUP, so that the pair forms one group.
HWND Button(HWND parent, const char* japanese, DWORD style, int id) {
  return CreateChild(parent, WC_BUTTONW, Tr(japanese), style | WS_GROUP | WS_TABSTOP, id);
}

// A drop-down list: only the listed choices can be picked, and no text can be typed.
HWND Combo(HWND parent, int id) {
  return CreateChild(parent, WC_COMBOBOXW, "",
                     CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, id);
}

HWND Edit(HWND parent, int id) {
  return CreateChild(parent, L"EDIT", "", ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP, id,
                     WS_EX_CLIENTEDGE);
}

// The data is set on the item at the index CB_ADDSTRING returned. SelectedData reads it back.
void AddItem(HWND combo, const std::string& text, int data) {
  const auto index =
      ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

// CB_ERR (-1), for no selection, counts as the first choice, index 0.
int SelectedIndex(HWND combo) {
  return std::max(0, static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)));
}

int SelectedData(HWND combo) {
  const auto index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return kDeclaredRateData;
  return static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// The control's height covers its open list, so the design height grows by the list's room: a
// design height of 21 becomes 201.
app::DesignRect DropDown(app::DesignRect rect) {
  rect.height += kDropDownListHeight;
  return rect;
}

bool IsChecked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// When the state already matches, no message is sent, so the repeated calls from ShowStates leave
// unchanged buttons alone.
void SetCheck(HWND button, bool checked) {
  if (IsChecked(button) == checked) return;
  ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Enable(std::initializer_list<HWND> controls, bool enabled) {
  for (HWND control : controls) ::EnableWindow(control, enabled);
}

// One line: a line break (CR LF or LF) as a space.
std::string OneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR before an LF is dropped and the LF becomes the space, so "a\r\nb" gives "a b". A lone
    // CR is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += text[i] == '\n' ? ' ' : text[i];
  }
  return line;
}

// The lines joined by CR LF, an edit control's line break; a line's own LF becomes one too.
std::string MemoText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    for (size_t i = 0; i < line.size(); ++i) {
      // An LF without a CR before it gains one, so "a\nb" becomes "a\r\nb" while "a\r\nb" stays.
      // The lines {"x", "y"} give "x\r\ny".
      if (line[i] == '\n' && (i == 0 || line[i - 1] != '\r')) text += '\r';
      text += line[i];
    }
  }
  return text;
}

// TTF_IDISHWND makes uId the label's handle, which names the tool for adding, reading and updating
// its text. TTF_SUBCLASS lets the tooltip watch the label's mouse messages itself.
TTTOOLINFOW ToolOf(HWND window, HWND label) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  return tool;
}

int ItemCount(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// Each row's lParam holds its file's id, so a row is found by id however the list is sorted.
int IdAt(HWND list, int index) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return static_cast<int>(item.lParam);
}

// A start of -1 searches from the first row. The result is -1 when no row has the id, which
// ShowRows takes as a new row.
int IndexOf(HWND list, int id) {
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = id;
  return static_cast<int>(::SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(&find)));
}

void SetItemText(HWND list, int index, int column, const std::string& text) {
  std::wstring wide = Wide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

// An index of -1 sets the state on every row; Ctrl+A uses this.
void SetItemState(HWND list, int index, UINT state, UINT mask) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

// A multi-line edit wants every key, Tab and Esc too: the summary leaves those to the window, so
// that Tab moves on and Esc closes as from any other control.
LRESULT CALLBACK LeaveTabAndEsc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                DWORD_PTR) {
  // The default answer comes first, and only key-downs of Tab and Esc lose DLGC_WANTALLKEYS.
  // lparam is zero when the dialog manager asks without a message.
  LRESULT code = ::DefSubclassProc(window, message, wparam, lparam);
  if (message != WM_GETDLGCODE || lparam == 0) return code;
  const auto* key = reinterpret_cast<const MSG*>(lparam);
  if (key->message == WM_KEYDOWN && (key->wParam == VK_TAB || key->wParam == VK_ESCAPE)) {
    code &= ~DLGC_WANTALLKEYS;
  }
  return code;
}

// A hidden control, such as one on another page, or a disabled one never takes the focus.
bool Usable(HWND control) {
  return control != nullptr && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
}

}  // namespace

// The list-view, tab and bar classes, the tooltip among them, are registered before any control of
// theirs is created.
EditWindow::EditWindow(app::MainForm& main, HWND owner) : EditForm(main), owner_(owner) {
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                                    ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&classes);
  // Owned by the main window: above it, minimised with it, no taskbar button of its own.
  Create({.class_name = kClassName,
          .icon = TOLVA_ICON_MAIN,
          .title = Wide(Tr(app::kPulldownTimeCodesCaption)),
          .client_width = app::kEditClientWidth,
          .client_height = app::kEditClientHeight,
          .owner = owner,
          .navigation = Navigation::kDialogKeys});
  CreateControls();
  // Tooltips come after the controls, since each registers its label's current text. Layout needs
  // placements_ filled, and ShowPageControls then hides every page but the selected one.
  CreateTooltips();
  LayOut(DpiOf(Handle()));
  ShowPageControls();
  ::DragAcceptFiles(Handle(), TRUE);
}

// The window is destroyed before its font is deleted, so no control still uses the font.
EditWindow::~EditWindow() {
  DestroyNow();
  if (font_ != nullptr) ::DeleteObject(font_);
}

void EditWindow::CreateControls() {
  using namespace app;  // the design's captions and rectangles
  // Created in tab order, which is the order the dialog manager walks with Tab.
  FilesLabel = Label(Handle(), kFilesCaption);
  // LVS_SHOWSELALWAYS keeps the selection visible while the list lacks the focus. The extended
  // styles select whole rows, draw without flicker, and show a cut text in full under the pointer.
  FileList = CreateChild(Handle(), WC_LISTVIEWW, "",
                         LVS_REPORT | LVS_SHOWSELALWAYS | WS_GROUP | WS_TABSTOP, kFileListId,
                         WS_EX_CLIENTEDGE);
  ::SendMessageW(FileList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  // Columns are inserted in RowColumn order, so a column's index is its RowColumn.
  const std::vector<std::string> captions = RowColumnCaptions();
  for (int column = 0; column < kRowColumns; ++column) {
    std::wstring caption = Wide(captions[static_cast<size_t>(column)]);
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    item.pszText = caption.data();
    item.cx = kColumnWidths[column];
    item.iSubItem = column;
    ::SendMessageW(FileList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
  }
  AddButton = Button(Handle(), kAddCaption, BS_PUSHBUTTON, kAddId);
  RemoveFilesButton = Button(Handle(), kRemoveFilesCaption, BS_PUSHBUTTON, kRemoveFilesId);
  TimelineLabel = Label(Handle(), kTimelineCaption);
  // The timeline writes its text into TimelineInfo through the callback.
  Timeline.Create(Handle(), Tr(kTimelineCaption),
                  [this](const std::string& text) { SetWindowText(TimelineInfo, text); });
  TimelineInfo = Label(Handle(), nullptr);
  SummaryLabel = Label(Handle(), kSummaryCaption);
  SummaryMemo = CreateChild(Handle(), L"EDIT", "",
                            ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_GROUP | WS_TABSTOP, 0,
                            WS_EX_CLIENTEDGE);
  ::SetWindowSubclass(SummaryMemo, &LeaveTabAndEsc, 0, 0);
  // The tab control is only the strip of tabs. The pages' controls are children of the window,
  // shown and hidden by page.
  Pages = CreateChild(Handle(), WC_TABCONTROLW, "", WS_GROUP | WS_TABSTOP, kPagesId);
  for (const char* caption : {kPulldownPageCaption, kTimeCodesPageCaption, kFieldsPageCaption}) {
    std::wstring text = Wide(Tr(caption));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    ::SendMessageW(Pages, TCM_INSERTITEMW, ::SendMessageW(Pages, TCM_GETITEMCOUNT, 0, 0),
                   reinterpret_cast<LPARAM>(&item));
  }
  CreatePulldownPage();
  CreateTimeCodesPage();
  CreateFieldsPage();

  // BS_DEFPUSHBUTTON makes Run the default button, the one that Enter presses.
  RunButton = Button(Handle(), kRunCaption, BS_DEFPUSHBUTTON, kRunId);
  StopButton = Button(Handle(), kStopCaption, BS_PUSHBUTTON, kStopId);
  UndoLastButton = Button(Handle(), kUndoLastCaption, BS_PUSHBUTTON, kUndoLastId);
  UndoAllButton = Button(Handle(), kUndoAllCaption, BS_PUSHBUTTON, kUndoAllId);
  Gauge.Create(Handle());
  StatusLabel = ReasonLabel(Handle());
  RunReasonLabel = Label(Handle(), nullptr, SS_EDITCONTROL);

  // Inserted at the front, ahead of the page controls that OnPage has already appended. Pages is
  // given only the tab strip's height, and PaintPageFrame draws the frame below it.
  placements_.insert(placements_.begin(),
                     {{FilesLabel, kFilesLabelRect},
                      {FileList, kFileListRect},
                      {AddButton, kAddRect},
                      {RemoveFilesButton, kRemoveFilesRect},
                      {TimelineLabel, kTimelineLabelRect},
                      {Timeline.Handle(), kTimelineRect},
                      {TimelineInfo, kTimelineInfoRect},
                      {SummaryLabel, kSummaryLabelRect},
                      {SummaryMemo, kSummaryRect},
                      {Pages, {kPagesRect.left, kPagesRect.top, kPagesRect.width, kTabStripHeight}},
                      {RunButton, kRunRect},
                      {StopButton, kStopRect},
                      {UndoLastButton, kUndoLastRect},
                      {UndoAllButton, kUndoAllRect},
                      {Gauge.Handle(), kEditGaugeRect},
                      {StatusLabel, kStatusRect},
                      {RunReasonLabel, kRunReasonRect}});
  SetWindowText(TimelineInfo, TimelineLegend());
}

// Records a page control under the page being created, both for placing it within that page and
// for showing it only with that page. creating_page_ must already be set.
HWND EditWindow::OnPage(HWND control, const app::DesignRect& rect) {
  placements_.push_back({control, rect, creating_page_});
  page_controls_[creating_page_].push_back(control);
  return control;
}

void EditWindow::CreatePulldownPage() {
  using namespace app;
  creating_page_ = static_cast<int>(EditPage::kPulldown);
  // The two operations are one group, whose checked button is its tab stop; the arrow keys
  // move between them.
  ApplyRadio = OnPage(Button(Handle(), kApplyCaption, BS_AUTORADIOBUTTON, kApplyId), kApplyRect);
  RemoveRadio =
      OnPage(CreateChild(Handle(), WC_BUTTONW, Tr(kRemoveCaption), BS_AUTORADIOBUTTON, kRemoveId),
             kRemoveRect);
  ToRateLabel = OnPage(Label(Handle(), kToRateCaption), kToRateLabelRect);
  ToRateCombo = OnPage(Combo(Handle(), kToRateId), DropDown(kToRateRect));
  ToRateHint =
      OnPage(Label(Handle(), kToRateHint, SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS), kToRateHintRect);
  ApplyReason = OnPage(ReasonLabel(Handle()), kApplyReasonRect);
  FromRateLabel = OnPage(Label(Handle(), kFromRateCaption), kFromRateLabelRect);
  FromRateCombo = OnPage(Combo(Handle(), kFromRateId), DropDown(kFromRateRect));
  FieldOrderLabel = OnPage(Label(Handle(), kFieldOrderCaption), kFieldOrderLabelRect);
  TopFirstRadio =
      OnPage(Button(Handle(), kTopFirstCaption, BS_AUTORADIOBUTTON, kTopFirstId), kTopFirstRect);
  BottomFirstRadio = OnPage(CreateChild(Handle(), WC_BUTTONW, Tr(kBottomFirstCaption),
                                        BS_AUTORADIOBUTTON, kBottomFirstId),
                            kBottomFirstRect);
  RemoveReason = OnPage(ReasonLabel(Handle()), kRemoveReasonRect);

  // "As declared" comes first in the source list, then the same rates as the target list, so each
  // rate's index there is one more than in the target list.
  AddItem(FromRateCombo, Tr(kAsDeclaredCaption), kDeclaredRateData);
  for (const FrameRate& rate : kFrameRates) {
    AddItem(ToRateCombo, rate.name, rate.code);
    AddItem(FromRateCombo, rate.name, rate.code);
  }
  ::SendMessageW(ToRateCombo, CB_SETCURSEL, 3, 0);  // 29.97, the usual target
  ::SendMessageW(FromRateCombo, CB_SETCURSEL, 0, 0);
}

void EditWindow::CreateTimeCodesPage() {
  using namespace app;
  creating_page_ = static_cast<int>(EditPage::kTimeCodes);
  TimeCodesTitle = OnPage(Label(Handle(), kTimeCodesCaption), kTimeCodesRect);
  TimeCodesReason = OnPage(ReasonLabel(Handle()), kTimeCodesReasonRect);
  DropFrameLabel = OnPage(Label(Handle(), kDropFrameCaption), kDropFrameLabelRect);
  DropFrameCombo = OnPage(Combo(Handle(), kDropFrameId), DropDown(kDropFrameRect));
  StartLabel = OnPage(Label(Handle(), kStartCaption), kStartLabelRect);
  StartEdit = OnPage(Edit(Handle(), kStartId), kStartRect);
  StartHint = OnPage(Label(Handle(), kStartHint), kStartHintRect);
  TimeCodesNote = OnPage(Label(Handle(), kTimeCodesNote, SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS),
                         kTimeCodesNoteRect);
  ::SendMessageW(StartEdit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"HH:MM:SS:FF"));
  // The drop-frame choices carry no data: Choices reads the index as a DropFrame, so these must
  // stay in DropFrame's order.
  for (const char* choice : kDropFrameChoices) AddItem(DropFrameCombo, Tr(choice), 0);
  ::SendMessageW(DropFrameCombo, CB_SETCURSEL, 0, 0);
}

void EditWindow::CreateFieldsPage() {
  using namespace app;
  creating_page_ = static_cast<int>(EditPage::kFields);
  SetFieldsTitle = OnPage(Label(Handle(), kSetFieldsCaption), kSetFieldsRect);
  SetFieldsReason = OnPage(ReasonLabel(Handle()), kSetFieldsReasonRect);
  AspectLabel = OnPage(Label(Handle(), kAspectCaption), kAspectLabelRect);
  AspectCombo = OnPage(Combo(Handle(), kAspectId), DropDown(kAspectRect));
  DisplaySizeLabel = OnPage(Label(Handle(), kDisplaySizeCaption), kDisplaySizeLabelRect);
  DisplaySizeEdit = OnPage(Edit(Handle(), kDisplaySizeId), kDisplaySizeRect);
  DisplaySizeHint = OnPage(Label(Handle(), kDisplaySizeHint), kDisplaySizeHintRect);
  BitRateLabel = OnPage(Label(Handle(), kBitRateCaption), kBitRateLabelRect);
  BitRateEdit = OnPage(Edit(Handle(), kBitRateId), kBitRateRect);
  BitRateHint = OnPage(Label(Handle(), kBitRateHint), kBitRateHintRect);
  VbvLabel = OnPage(Label(Handle(), kVbvCaption), kVbvLabelRect);
  VbvEdit = OnPage(Edit(Handle(), kVbvId), kVbvRect);
  VbvHint = OnPage(Label(Handle(), kVbvHint), kVbvHintRect);
  ColourLabel = OnPage(Label(Handle(), kColourCaption), kColourLabelRect);
  ColourCombo = OnPage(Combo(Handle(), kColourId), DropDown(kColourRect));
  // Aspect and colour are read by index as well, and index 0 leaves the value unset in Choices.
  for (const char* choice : kAspectChoices) AddItem(AspectCombo, Tr(choice), 0);
  for (const char* choice : kColourChoices) AddItem(ColourCombo, Tr(choice), 0);
  ::SendMessageW(AspectCombo, CB_SETCURSEL, 0, 0);
  ::SendMessageW(ColourCombo, CB_SETCURSEL, 0, 0);
  // No page is being created from here on.
  creating_page_ = -1;
}

// One tooltip serves the reason, status, note and hint labels, each registered with its current
// text. TTS_ALWAYSTIP shows tips while the window is inactive too.
void EditWindow::CreateTooltips() {
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  for (HWND label : {ApplyReason, RemoveReason, TimeCodesReason, SetFieldsReason, RunReasonLabel,
                     StatusLabel, ToRateHint, TimeCodesNote}) {
    TTTOOLINFOW tool = ToolOf(Handle(), label);
    std::wstring text = Wide(WindowText(label));
    tool.lpszText = text.data();
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// The tip is read into a buffer of 1024 wide characters, so a longer text comes back cut at 1023
// and a null.
std::string EditWindow::TooltipText(HWND label) const {
  wchar_t text[1024] = {};
  TTTOOLINFOW tool = ToolOf(Handle(), label);
  tool.lpszText = text;
  ::SendMessageW(tooltip_, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
  return platform::WideToUtf8(text);
}

// The label shows the reason on one line, cut as its style allows. The tooltip keeps the full
// text, line breaks included.
void EditWindow::SetReason(HWND label, const std::string& reason) {
  SetWindowText(label, OneLine(reason));
  TTTOOLINFOW tool = ToolOf(Handle(), label);
  std::wstring text = Wide(reason);
  tool.lpszText = text.data();
  ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// A new font is made for `dpi` and set on every control before the old one is deleted. A page
// control's rectangle is shifted into the window: a page control at (10, 8), with kPagesRect at
// (8, 200), lands at (10+8+2, 8+200+24) = (20, 232) in design pixels, which are then scaled.
void EditWindow::PlaceControls(int dpi) {
  dpi_ = dpi;
  const HFONT old_font = font_;
  font_ = CreateWindowFont(kWindowFontHeight, dpi);
  const DesignRect& pages = app::kPagesRect;
  for (const Placement& placement : placements_) {
    ::SendMessageW(placement.control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    DesignRect rect = placement.rect;
    if (placement.page >= 0) {
      rect.left += pages.left + kPageInset;
      rect.top += pages.top + kTabStripHeight;
    }
    PlaceControl(placement.control, rect, dpi);
  }
  ::SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scale(kTooltipWidth, dpi));
  for (int column = 0; column < app::kRowColumns; ++column) {
    ::SendMessageW(FileList, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                   Scale(kColumnWidths[column], dpi));
  }
  if (old_font != nullptr) ::DeleteObject(old_font);
}

void EditWindow::PaintPageFrame(HDC dc) const {
  // The tab control holds the tabs alone; the frame of the page below them is drawn here, so
  // that the page's controls never lie under another window.
  const DesignRect& pages = app::kPagesRect;
  // The top lies two pixels above the pages' area so that the frame meets the tab strip. Only the
  // left, right and bottom edges are drawn, and the tabs close the top.
  RECT frame{Scale(pages.left, dpi_), Scale(pages.top + kTabStripHeight, dpi_) - 2,
             Scale(pages.left + pages.width, dpi_), Scale(pages.top + pages.height, dpi_)};
  ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_LEFT | BF_RIGHT | BF_BOTTOM);
}

// TCM_GETCURSEL gives -1 when no tab is selected. The clamp maps that to the first page and keeps
// the cast within the pages.
EditPage EditWindow::Page() const {
  const auto index = ::SendMessageW(Pages, TCM_GETCURSEL, 0, 0);
  return static_cast<EditPage>(std::clamp<LRESULT>(index, 0, kEditPages - 1));
}

// Selecting a tab by message sends no TCN_SELCHANGE, so this does what WndProc does for a click:
// it shows the page's controls and reports the change.
void EditWindow::ShowPage(EditPage page) {
  ::SendMessageW(Pages, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  ShowPageControls();
  Dispatch([this] { ChoicesChanged(); });
}

// SW_SHOWNA shows a control without activating it, so the focus stays where it is.
void EditWindow::ShowPageControls() {
  const int shown = static_cast<int>(Page());
  for (int page = 0; page < kEditPages; ++page) {
    for (HWND control : page_controls_[page]) {
      ::ShowWindow(control, page == shown ? SW_SHOWNA : SW_HIDE);
    }
  }
}

// When the window is already up, it is restored if minimised and brought forward. Otherwise it is
// placed beside the owner, shown and painted. The remembered focus is forgotten first, so
// activation falls back to FocusTarget, and FormShow has run before the focus is chosen again.
void EditWindow::ShowOrRaise() {
  if (::IsWindowVisible(Handle())) {
    if (::IsIconic(Handle())) ::ShowWindow(Handle(), SW_RESTORE);
    ::SetForegroundWindow(Handle());
    return;
  }
  PlaceOnceBeside(owner_);
  focus_when_activated_ = nullptr;
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  ::UpdateWindow(Handle());
  Dispatch([this] { FormShow(); });
  if (const HWND target = FocusTarget()) ::SetFocus(target);
}

// MB_APPLMODAL keeps this window disabled while the box is up.
void EditWindow::ShowErrorReport(const std::string& message) {
  ::MessageBoxW(Handle(), Wide(ErrorReportText(message)).c_str(),
                Wide(app::kApplicationTitle).c_str(), MB_OK | MB_ICONSTOP | MB_APPLMODAL);
}

// MemoText turns the text's lone LF breaks into CR LF.
void EditWindow::ShowMessage(const std::string& text) {
  ::MessageBoxW(Handle(), Wide(MemoText({text})).c_str(), Wide(app::kApplicationTitle).c_str(),
                MB_OK | MB_APPLMODAL);
}

void EditWindow::SetProgress(int percent) { Gauge.SetProgress(percent); }

// One event pump for the program, which routes navigation keys to the window they belong to:
// Stop's click reaches the batch through it.
void EditWindow::ProcessMessages() { ProcessPendingMessages(); }

// On the pulldown page the operation comes from the remembered radio choice, not from the buttons'
// checks, which ShowStates clears when a button is disabled. The options of every page are read
// whichever page is shown.
app::EditChoices EditWindow::Choices() const {
  app::EditChoices choices;
  switch (Page()) {
    case EditPage::kPulldown:
      choices.operation = remove_chosen_ ? app::EditOperation::kRemove : app::EditOperation::kApply;
      break;
    case EditPage::kTimeCodes:
      choices.operation = app::EditOperation::kTimeCodes;
      break;
    case EditPage::kFields:
      choices.operation = app::EditOperation::kSetFields;
      break;
  }
  choices.to_code = SelectedData(ToRateCombo);
  if (const int from = SelectedData(FromRateCombo); from != kDeclaredRateData) {
    choices.from_code = from;
  }
  choices.top_field_first = !bottom_first_chosen_;
  // The index is cast as it stands, so the drop-frame list must keep DropFrame's order.
  choices.drop_frame = static_cast<DropFrame>(SelectedIndex(DropFrameCombo));
  choices.start = WindowText(StartEdit);
  // Index 0 leaves aspect unset; any later choice is turned into a ratio from its own text.
  if (const int aspect = SelectedIndex(AspectCombo); aspect > 0) {
    choices.aspect = DisplayRatioOf(app::kAspectChoices[aspect]);
  }
  choices.display_size = WindowText(DisplaySizeEdit);
  choices.bit_rate_kbps = WindowText(BitRateEdit);
  choices.vbv_kib = WindowText(VbvEdit);
  if (const int colour = SelectedIndex(ColourCombo); colour > 0) {
    // The same code is given to all three fields of the colour description.
    const int code = app::kColourCodes[colour];
    choices.colour = mpeg::ColourDescription{code, code, code};
  }
  return choices;
}

// LVM_GETNEXTITEM starts from -1 for the first selected row, then searches from the last one
// found, until it answers -1. The ids come in the list's order.
std::vector<int> EditWindow::SelectedIds() const {
  std::vector<int> ids;
  for (int index = -1;;) {
    index = static_cast<int>(
        ::SendMessageW(FileList, LVM_GETNEXTITEM, static_cast<WPARAM>(index), LVNI_SELECTED));
    if (index < 0) break;
    ids.push_back(IdAt(FileList, index));
  }
  return ids;
}

void EditWindow::SelectIds(const std::vector<int>& ids) {
  // quiet_list_ silences the selection notifications this causes, so a selection set by the shared
  // logic does not come back to it as the user's change.
  ++quiet_list_;
  bool first = true;
  for (int index = 0; index < ItemCount(FileList); ++index) {
    const bool selected = std::find(ids.begin(), ids.end(), IdAt(FileList, index)) != ids.end();
    UINT state = selected ? LVIS_SELECTED : 0;
    if (selected && first) {
      state |= LVIS_FOCUSED;  // the keyboard goes on from the first of them
      ::SendMessageW(FileList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
      first = false;
    }
    // Focus is in the mask only for selected rows: the first selected row gains the focus mark,
    // the other selected rows lose it, and unselected rows have only their selection cleared.
    SetItemState(FileList, index, state, LVIS_SELECTED | (selected ? LVIS_FOCUSED : 0));
  }
  --quiet_list_;
}

// Brings the list to `rows` by id: rows no longer listed are deleted, missing ones are appended,
// and every row's texts are rewritten. Rows already listed keep their selection, and sorting
// follows under the same silence.
void EditWindow::ShowRows(const std::vector<app::FileRow>& rows) {
  ++quiet_list_;
  const auto listed = [&](int id) {
    return std::any_of(rows.begin(), rows.end(),
                       [id](const app::FileRow& r) { return r.id == id; });
  };
  // Deleting from the end keeps the indices still to visit from shifting.
  for (int index = ItemCount(FileList) - 1; index >= 0; --index) {
    if (!listed(IdAt(FileList, index))) {
      ::SendMessageW(FileList, LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
    }
  }
  for (const app::FileRow& row : rows) {
    int index = IndexOf(FileList, row.id);
    if (index < 0) {
      LVITEMW item{};
      item.mask = LVIF_PARAM;
      // Appended at the end; SortRows puts it in place afterwards.
      item.iItem = ItemCount(FileList);
      item.lParam = row.id;
      index = static_cast<int>(
          ::SendMessageW(FileList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    for (int column = 0; column < app::kRowColumns; ++column) {
      SetItemText(FileList, index, column, row.columns[static_cast<size_t>(column)]);
    }
  }
  SortRows();
  --quiet_list_;
}

// LVM_SORTITEMS passes the two rows' lParams, which are file ids, with the window as the third
// argument. A row that RowById cannot find compares equal. Descending order swaps the operands,
// and rows equal in the column give 0.
int CALLBACK EditWindow::CompareRows(LPARAM a, LPARAM b, LPARAM window) {
  const auto* self = reinterpret_cast<const EditWindow*>(window);
  const app::FileRow* x = self->RowById(static_cast<int>(a));
  const app::FileRow* y = self->RowById(static_cast<int>(b));
  if (x == nullptr || y == nullptr) return 0;
  if (self->sort_descending_) std::swap(x, y);
  const auto column = static_cast<app::RowColumn>(self->sort_column_);
  if (app::RowLess(*x, *y, column)) return -1;
  return app::RowLess(*y, *x, column) ? 1 : 0;
}

void EditWindow::SortRows() {
  // While sort_column_ is negative the rows keep the order they were added in.
  if (sort_column_ < 0) return;
  ::SendMessageW(FileList, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
                 reinterpret_cast<LPARAM>(&EditWindow::CompareRows));
  // The header's arrow shows the column and the direction.
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(FileList, LVM_GETHEADER, 0, 0));
  for (int column = 0; column < app::kRowColumns; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (column == sort_column_) item.fmt |= sort_descending_ ? HDF_SORTDOWN : HDF_SORTUP;
    ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
  }
}

void EditWindow::OnListNotify(const NMHDR& header) {
  switch (header.code) {
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // Only a change of the selected bit counts. selection_queued_ folds the notifications of one
      // change, one per row, into a single posted message, and it is cleared when that message
      // arrives.
      const bool selection = (change.uChanged & LVIF_STATE) != 0 &&
                             ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0;
      if (selection && quiet_list_ == 0 && !selection_queued_) {
        selection_queued_ = true;
        ::PostMessageW(Handle(), kSelectionMessage, 0, 0);
      }
      break;
    }
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
      // A click on the sorted column flips the direction, and any other column starts ascending.
      // Column 2 clicked twice sorts ascending, then descending; column 3 then sorts ascending.
      sort_descending_ = column == sort_column_ && !sort_descending_;
      sort_column_ = column;
      SortRows();
      break;
    }
    case LVN_KEYDOWN: {
      // Ctrl+A selects every file and Delete takes the selected ones off the list, as in a
      // file manager.
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
      // The high bit of GetKeyState is set while Ctrl is held down.
      if (key.wVKey == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        SetItemState(FileList, -1, LVIS_SELECTED, LVIS_SELECTED);
      } else if (key.wVKey == VK_DELETE && ::IsWindowEnabled(RemoveFilesButton)) {
        Dispatch([this] { RemoveClick(); });
      }
      break;
    }
    default:
      break;
  }
}

void EditWindow::ShowSummary(const std::string& file, const std::vector<std::string>& lines) {
  std::vector<std::string> shown;
  // The file's name, when one is given, heads the lines.
  if (!file.empty()) shown.push_back(file);
  shown.insert(shown.end(), lines.begin(), lines.end());
  SetWindowText(SummaryMemo, MemoText(shown));
  // The edit control repaints its lines only: what the old text left in its margins goes too.
  ::InvalidateRect(SummaryMemo, nullptr, TRUE);
}

void EditWindow::ShowTimeline(const app::StreamTimeline* timeline) { Timeline.Show(timeline); }

void EditWindow::ShowStates(const app::EditControlStates& states) {
  // The operation the user chose stays chosen while its button is greyed; the other is never
  // chosen in its place (Run, the default button, would then do what no one chose).
  // A disabled radio button is never left checked: a greyed check would claim a choice that
  // Run does not take.
  ::EnableWindow(ApplyRadio, states.apply.available);
  ::EnableWindow(RemoveRadio, states.remove.available);
  SetCheck(ApplyRadio, states.apply.available && !remove_chosen_);
  SetCheck(RemoveRadio, states.remove.available && remove_chosen_);
  SetReason(ApplyReason, states.apply.reason);
  SetReason(RemoveReason, states.remove.reason);
  ::EnableWindow(TimeCodesTitle, states.time_codes.available);
  SetReason(TimeCodesReason, states.time_codes.reason);
  ::EnableWindow(SetFieldsTitle, states.set_fields.available);
  SetReason(SetFieldsReason, states.set_fields.reason);

  // Each page's options are enabled or greyed as one block. The field-order radios show the
  // remembered choice only while they are enabled.
  Enable({ToRateLabel, ToRateCombo, ToRateHint, FromRateLabel, FromRateCombo, FieldOrderLabel,
          TopFirstRadio, BottomFirstRadio},
         states.pulldown_options);
  SetCheck(TopFirstRadio, states.pulldown_options && !bottom_first_chosen_);
  SetCheck(BottomFirstRadio, states.pulldown_options && bottom_first_chosen_);
  Enable({DropFrameLabel, DropFrameCombo, StartLabel, StartEdit, StartHint},
         states.time_code_options);
  Enable(
      {AspectLabel, AspectCombo, DisplaySizeLabel, DisplaySizeEdit, DisplaySizeHint, BitRateLabel,
       BitRateEdit, BitRateHint, VbvLabel, VbvEdit, VbvHint, ColourLabel, ColourCombo},
      states.field_options);

  ::EnableWindow(RunButton, states.run.available);
  // While Run is available the label shows the run note; otherwise it shows why Run is not
  // available.
  SetReason(RunReasonLabel, states.run.available ? states.run_note : states.run.reason);
  ::EnableWindow(StopButton, states.stop);
  Enable({UndoLastButton, UndoAllButton}, states.undo);
  ::EnableWindow(AddButton, states.edit_list);
  ::EnableWindow(RemoveFilesButton, states.remove_files);
  // Enabling and disabling may have taken away the focused control, and KeepFocus moves the focus
  // on.
  KeepFocus();
}

// Stop comes first while a batch runs, then the control remembered from before the batch, then the
// list if it has rows, then Add, and otherwise the first tab stop.
HWND EditWindow::FocusTarget() const {
  if (Usable(StopButton)) return StopButton;
  if (Usable(focus_after_stop_)) return focus_after_stop_;
  if (ItemCount(FileList) > 0) return FileList;
  if (Usable(AddButton)) return AddButton;
  return ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
}

// Acts only while this window is shown and active. When a batch starts with Run focused, Run is
// disabled: the focus counts as lost, Run is remembered, and Stop gets the focus. When the batch
// ends Stop is disabled, so the focus goes back to Run and the memory is dropped.
void EditWindow::KeepFocus() {
  if (!::IsWindowVisible(Handle()) || ::GetActiveWindow() != Handle()) return;
  const HWND focused = ::GetFocus();
  const bool lost = focused == nullptr || focused == Handle() || !Usable(focused);
  // A batch that begins disables the button that started it: the focus goes to Stop and comes
  // back when the batch ends.
  const bool stop_ended = focused == StopButton && !Usable(StopButton);
  if (!lost && !stop_ended) return;
  if (focused != StopButton && ::IsChild(Handle(), focused)) focus_after_stop_ = focused;
  if (const HWND target = FocusTarget()) ::SetFocus(target);
  if (!Usable(StopButton)) focus_after_stop_ = nullptr;
}

// On deactivation the focused child is remembered. On activation it gets the focus back if it is
// still usable; otherwise FocusTarget chooses.
void EditWindow::OnActivate(bool active) {
  if (!active) {
    const HWND focused = ::GetFocus();
    if (focused != nullptr && ::IsChild(Handle(), focused)) focus_when_activated_ = focused;
    return;
  }
  if (Usable(focus_when_activated_)) {
    ::SetFocus(focus_when_activated_);
  } else if (const HWND target = FocusTarget()) {
    ::SetFocus(target);
  }
}

void EditWindow::ShowStatus(const std::string& text) { SetReason(StatusLabel, text); }

void EditWindow::DropQueuedInput() {
  RemoveQueuedInput(
      {RunButton, StopButton, UndoLastButton, UndoAllButton, AddButton, RemoveFilesButton});
}

void EditWindow::QueueRefresh() { ::PostMessageW(Handle(), kRefreshMessage, 0, 0); }

void EditWindow::HideNow() { ::ShowWindow(Handle(), SW_HIDE); }

// FormCloseQuery may refuse. Closing only hides the window and never destroys it.
void EditWindow::OnClose() {
  if (FormCloseQuery()) HideNow();
}

LRESULT EditWindow::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DROPFILES: {
      // The drop's paths are read out first, then added through the shared logic.
      const std::vector<std::string> paths = TakeDroppedPaths(reinterpret_cast<HDROP>(wparam));
      Dispatch([&] { AddFiles(paths); });
      return 0;
    }
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
      if (header.hwndFrom == FileList) OnListNotify(header);
      if (header.hwndFrom == Pages && header.code == TCN_SELCHANGE) {
        ShowPageControls();
        Dispatch([this] { ChoicesChanged(); });
      }
      return 0;
    }
    case WM_ACTIVATE:
      // The high word is nonzero when the window is minimised.
      if (HIWORD(wparam) != 0) break;  // minimised: no control takes the focus
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(window, &paint);
      PaintPageFrame(dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    case kRefreshMessage:
      Dispatch([this] { RefreshIfStale(); });
      return 0;
    case kSelectionMessage:
      // Cleared before the handler runs, so a change made during it posts a new message.
      selection_queued_ = false;
      Dispatch([this] { SelectionChanged(); });
      return 0;
    default:
      break;
  }
  return Window::WndProc(window, message, wparam, lparam);
}

LRESULT EditWindow::OnStaticColour(HDC dc, HWND control) {
  // The pages' reason labels get grey text on the button face. The read-only summary asks as a
  // static does, and gets window colours here rather than a greyed look.
  if (control == ApplyReason || control == RemoveReason || control == TimeCodesReason ||
      control == SetFieldsReason) {
    return StaticColours(dc, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNFACE),
                         ::GetSysColorBrush(COLOR_BTNFACE));
  }
  if (control == SummaryMemo) {
    return StaticColours(dc, ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_WINDOW),
                         ::GetSysColorBrush(COLOR_WINDOW));
  }
  return Window::OnStaticColour(dc, control);
}

// Each click or change goes through Dispatch to the shared logic. Any other notification from the
// same control is ignored.
void EditWindow::OnCommand(int id, int code, HWND) {
  switch (id) {
    case kRunId:
      if (code == BN_CLICKED) Dispatch([this] { RunClick(); });
      break;
    case kStopId:
      if (code == BN_CLICKED) Dispatch([this] { StopClick(); });
      break;
    case kUndoLastId:
      if (code == BN_CLICKED) Dispatch([this] { UndoLastClick(); });
      break;
    case kUndoAllId:
      if (code == BN_CLICKED) Dispatch([this] { UndoAllClick(); });
      break;
    case kAddId:
      if (code == BN_CLICKED) {
        Dispatch([this] {
          if (const auto paths = ChooseVideoFiles(Handle()); !paths.empty()) AddFiles(paths);
        });
      }
      break;
    case kRemoveFilesId:
      if (code == BN_CLICKED) Dispatch([this] { RemoveClick(); });
      break;
    case IDCANCEL:
      // Esc: while this window's operation or read runs it stays; the close box waits for it.
      if (!HoldsSlot()) OnClose();
      break;
    case kApplyId:
    case kRemoveId:
      if (code == BN_CLICKED) {
        // The choice is kept apart from the check state, because ShowStates unchecks a disabled
        // button.
        remove_chosen_ = id == kRemoveId;
        Dispatch([this] { ChoicesChanged(); });
      }
      break;
    case kTopFirstId:
    case kBottomFirstId:
      if (code == BN_CLICKED) {
        bottom_first_chosen_ = id == kBottomFirstId;
        Dispatch([this] { ChoicesChanged(); });
      }
      break;
    case kToRateId:
    case kFromRateId:
    case kDropFrameId:
    case kAspectId:
    case kColourId:
      if (code == CBN_SELCHANGE) Dispatch([this] { ChoicesChanged(); });
      break;
    case kStartId:
    case kDisplaySizeId:
    case kBitRateId:
    case kVbvId:
      if (code == EN_CHANGE) Dispatch([this] { ChoicesChanged(); });
      break;
    default:
      break;
  }
}

}  // namespace tolva::win32
