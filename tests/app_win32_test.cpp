// The Win32 windows, driven in the process as a user would drive them: clicks, drops, message
// boxes answered, the About window opened and moved. Runs under Wine with an X server.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/frame_rate_table.h"
#include "app/edit_window_layout.h"
#include "app/stream_timeline.h"
#include "app/win32/Unit1.h"
#include "app/win32/Unit2.h"
#include "app/win32/command_line.h"
#include "app/win32/edit_window.h"
#include "app/win32/file_choice.h"
#include "app/win32/scaling.h"
#include "app/win32/text.h"
#include "app/window_texts.h"
#include "journal/journaled_operation.h"
#include "platform/wide_path.h"
#include "tests/support/stream_builder.h"
#include "tests/support/temp_dir.h"
#include "text/language.h"

namespace tolva::test {
namespace {

using win32::EditWindow;
using win32::TForm1;
using win32::TForm2;

constexpr char kFixture[] = TOLVA_FIXTURES "/mpeg2_720x480_2997_16x9.m2v";
constexpr UINT kWatchInterval = 10;  // ms between looks for a message box

// Handles every event pending now, as the engine's ProcessMessages does.
void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;  // a closed main window's; the test goes on
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// A message box as the user saw it.
struct Box {
  std::string caption;
  std::string text;
  bool has_icon = false;
};

// Answers every message box of this thread with OK, recording it first; `on_box` runs before
// the answer, while the box is up (the operation that showed it still running).
class MessageBoxWatcher {
 public:
  MessageBoxWatcher() {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, kWatchInterval, &MessageBoxWatcher::Look);
  }
  ~MessageBoxWatcher() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  std::vector<Box> boxes;
  std::function<void(HWND box)> on_box;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes) texts.push_back(box.text);
    return texts;
  }

 private:
  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &MessageBoxWatcher::Answer, 0);
  }

  static BOOL CALLBACK Answer(HWND window, LPARAM) {
    wchar_t window_class[16] = {};
    ::GetClassNameW(window, window_class, 16);
    if (std::wstring(window_class) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
    if (::GetPropW(window, L"TolvaAnswered") != nullptr) return TRUE;
    ::SetPropW(window, L"TolvaAnswered", reinterpret_cast<HANDLE>(1));
    Box box;
    box.caption = win32::WindowText(window);
    ::EnumChildWindows(window, &MessageBoxWatcher::ReadChild, reinterpret_cast<LPARAM>(&box));
    current_->boxes.push_back(box);
    // OK first, so that what on_box posts is still queued when the box has gone.
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    if (current_->on_box) current_->on_box(window);
    return TRUE;
  }

  static BOOL CALLBACK ReadChild(HWND child, LPARAM data) {
    auto* box = reinterpret_cast<Box*>(data);
    wchar_t child_class[16] = {};
    ::GetClassNameW(child, child_class, 16);
    if (std::wstring(child_class) != L"Static") return TRUE;
    if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      box->has_icon = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
    } else if (const std::string text = win32::WindowText(child); !text.empty()) {
      box->text = text;
    }
    return TRUE;
  }

  static inline MessageBoxWatcher* current_ = nullptr;
  UINT_PTR timer_ = 0;
};

RECT ClientRectOf(HWND control, HWND parent) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT OuterRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// A real click: the button pressed and released at its centre, through the message queue.
void PostClick(HWND button) {
  RECT rect{};
  ::GetClientRect(button, &rect);
  const LPARAM centre = MAKELPARAM(rect.right / 2, rect.bottom / 2);
  ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  ::PostMessageW(button, WM_LBUTTONUP, 0, centre);
}

void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }

// A key pressed on the keyboard: it goes to whichever window has the focus when it is read
// from the queue, not when it is pressed.
void PressKey(WORD key) {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, inputs, sizeof(INPUT));
}

// Whether a click or a key waits in the queue for `window`.
bool InputQueuedFor(HWND window) {
  MSG message;
  return ::PeekMessageW(&message, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) ||
         ::PeekMessageW(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE);
}

// Runs `watch` on each message a window gets, before its own procedure, while the spy lives.
class MessageSpy {
 public:
  using Watch = std::function<void(UINT message, LPARAM lparam)>;
  MessageSpy(HWND window, Watch watch) : window_(window), watch_(std::move(watch)) {
    ::SetPropW(window, kSpy, this);
    original_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
  }
  ~MessageSpy() {
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    ::RemovePropW(window_, kSpy);
  }
  MessageSpy(const MessageSpy&) = delete;
  MessageSpy& operator=(const MessageSpy&) = delete;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* spy = static_cast<MessageSpy*>(::GetPropW(window, kSpy));
    spy->watch_(message, lparam);
    return ::CallWindowProcW(spy->original_, window, message, wparam, lparam);
  }

  static constexpr wchar_t kSpy[] = L"TolvaSpy";
  HWND window_;
  Watch watch_;
  WNDPROC original_ = nullptr;
};

bool IsChecked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A drop of `paths` as the shell makes one: a DROPFILES header and the paths, NUL-separated.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& path : paths) list += path + L'\0';
  list += L'\0';
  const size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

class TheWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    form1 = std::make_unique<TForm1>();
    form2 = std::make_unique<TForm2>();
    form1->ShowCentred();
    Pump();
  }
  void TearDown() override {
    form2.reset();
    form1.reset();
    Pump();
  }

  // A copy of the fixture, named in Japanese, as the current file.
  std::string PlaceVideo(const TempDir& dir) {
    const std::string video = dir.File("映画 第1話.m2v");
    std::filesystem::copy_file(FsPath(kFixture), FsPath(video));
    win32::SetWindowText(form1->Label1, video);
    return video;
  }

  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
};

TEST_F(TheWindows, startAsDesigned) {
  const HWND main = form1->Handle();
  EXPECT_EQ(win32::WindowText(main), "Tolva");
  RECT client{};
  ::GetClientRect(main, &client);
  EXPECT_EQ(client.right, 434);
  EXPECT_EQ(client.bottom, 207);
  const LONG style = ::GetWindowLongW(main, GWL_STYLE);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_SYSMENU), WS_MINIMIZEBOX | WS_SYSMENU);

  struct Control {
    const char* name;
    HWND window;
    RECT rect;  // left, top, right, bottom in the client area
    std::string caption;
  };
  const Control controls[] = {
      {"Label1", form1->Label1, {16, 16, 345, 33}, ""},
      {"Button1", form1->Button1, {352, 16, 427, 41}, app::kBrowseCaption},
      {"Button2", form1->Button2, {264, 56, 339, 81}, app::kRunCaption},
      {"GroupBox1", form1->GroupBox1, {24, 48, 169, 185}, app::kFrameRateGroupCaption},
      {"CheckBox1", form1->CheckBox1, {184, 120, 345, 137}, app::kCheckOnlyCaption},
      {"Button3", form1->Button3, {352, 56, 427, 81}, app::kRestoreCaption},
      {"Gauge1", form1->Gauge1.Handle(), {184, 96, 425, 113}, ""},
      {"StatusBar1", form1->StatusBar1, {0, 188, 434, 207}, ""},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    const RECT rect = ClientRectOf(c.window, main);
    EXPECT_EQ(rect.left, c.rect.left);
    EXPECT_EQ(rect.top, c.rect.top);
    EXPECT_EQ(rect.right, c.rect.right);
    EXPECT_EQ(rect.bottom, c.rect.bottom);
    if (!c.caption.empty()) {
      EXPECT_EQ(win32::WindowText(c.window), c.caption);
    }
  }
  const HWND rates[] = {form1->RadioButton1, form1->RadioButton2, form1->RadioButton3,
                        form1->RadioButton4, form1->RadioButton5, form1->RadioButton6,
                        form1->RadioButton7};
  const int designed_widths[] = {121, 41, 33, 113, 41, 41, 113};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i + 1);
    const RECT rect = ClientRectOf(rates[i], main);
    EXPECT_EQ(rect.left, 24 + 8);
    EXPECT_EQ(rect.top, 48 + 16 * (i + 1));
    EXPECT_EQ(rect.bottom - rect.top, 17);
    EXPECT_GE(rect.right - rect.left, designed_widths[i]);
    EXPECT_LE(rect.right, 169);  // never past the group box
    EXPECT_EQ(win32::WindowText(rates[i]), kFrameRates[static_cast<size_t>(i)].caption);
    EXPECT_EQ(form1->IsRateChecked(i + 1), i == 0);
  }
  EXPECT_FALSE(form1->IsCheckOnly());
  EXPECT_EQ(form1->CurrentPath(), "");
  EXPECT_EQ(form1->PanelText(0), "");
  EXPECT_EQ(form1->PanelText(1), "");
  EXPECT_EQ(form1->Gauge1.Text(), L"0%");

  // Tab order: Browse, Run, the selected rate, check only, Restore, and round again.
  const HWND order[] = {form1->Button1,   form1->Button2, form1->RadioButton1,
                        form1->CheckBox1, form1->Button3, form1->Button1};
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_EQ(::GetNextDlgTabItem(main, order[i], FALSE), order[i + 1]) << i;
  }

  wchar_t item[64] = {};
  ::GetMenuStringW(::GetMenu(main), win32::kAbout1Id, item, 64, MF_BYCOMMAND);
  EXPECT_EQ(platform::WideToUtf8(item), app::kAboutMenuCaption);

  // Centred on the desktop's work area.
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const RECT outer = OuterRect(main);
  EXPECT_LE(std::abs((outer.left - work.left) - (work.right - outer.right)), 1);
  EXPECT_LE(std::abs((outer.top - work.top) - (work.bottom - outer.bottom)), 1);
}

TEST_F(TheWindows, selectExactlyOneRateWhicheverIsClicked) {
  const HWND rates[] = {form1->RadioButton1, form1->RadioButton2, form1->RadioButton3,
                        form1->RadioButton4, form1->RadioButton5, form1->RadioButton6,
                        form1->RadioButton7};
  for (int clicked : {5, 2, 7, 1, 3, 6, 4}) {
    SCOPED_TRACE(clicked);
    PostClick(rates[clicked - 1]);
    Pump();
    for (int code = 1; code <= 7; ++code) EXPECT_EQ(form1->IsRateChecked(code), code == clicked);
    // The selected one is the group's only tab stop.
    EXPECT_EQ(::GetNextDlgTabItem(form1->Handle(), form1->Button2, FALSE), rates[clicked - 1]);
  }
  PostClick(form1->CheckBox1);
  Pump();
  EXPECT_TRUE(form1->IsCheckOnly());
}

TEST_F(TheWindows, offerTheOperationsTheEngineCalls) {
  const std::pair<int, std::wstring> progress[] = {
      {150, L"100%"}, {-5, L"0%"}, {37, L"37%"}, {100, L"100%"}, {0, L"0%"}};
  for (const auto& [value, shown] : progress) {
    form1->SetProgress(value);
    EXPECT_EQ(form1->Gauge1.Text(), shown) << value;
  }
  form1->SetPanelText(0, "29.97fpsを23.976fpsに変換中です");
  form1->SetPanelText(1, "29.97fps");
  EXPECT_EQ(form1->PanelText(0), "29.97fpsを23.976fpsに変換中です");
  EXPECT_EQ(form1->PanelText(1), "29.97fps");
  form1->SetPanelText(0, "");
  EXPECT_EQ(form1->PanelText(0), "");

  form1->AddOffsetLine("7");
  form1->AddOffsetLine("907");
  form1->InsertOffsetLine(0, "52");
  EXPECT_EQ(form1->OffsetLineCount(), 3);
  EXPECT_EQ(form1->GetOffsetLine(0), "52");
  EXPECT_EQ(form1->GetOffsetLine(2), "907");
  form1->ClearOffsetList();
  EXPECT_EQ(form1->OffsetLineCount(), 0);
}

TEST_F(TheWindows, runWithoutAFileOnlyClearsTheListAndPanels) {
  MessageBoxWatcher watcher;
  form1->AddOffsetLine("7");
  form1->SetPanelText(0, "前の状態");
  form1->SetPanelText(1, "25fps");
  form1->SetProgress(40);
  Click(form1->Button2);
  Pump();
  EXPECT_EQ(form1->OffsetLineCount(), 0);
  EXPECT_EQ(form1->PanelText(0), "");
  EXPECT_EQ(form1->PanelText(1), "");
  EXPECT_EQ(form1->Gauge1.Progress(), 40);
  EXPECT_TRUE(watcher.boxes.empty());
}

TEST_F(TheWindows, takeTheFirstDroppedPathWhateverItsScriptOrLength) {
  const std::wstring first = L"C:\\映画\\Фильм 🎬\\" + std::wstring(300, L'x') + L".m2v";
  ::PostMessageW(form1->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({first, L"C:\\second.m2v", L"C:\\third"})), 0);
  Pump();
  EXPECT_EQ(form1->CurrentPath(), platform::WideToUtf8(first));
}

TEST_F(TheWindows, convertAVideoThroughRunAndRestoreItThroughRestore) {
  TempDir dir;
  const std::string video = PlaceVideo(dir);
  const Bytes original = ReadFile(video);
  MessageBoxWatcher watcher;
  PostClick(form1->RadioButton3);  // 25 fps
  Pump();
  Click(form1->Button2);
  EXPECT_EQ(watcher.Texts(), std::vector<std::string>{"終わりました"});
  EXPECT_EQ(watcher.boxes.at(0).caption, "Tolva");
  EXPECT_FALSE(watcher.boxes.at(0).has_icon);
  EXPECT_EQ(form1->PanelText(0), "29.97fpsを25fpsに変換しました");
  EXPECT_EQ(form1->Gauge1.Progress(), 100);
  ASSERT_GE(form1->OffsetLineCount(), 2);
  EXPECT_EQ(form1->GetOffsetLine(0), "52");  // 0x34: aspect 3, code 4
  const Bytes converted = ReadFile(video);
  EXPECT_EQ(converted.size(), original.size());
  for (int i = 1; i < form1->OffsetLineCount(); ++i) {
    EXPECT_EQ(converted.at(std::stoul(form1->GetOffsetLine(i))), 0x33);
  }
  EXPECT_TRUE(Exists(dir.File("映画 第1話(fps).ini")));

  Click(form1->Button3);
  EXPECT_EQ(form1->PanelText(0), "復元終了");
  EXPECT_EQ(ReadFile(video), original);
  EXPECT_EQ(watcher.boxes.size(), 1u);  // a restore shows no message
}

TEST_F(TheWindows, showTheErrorReportWithAStopIconAndAFullStop) {
  TempDir dir;
  const std::string missing = dir.File("missing.m2v");
  win32::SetWindowText(form1->Label1, missing);
  MessageBoxWatcher watcher;
  Click(form1->Button2);
  ASSERT_EQ(watcher.boxes.size(), 1u);
  EXPECT_EQ(watcher.boxes[0].caption, "Tolva");
  EXPECT_EQ(watcher.boxes[0].text, "ファイル " + missing + " は開けません.");
  EXPECT_TRUE(watcher.boxes[0].has_icon);
  EXPECT_TRUE(::IsWindowEnabled(form1->Button2));
}

// While an operation runs, Run and Restore are disabled and the options stay live; clicks on
// Run and Restore queued meanwhile are dropped when it ends, and focus goes back to Run.
TEST_F(TheWindows, runOneOperationAtATimeAndDropClicksQueuedDuringIt) {
  TempDir dir;
  const std::string video = PlaceVideo(dir);
  MessageBoxWatcher watcher;
  bool seen = false;
  watcher.on_box = [&](HWND) {
    if (seen) return;
    seen = true;
    EXPECT_FALSE(::IsWindowEnabled(form1->Button2));
    EXPECT_FALSE(::IsWindowEnabled(form1->Button3));
    EXPECT_TRUE(::IsWindowEnabled(form1->RadioButton5));
    EXPECT_TRUE(::IsWindowEnabled(form1->CheckBox1));
    EXPECT_TRUE(::IsWindowEnabled(form1->Button1));
    PostClick(form1->Button2);
    PostClick(form1->Button3);
  };
  Click(form1->Button2);
  Pump();
  EXPECT_EQ(watcher.Texts(), std::vector<std::string>{"終わりました"});  // nothing more ran
  EXPECT_EQ(form1->PanelText(0), "29.97fpsを23.976fpsに変換しました");   // no restore either
  EXPECT_TRUE(::IsWindowEnabled(form1->Button2));
  EXPECT_TRUE(::IsWindowEnabled(form1->Button3));
  EXPECT_EQ(::GetFocus(), form1->Button2);

  // A click made after the operation ended does run.
  PostClick(form1->Button3);
  Pump();
  EXPECT_EQ(form1->PanelText(0), "復元終了");
  EXPECT_EQ(::GetFocus(), form1->Button3);
}

TEST_F(TheWindows, closeOnlyOnceTheRunningOperationHasShownItsMessages) {
  TempDir dir;
  PlaceVideo(dir);
  MessageBoxWatcher watcher;
  watcher.on_box = [&](HWND) {
    ::PostMessageW(form1->Handle(), WM_CLOSE, 0, 0);
    Pump();  // the close is handled while the operation still runs
    EXPECT_TRUE(::IsWindow(form1->Handle()));
  };
  Click(form1->Button2);
  EXPECT_EQ(watcher.Texts(), std::vector<std::string>{"終わりました"});
  EXPECT_FALSE(::IsWindow(form1->Handle()));
  MSG quit;
  EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Every box is owned by the main window, which it keeps disabled: a click on the main window
// cannot bring it over the box that holds the keyboard.
TEST_F(TheWindows, ownEveryMessageBoxByTheMainWindow) {
  TempDir dir;
  PlaceVideo(dir);
  MessageBoxWatcher watcher;
  std::vector<HWND> owners;
  std::vector<bool> main_enabled;
  watcher.on_box = [&](HWND box) {
    owners.push_back(::GetWindow(box, GW_OWNER));
    main_enabled.push_back(::IsWindowEnabled(form1->Handle()) != FALSE);
  };
  Click(form1->Button2);                                     // a message
  win32::SetWindowText(form1->Label1, dir.File("missing"));  // and an error report
  Click(form1->Button2);
  ASSERT_EQ(watcher.boxes.size(), 2u);
  EXPECT_EQ(owners, (std::vector<HWND>{form1->Handle(), form1->Handle()}));
  EXPECT_EQ(main_enabled, (std::vector<bool>{false, false}));
  EXPECT_TRUE(::IsWindowEnabled(form1->Handle()));
}

// Owned, the About window is hidden with the main window and has no taskbar button of its own.
TEST_F(TheWindows, ownTheAboutWindowByTheMainWindow) {
  EXPECT_EQ(::GetWindow(form2->Handle(), GW_OWNER), form1->Handle());
}

// Enter and Space work from the start: Browse, the first control in tab order, has the focus.
// After an operation the focus returns to its button only while the main window is active; a
// user who went to the About window keeps it, and finds the button focused on coming back.
TEST_F(TheWindows, focusBrowseAtStartAndTheOperationsButtonOnlyInTheActiveWindow) {
  EXPECT_EQ(::GetFocus(), form1->Button1);

  TempDir dir;
  PlaceVideo(dir);
  ::SendMessageW(form1->CheckBox1, BM_SETCHECK, BST_CHECKED, 0);  // no message box
  form1->About1Click();
  // While the operation runs (its ProcessMessages handles the timer), the user goes to the
  // About window.
  static HWND about = nullptr;
  about = form2->Handle();
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ::SetActiveWindow(about);
  });
  ::Sleep(20);
  Click(form1->Button2);
  ::KillTimer(nullptr, timer);
  Pump();
  EXPECT_EQ(form1->PanelText(1), "29.97fps");
  EXPECT_EQ(::GetActiveWindow(), form2->Handle());
  EXPECT_NE(::GetFocus(), form1->Button2);

  ::SetActiveWindow(form1->Handle());
  Pump();
  EXPECT_EQ(::GetFocus(), form1->Button2);
}

TEST_F(TheWindows, showTheAboutWindowCentredFirstThenWhereItWasLeft) {
  const HWND main = form1->Handle();
  const HWND about = form2->Handle();
  EXPECT_EQ(win32::WindowText(about), app::kAboutCaption);
  EXPECT_EQ(win32::WindowText(form2->Label1), app::kNameAndVersion);
  EXPECT_EQ(win32::WindowText(form2->Label2), app::kCreditLine);
  EXPECT_EQ(win32::WindowText(form2->Label3), app::kManualLinkCaption);
  EXPECT_TRUE(form2->ManualPath().ends_with("\\doc\\manual.ja.html")) << form2->ManualPath();
  RECT client{};
  ::GetClientRect(about, &client);
  EXPECT_EQ(client.right, 351);
  EXPECT_EQ(client.bottom, 100);
  EXPECT_FALSE(::IsWindowVisible(about));

  ::SetWindowPos(main, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(win32::kAbout1Id, 0), 0);
  Pump();
  ASSERT_TRUE(::IsWindowVisible(about));
  const RECT outer = OuterRect(main);
  const RECT own = OuterRect(about);
  EXPECT_EQ(own.left, outer.left + ((outer.right - outer.left) - (own.right - own.left)) / 2);
  EXPECT_EQ(own.top, outer.top + ((outer.bottom - outer.top) - (own.bottom - own.top)) / 2);

  ::SetWindowPos(about, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::SendMessageW(about, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(about));
  ::SetWindowPos(main, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(win32::kAbout1Id, 0), 0);
  EXPECT_TRUE(::IsWindowVisible(about));
  EXPECT_EQ(OuterRect(about).left, 20);
  EXPECT_EQ(OuterRect(about).top, 30);
}

TEST_F(TheWindows, neverPlaceTheAboutWindowAtANegativePosition) {
  ::SetWindowPos(form1->Handle(), nullptr, -400, -300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  form1->About1Click();
  EXPECT_EQ(OuterRect(form2->Handle()).left, 0);
  EXPECT_EQ(OuterRect(form2->Handle()).top, 0);
}

TEST_F(TheWindows, speakEnglishToAnEnglishUser) {
  struct BackToJapanese {
    ~BackToJapanese() { SetLanguage(Language::kJapanese); }
  } back;
  SetLanguage(Language::kEnglish);
  TearDown();
  SetUp();
  EXPECT_EQ(win32::WindowText(form1->Button1), "Browse...");
  EXPECT_EQ(win32::WindowText(form1->Button2), "Run");
  EXPECT_EQ(win32::WindowText(form1->Button3), "Restore");
  EXPECT_EQ(win32::WindowText(form1->GroupBox1), "Frame rate");
  EXPECT_EQ(win32::WindowText(form1->CheckBox1), "Check the rate only");
  EXPECT_EQ(win32::WindowText(form2->Handle()), "About");
  EXPECT_EQ(win32::WindowText(form2->Label2), "The Tolva team");

  TempDir dir;
  PlaceVideo(dir);
  MessageBoxWatcher watcher;
  Click(form1->Button2);
  EXPECT_EQ(watcher.Texts(), std::vector<std::string>{"Done."});
  EXPECT_EQ(form1->PanelText(0), "Converted 29.97fps to 23.976fps");
}

// The edit window beside the main window, opened from its menu.
class TheEditWindow : public TheWindows {
 protected:
  void SetUp() override {
    TheWindows::SetUp();
    form3 = std::make_unique<EditWindow>(*form1, form1->Handle());
  }
  void TearDown() override {
    form3.reset();
    TheWindows::TearDown();
  }
  void Open() {
    ::SendMessageW(form1->Handle(), WM_COMMAND, win32::kPulldownTimeCodesId, 0);
    Pump();
  }
  // Files of the test's bytes, named as given, dropped on the window together.
  std::vector<std::string> Drop(const TempDir& dir,
                                const std::vector<std::pair<std::string, Bytes>>& files) {
    std::vector<std::string> paths;
    std::vector<std::wstring> wide;
    for (const auto& [name, bytes] : files) {
      paths.push_back(dir.File(name));
      WriteFile(paths.back(), bytes);
      wide.push_back(platform::Utf8ToWide(paths.back()));
    }
    ::PostMessageW(form3->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(wide)), 0);
    form3->ProcessMessages();
    return paths;
  }
  // Ctrl+A in the list, through the program's pump.
  void SelectAll() {
    ::SetFocus(form3->FileList);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(form3->FileList, WM_KEYDOWN, 'A', 0);
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    form3->ProcessMessages();
  }
  void Choose(HWND combo, int index) {
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(form3->Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
  }
  // The names in the list, top to bottom.
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    const int count = static_cast<int>(::SendMessageW(form3->FileList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[260] = {};
      LVITEMW item{};
      item.pszText = text;
      item.cchTextMax = 260;
      ::SendMessageW(form3->FileList, LVM_GETITEMTEXTW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
      names.push_back(platform::WideToUtf8(text));
    }
    return names;
  }
  // A file of the test's bytes as the main window's current file, which joins the list.
  std::string Place(const TempDir& dir, const Bytes& bytes) {
    const std::string video = dir.File("映画.m2v");
    WriteFile(video, bytes);
    form1->SetCurrentFile(video);
    Pump();
    return video;
  }
  std::string Summary() const { return win32::WindowText(form3->SummaryMemo); }

  std::unique_ptr<EditWindow> form3;
};

// Soft pulldown: the first picture repeats a field.
// Interlaced pictures shown as coded, at 29.97.
Bytes Interlaced() {
  StreamBuilder video;
  video.Sequence(4, true, false).Gop();
  for (int p = 0; p < 6; ++p) {
    video.Picture({.temporal_reference = p,
                   .coding_type = p == 0 ? 1 : 2,
                   .progressive_frame = false,
                   .top_field_first = true});
  }
  return video.bytes();
}

Bytes Mpeg1() {
  StreamBuilder mpeg1;
  mpeg1.Sequence(4, false).Gop().Picture({}, false);
  return mpeg1.bytes();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The menu's second item opens one window owned by the main window, fixed in size, beside the
// main window rather than over it; Esc hides it.
TEST_F(TheEditWindow, opensBesideTheMainWindowFromTheMenuAndClosesWithEsc) {
  Open();
  Open();
  EXPECT_TRUE(::IsWindowVisible(form3->Handle()));
  EXPECT_EQ(win32::WindowText(form3->Handle()), app::kPulldownTimeCodesCaption);
  EXPECT_EQ(::GetWindow(form3->Handle(), GW_OWNER), form1->Handle());
  EXPECT_FALSE(::GetWindowLongW(form3->Handle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX));
  RECT client{};
  ::GetClientRect(form3->Handle(), &client);
  const int dpi = win32::DpiOf(form3->Handle());
  EXPECT_EQ(client.right, win32::Scale(app::kEditClientWidth, dpi));
  EXPECT_EQ(client.bottom, win32::Scale(app::kEditClientHeight, dpi));
  int windows = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM count) {
        wchar_t name[32] = {};
        ::GetClassNameW(window, name, 32);
        *reinterpret_cast<int*>(count) += std::wstring(name) == L"TolvaPulldownWindow";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 1);
  // Some of the main window shows whatever the screen's size.
  const RECT main = OuterRect(form1->Handle());
  const RECT edit = OuterRect(form3->Handle());
  EXPECT_FALSE(edit.left <= main.left && edit.right >= main.right && edit.top <= main.top &&
               edit.bottom >= main.bottom);
  EXPECT_EQ(win32::WindowText(form3->RunReasonLabel), "ファイルが選ばれていません");
  EXPECT_FALSE(::IsWindowEnabled(form3->RunButton));

  ::PostMessageW(form3->FileList, WM_KEYDOWN, VK_ESCAPE, 0);
  form1->ProcessMessages();  // the program's pump, which gives the window its keys
  EXPECT_FALSE(::IsWindowVisible(form3->Handle()));
}

// Beside the other window where the work area has room, else where it covers the least of it.
TEST(TheEditWindowPlacement, goesBesideTheOtherWindowWhereTheScreenAllows) {
  const RECT work{0, 0, 1920, 1040};
  const SIZE size{646, 690};
  const struct {
    const char* name;
    RECT other;
    POINT at;
  } cases[] = {
      {"right of it", {743, 400, 1177, 626}, {1177, 350}},  // moved up to stay on screen
      {"left of it, at the right edge", {1400, 100, 1834, 326}, {754, 100}},
      {"below it, no room either side", {0, 0, 1500, 226}, {0, 226}},
      {"where it covers least", {400, 300, 1500, 800}, {1274, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const POINT at = win32::BesideIn(c.other, size, work);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
    EXPECT_GE(at.x, work.left);
    EXPECT_LE(at.y + size.cy, work.bottom);
  }
}

TEST(TheFileDialog, readsOneOrSeveralChosenFiles) {
  using Paths = std::vector<std::wstring>;
  const std::pair<std::wstring, Paths> cases[] = {
      {std::wstring(L"C:\\映画\\a.m2v\0\0", 14), {L"C:\\映画\\a.m2v"}},
      {std::wstring(L"C:\\映画\0a.m2v\0b c.vob\0\0", 22),
       {L"C:\\映画\\a.m2v", L"C:\\映画\\b c.vob"}},
      {std::wstring(L"C:\\\0a.m2v\0b.ts\0\0", 16), {L"C:\\a.m2v", L"C:\\b.ts"}},
      {std::wstring(L"\0\0", 2), {}},
  };
  for (const auto& [buffer, paths] : cases) {
    EXPECT_EQ(win32::SplitMultipleSelection(buffer), paths) << platform::WideToUtf8(buffer);
  }
}

// Three files dropped together, all selected, one header field set by one Run: every file
// changes and one summary is shown, not a box per file; Undo all gives the bytes back.
TEST_F(TheEditWindow, setsAHeaderFieldOnThreeFilesWithOneSummary) {
  Open();
  TempDir dir;
  const std::vector<std::string> paths =
      Drop(dir, {{"一.m2v", Film()}, {"二.m2v", Film()}, {"三.m2v", Telecined()}});
  ASSERT_EQ(ListedNames().size(), 3u);
  SelectAll();
  EXPECT_EQ(Summary(), "3 ファイルを選んでいます");
  form3->ShowPage(win32::EditPage::kFields);
  Choose(form3->AspectCombo, 2);  // 16:9
  ASSERT_TRUE(::IsWindowEnabled(form3->RunButton)) << win32::WindowText(form3->RunReasonLabel);
  MessageBoxWatcher watcher;
  Click(form3->RunButton);
  ASSERT_EQ(watcher.boxes.size(), 1u);
  EXPECT_TRUE(Has(watcher.boxes[0].text, "3 ファイル: 変更 3、変更なし 0、拒否 0、失敗 0"))
      << watcher.boxes[0].text;
  EXPECT_EQ(watcher.boxes[0].caption, "Tolva");
  EXPECT_TRUE(Has(Summary(), "3 ファイル: 変更 3")) << Summary();
  for (const std::string& path : paths) {
    const app::FileRow* row = nullptr;
    for (const app::FileRow& r : form3->Rows()) {
      if (r.path == path) row = &r;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->columns[static_cast<int>(app::RowColumn::kAspect)], "16:9") << path;
  }
  EXPECT_TRUE(::IsWindowEnabled(form3->UndoAllButton));
  EXPECT_TRUE(::IsChild(form3->Handle(), ::GetFocus()));  // the focus stays in this window

  Click(form3->UndoAllButton);
  EXPECT_EQ(watcher.boxes.size(), 2u);
  EXPECT_EQ(ReadFile(paths[0]), Film());
  EXPECT_EQ(ReadFile(paths[1]), Film());
  EXPECT_EQ(ReadFile(paths[2]), Telecined());
}

// Pulldown to 29.97 on two films and an interlaced file: the films change, the interlaced file
// is refused and its reason is in the one summary; Undo all on the three gives every byte back.
TEST_F(TheEditWindow, appliesPulldownWhereItCanAndSaysWhyNotInTheSummary) {
  Open();
  TempDir dir;
  const std::vector<std::string> paths =
      Drop(dir, {{"a.m2v", Film()}, {"b.m2v", Interlaced()}, {"c.m2v", Film()}});
  SelectAll();
  ASSERT_EQ(form3->Page(), win32::EditPage::kPulldown);
  ASSERT_TRUE(IsChecked(form3->ApplyRadio));
  EXPECT_TRUE(Has(win32::WindowText(form3->RunReasonLabel), "3 ファイルのうち 2 ファイル"))
      << win32::WindowText(form3->RunReasonLabel);
  MessageBoxWatcher watcher;
  Click(form3->RunButton);
  ASSERT_EQ(watcher.boxes.size(), 1u);
  const std::string& text = watcher.boxes[0].text;
  EXPECT_TRUE(Has(text, "3 ファイル: 変更 2、変更なし 0、拒否 1、失敗 0")) << text;
  EXPECT_TRUE(Has(text, "拒否 b.m2v: ")) << text;
  EXPECT_NE(ReadFile(paths[0]), Film());
  EXPECT_EQ(ReadFile(paths[1]), Interlaced());
  EXPECT_NE(ReadFile(paths[2]), Film());

  ASSERT_TRUE(::IsWindowEnabled(form3->UndoAllButton));
  Click(form3->UndoAllButton);
  EXPECT_EQ(ReadFile(paths[0]), Film());
  EXPECT_EQ(ReadFile(paths[1]), Interlaced());
  EXPECT_EQ(ReadFile(paths[2]), Film());
  EXPECT_FALSE(::IsWindowEnabled(form3->UndoAllButton));
}

// Stop is live during the batch and its click, delivered by the program's pump, ends the batch
// after the file that runs; the rest are told as not done.
TEST_F(TheEditWindow, stopsTheBatchAfterTheCurrentFile) {
  Open();
  TempDir dir;
  const std::vector<std::string> paths =
      Drop(dir, {{"a.m2v", Film()}, {"b.m2v", Film()}, {"c.m2v", Film()}});
  SelectAll();
  EXPECT_FALSE(::IsWindowEnabled(form3->StopButton));
  MessageBoxWatcher watcher;
  PostClick(form3->StopButton);  // handled by the batch's first pass over the events
  Click(form3->RunButton);
  ASSERT_EQ(watcher.boxes.size(), 1u);
  EXPECT_TRUE(Has(watcher.boxes[0].text, "止めたため 2 ファイルは行っていません"))
      << watcher.boxes[0].text;
  EXPECT_NE(ReadFile(paths[0]), Film());
  EXPECT_EQ(ReadFile(paths[1]), Film());
  EXPECT_EQ(ReadFile(paths[2]), Film());
  EXPECT_FALSE(::IsWindowEnabled(form3->StopButton));
  const HWND focused = ::GetFocus();
  EXPECT_TRUE(::IsChild(form3->Handle(), focused) && ::IsWindowEnabled(focused));
}

// Opened, the window gives the focus to an enabled control: the list when it has a file.
TEST_F(TheEditWindow, focusesAnEnabledControlWhenOpened) {
  const struct {
    const char* name;
    std::optional<Bytes> video;
  } cases[] = {{"no file", std::nullopt}, {"a film", Film()}, {"an interlaced file", Interlaced()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    TempDir dir;
    if (c.video) Place(dir, *c.video);
    Open();
    const HWND focused = ::GetFocus();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(::IsChild(form3->Handle(), focused));
    EXPECT_TRUE(::IsWindowEnabled(focused) && ::IsWindowVisible(focused));
    EXPECT_EQ(focused == form3->FileList, c.video.has_value());
  }
}

// What each file allows, before any click: an operation it cannot take is disabled and never
// left checked, the other one checked instead; options of an operation refused are disabled; the
// reason is on one line and whole in the label's tooltip.
TEST_F(TheEditWindow, offersWhatTheSelectedFilesCanTakeAndSaysWhy) {
  const struct {
    const char* name;
    Bytes video;
    bool apply;
    bool remove;
    const char* reason;  // part of why apply is refused
  } cases[] = {
      {"a film", Film(), true, false, ""},
      {"soft pulldown", Telecined(), false, true, "--remove"},
      {"MPEG-1", Mpeg1(), false, false, "MPEG-1"},
  };
  Open();
  MessageBoxWatcher watcher;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string video = Place(dir, c.video);
    EXPECT_EQ(::IsWindowEnabled(form3->ApplyRadio) != FALSE, c.apply);
    EXPECT_EQ(::IsWindowEnabled(form3->RemoveRadio) != FALSE, c.remove);
    EXPECT_EQ(IsChecked(form3->ApplyRadio), c.apply);
    // Removal is never chosen in place of a greyed apply: Run would do what no one chose.
    EXPECT_FALSE(IsChecked(form3->RemoveRadio));
    EXPECT_EQ(::IsWindowEnabled(form3->ToRateCombo) != FALSE, c.apply);
    EXPECT_EQ(::IsWindowEnabled(form3->TopFirstRadio) != FALSE, c.apply);
    EXPECT_FALSE(IsChecked(form3->TopFirstRadio) && !::IsWindowEnabled(form3->TopFirstRadio));
    EXPECT_EQ(::IsWindowEnabled(form3->RunButton) != FALSE, c.apply);
    const std::string reason = form3->TooltipText(form3->ApplyReason);
    EXPECT_TRUE(Has(reason, c.reason)) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);
    EXPECT_FALSE(Has(win32::WindowText(form3->ApplyReason), "\n"));
    if (!c.apply && !c.remove) {
      Click(form3->RunButton);  // a refused Run changes nothing
      EXPECT_EQ(ReadFile(video), c.video);
    }
  }
}

// The header fields page: its settings are disabled where no selected file can take them.
TEST_F(TheEditWindow, disablesTheHeaderFieldsWhereNoFileTakesThem) {
  Open();
  TempDir dir;
  Drop(dir, {{"broken.m2v", Bytes(1000, 0)}});
  form3->ShowPage(win32::EditPage::kFields);
  EXPECT_FALSE(::IsWindowEnabled(form3->AspectCombo));
  EXPECT_FALSE(::IsWindowEnabled(form3->BitRateEdit));
  EXPECT_FALSE(::IsWindowEnabled(form3->RunButton));
  EXPECT_FALSE(win32::WindowText(form3->SetFieldsReason).empty());

  Drop(dir, {{"film.m2v", Film()}});
  EXPECT_TRUE(::IsWindowEnabled(form3->AspectCombo));
  EXPECT_TRUE(::IsWindowVisible(form3->AspectCombo));
  EXPECT_FALSE(::IsWindowVisible(form3->ToRateCombo));  // another page's
}

// The strip paints the sections in their colours, and tells what lies under the pointer.
TEST_F(TheEditWindow, drawsTheSelectedFilesTimeline) {
  Open();
  const auto count = [&](uint32_t rgb) {
    const HWND strip = form3->Timeline.Handle();
    RECT client{};
    ::GetClientRect(strip, &client);
    const HDC screen = ::GetDC(strip);
    const HDC dc = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::PrintWindow(strip, dc, PW_CLIENTONLY);
    int pixels = 0;
    const COLORREF wanted = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    for (int y = 0; y < client.bottom; ++y) {
      for (int x = 0; x < client.right; ++x) pixels += ::GetPixel(dc, x, y) == wanted;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(strip, screen);
    return pixels;
  };
  const uint32_t green = app::ColourOf(app::SectionKind::kRepeatedFields);
  const uint32_t blue = app::ColourOf(app::SectionKind::kProgressive);
  const struct {
    const char* name;
    Bytes video;
    bool green;
    bool blue;
  } cases[] = {{"soft pulldown", Telecined(), true, false}, {"a film", Film(), false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Place(dir, c.video);
    ASSERT_TRUE(form3->Timeline.HasTimeline());
    EXPECT_EQ(count(green) > 0, c.green);
    EXPECT_EQ(count(blue) > 0, c.blue);
  }
  EXPECT_EQ(win32::WindowText(form3->TimelineInfo), app::TimelineLegend());
  ::SendMessageW(form3->Timeline.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(
      Has(win32::WindowText(form3->TimelineInfo), app::SectionName(app::SectionKind::kProgressive)))
      << win32::WindowText(form3->TimelineInfo);
  ::SendMessageW(form3->Timeline.Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(win32::WindowText(form3->TimelineInfo), app::TimelineLegend());
  // By keys: the strip focused tells what lies at its mark, which the arrow keys move.
  ::SetFocus(form3->Timeline.Handle());
  const std::string at_start = win32::WindowText(form3->TimelineInfo);
  EXPECT_TRUE(Has(at_start, app::SectionName(app::SectionKind::kProgressive))) << at_start;
  EXPECT_TRUE(Has(at_start, "GOP 1 ")) << at_start;
  ::SendMessageW(form3->Timeline.Handle(), WM_KEYDOWN, VK_END, 0);
  const std::string at_end = win32::WindowText(form3->TimelineInfo);
  EXPECT_TRUE(Has(at_end, app::SectionName(app::SectionKind::kProgressive))) << at_end;
  EXPECT_FALSE(Has(at_end, "GOP 1 ")) << at_end;  // the first GOP's mark lies far behind
  ::SetFocus(form3->FileList);
  EXPECT_EQ(win32::WindowText(form3->TimelineInfo), app::TimelineLegend());

  MessageBoxWatcher watcher;
  SelectAll();
  Click(form3->RemoveFilesButton);
  EXPECT_FALSE(form3->Timeline.HasTimeline());
  EXPECT_EQ(count(green) + count(blue), 0);
}

// A click on a column's header sorts the list by it, a second click the other way round.
TEST_F(TheEditWindow, sortsTheListByTheColumnClicked) {
  Open();
  TempDir dir;
  StreamBuilder at25;
  at25.Sequence(3).Film(1, 4);
  Drop(dir, {{"b.m2v", Film()}, {"a.m2v", at25.bytes()}, {"c.m2v", Telecined()}});
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"b.m2v", "a.m2v", "c.m2v"}));
  const auto click = [&](app::RowColumn column) {
    NMLISTVIEW header{};
    header.hdr.hwndFrom = form3->FileList;
    header.hdr.idFrom = win32::kFileListId;
    header.hdr.code = LVN_COLUMNCLICK;
    header.iItem = -1;
    header.iSubItem = static_cast<int>(column);
    ::SendMessageW(form3->Handle(), WM_NOTIFY, win32::kFileListId,
                   reinterpret_cast<LPARAM>(&header));
  };
  click(app::RowColumn::kName);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"a.m2v", "b.m2v", "c.m2v"}));
  click(app::RowColumn::kName);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"c.m2v", "b.m2v", "a.m2v"}));
  click(app::RowColumn::kDeclared);  // 23.976, 25, 29.97
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"b.m2v", "a.m2v", "c.m2v"}));
  // A row added takes its place in the order.
  Drop(dir, {{"d.m2v", Film()}});
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"b.m2v", "d.m2v", "a.m2v", "c.m2v"}));

  // Delete takes the selected files (the one just added) off the list.
  ::SetFocus(form3->FileList);
  ::SendMessageW(form3->FileList, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"b.m2v", "a.m2v", "c.m2v"}));
}

// Every control is reached by Tab, each labelled one right after its label (the name a screen
// reader gives it), and Tab leaves the summary as it leaves any other control.
TEST_F(TheEditWindow, reachesEveryControlByTabAfterItsLabel) {
  Open();
  TempDir dir;
  Drop(dir, {{"film.m2v", Film()}});
  const std::pair<HWND, const char*> labelled[] = {
      {form3->FileList, app::kFilesCaption},
      {form3->Timeline.Handle(), app::kTimelineCaption},
      {form3->SummaryMemo, app::kSummaryCaption},
      {form3->ToRateCombo, app::kToRateCaption},
      {form3->FromRateCombo, app::kFromRateCaption},
      {form3->DropFrameCombo, app::kDropFrameCaption},
      {form3->StartEdit, app::kStartCaption},
      {form3->AspectCombo, app::kAspectCaption},
      {form3->DisplaySizeEdit, app::kDisplaySizeCaption},
      {form3->BitRateEdit, app::kBitRateCaption},
      {form3->VbvEdit, app::kVbvCaption},
      {form3->ColourCombo, app::kColourCaption},
  };
  for (const auto& [control, caption] : labelled) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(win32::WindowText(::GetWindow(control, GW_HWNDPREV)), caption);
  }
  EXPECT_EQ(win32::WindowText(form3->Timeline.Handle()), app::kTimelineCaption);

  const auto reached = [&] {
    std::vector<HWND> stops;
    HWND at = form3->FileList;
    do {
      stops.push_back(at);
      at = ::GetNextDlgTabItem(form3->Handle(), at, FALSE);
    } while (at != nullptr && at != form3->FileList && stops.size() < 100);
    return stops;
  };
  const auto has = [](const std::vector<HWND>& stops, HWND control) {
    return std::find(stops.begin(), stops.end(), control) != stops.end();
  };
  std::vector<HWND> stops = reached();
  for (HWND control : {form3->AddButton, form3->RemoveFilesButton, form3->Timeline.Handle(),
                       form3->SummaryMemo, form3->Pages, form3->ApplyRadio, form3->ToRateCombo,
                       form3->FromRateCombo, form3->TopFirstRadio, form3->RunButton}) {
    EXPECT_TRUE(has(stops, control)) << win32::WindowText(control);
  }
  EXPECT_FALSE(has(stops, form3->StartEdit));  // on a page not shown
  form3->ShowPage(win32::EditPage::kTimeCodes);
  stops = reached();
  EXPECT_TRUE(has(stops, form3->DropFrameCombo));
  EXPECT_TRUE(has(stops, form3->StartEdit));
  form3->ShowPage(win32::EditPage::kFields);
  stops = reached();
  for (HWND control : {form3->AspectCombo, form3->DisplaySizeEdit, form3->BitRateEdit,
                       form3->VbvEdit, form3->ColourCombo}) {
    EXPECT_TRUE(has(stops, control)) << win32::WindowText(::GetWindow(control, GW_HWNDPREV));
  }

  ::SetFocus(form3->SummaryMemo);
  ::PostMessageW(form3->SummaryMemo, WM_KEYDOWN, VK_TAB, 0);
  form3->ProcessMessages();
  EXPECT_EQ(::GetFocus(), form3->Pages);
}

// Each operation through the controls, undone to the same bytes: the real encoder's telecined
// stream taken apart, pulled down again by Enter, and undone.
TEST_F(TheEditWindow, appliesRemovesAndUndoesOnTheCurrentFile) {
  TempDir dir;
  const Bytes before = ReadFile(TOLVA_FIXTURES "/mpeg2_352x480_film_pulldown.m2v");
  Open();
  const std::string video = Drop(dir, {{"telecined.m2v", before}}).front();
  EXPECT_TRUE(Has(Summary(), "宣言されたフレームレート: 29.97fps")) << Summary();
  EXPECT_FALSE(::IsWindowEnabled(form3->ApplyRadio));
  EXPECT_FALSE(IsChecked(form3->RemoveRadio));  // until the user chooses it
  EXPECT_FALSE(::IsWindowEnabled(form3->RunButton));
  Click(form3->RemoveRadio);
  EXPECT_TRUE(IsChecked(form3->RemoveRadio));

  MessageBoxWatcher watcher;
  Click(form3->RunButton);
  EXPECT_TRUE(Has(Summary(), "宣言されたフレームレート: 23.976fps")) << Summary();
  ASSERT_TRUE(::IsWindowEnabled(form3->ApplyRadio));

  Click(form3->ApplyRadio);
  Click(form3->BottomFirstRadio);
  form3->ShowPage(win32::EditPage::kTimeCodes);
  win32::SetWindowText(form3->StartEdit, "01:00:00:00");
  form3->ShowPage(win32::EditPage::kPulldown);
  ASSERT_TRUE(::IsWindowEnabled(form3->RunButton)) << win32::WindowText(form3->RunReasonLabel);
  ::SetFocus(form3->ToRateCombo);
  ::PostMessageW(form3->ToRateCombo, WM_KEYDOWN, VK_RETURN, 0);
  form1->ProcessMessages();  // Enter runs
  EXPECT_TRUE(Has(Summary(),
                  "取り消せる操作: pulldown --to 29.97 --bottom-field-first --start 01:00:00:00"))
      << Summary();

  Click(form3->UndoLastButton);
  EXPECT_TRUE(Has(Summary(), "宣言されたフレームレート: 23.976fps")) << Summary();
  Click(form3->UndoAllButton);
  EXPECT_EQ(ReadFile(video), before);
  EXPECT_FALSE(::IsWindowEnabled(form3->UndoLastButton));
  EXPECT_EQ(watcher.Texts(), std::vector<std::string>(4, "終わりました"));
}

// While one window's operation runs, the other's operation buttons wait, and the other way
// round; the messages of the edit window are its own. Esc does not hide the window while its
// operation runs, nor once it has ended.
TEST_F(TheEditWindow, runsOneOperationAtATimeAcrossTheWindows) {
  TempDir dir;
  Place(dir, Film());
  Open();
  MessageBoxWatcher watcher;
  std::vector<bool> enabled;
  HWND owner = nullptr;
  watcher.on_box = [&](HWND box) {
    owner = ::GetWindow(box, GW_OWNER);
    enabled = {::IsWindowEnabled(form1->Button2) != FALSE,
               ::IsWindowEnabled(form1->Button3) != FALSE,
               ::IsWindowEnabled(form3->RunButton) != FALSE,
               ::IsWindowEnabled(form3->UndoLastButton) != FALSE};
    PostClick(form1->Button2);
    // Esc, from the list as from the summary, through the program's pump while the operation
    // runs: the window stays.
    ::PostMessageW(form3->FileList, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(form3->SummaryMemo, WM_KEYDOWN, VK_ESCAPE, 0);
    form3->ProcessMessages();
    EXPECT_TRUE(::IsWindowVisible(form3->Handle()));
  };
  Click(form3->RunButton);
  Pump();
  EXPECT_EQ(owner, form3->Handle());
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(watcher.Texts(), std::vector<std::string>{"終わりました"});  // no conversion ran
  EXPECT_TRUE(::IsWindowEnabled(form1->Button2));
  EXPECT_TRUE(::IsWindowEnabled(form3->UndoLastButton));
  EXPECT_TRUE(::IsWindowVisible(form3->Handle()));

  std::string reason;
  watcher.on_box = [&](HWND) {
    enabled = {::IsWindowEnabled(form3->RunButton) != FALSE,
               ::IsWindowEnabled(form3->UndoLastButton) != FALSE};
    reason = win32::WindowText(form3->RunReasonLabel);
  };
  Click(form1->RadioButton2);
  Click(form1->Button2);  // declares 24
  Pump();                 // the window reads the file again
  EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
  EXPECT_EQ(reason, "ほかの操作が終わるのを待っています");
  EXPECT_TRUE(Has(Summary(), "宣言されたフレームレート: 24fps")) << Summary();
  EXPECT_TRUE(::IsWindowEnabled(form3->UndoLastButton));
}

// Input during a long write of the edit window is handled as it comes: clicks on Run, on Undo
// and on the main window's Run start nothing, Esc and the close box hide the window only once
// the operation has ended, and a key pressed after the write's last bytes does not close the
// message that ends it, which stays until the user answers it.
TEST_F(TheEditWindow, handlesInputDuringALongWrite) {
  TempDir dir;
  StreamBuilder builder;
  builder.Sequence(1).Film(2000, 12);
  const Bytes film = builder.bytes();
  const std::string video = Place(dir, film);
  Open();
  const Analysed analysed = Analyse(film);
  const Bytes pulled = Applied(film, PlanPulldown(analysed.report, analysed.layout, To(4)));
  ASSERT_TRUE(::IsWindowEnabled(form3->RunButton)) << win32::WindowText(form3->RunReasonLabel);

  bool writing = false;
  bool posted = false;
  bool pressed = false;
  std::vector<bool> at_full_gauge;  // input left unhandled, and the window visible
  const MessageSpy status(form3->StatusLabel, [&](UINT message, LPARAM lparam) {
    if (message != WM_SETTEXT) return;
    const bool now_writing =
        std::wstring(reinterpret_cast<const wchar_t*>(lparam)) == L"書き込み中";
    if (writing && !now_writing) {
      PressKey(VK_ESCAPE);  // the bytes are written and flushed: no pump of the write is left
      pressed = true;
    }
    writing = now_writing;
  });
  const MessageSpy gauge(form3->Gauge.Handle(), [&](UINT message, LPARAM) {
    if (message != WM_PAINT || !writing) return;
    if (form3->Gauge.Progress() >= 50 && !posted) {
      posted = true;
      PostClick(form3->RunButton);
      PostClick(form3->UndoLastButton);
      PostClick(form1->Button2);
      ::PostMessageW(form3->StartEdit, WM_KEYDOWN, VK_ESCAPE, 0);
      ::PostMessageW(form3->Handle(), WM_CLOSE, 0, 0);
    }
    if (form3->Gauge.Progress() == 100 && at_full_gauge.empty()) {
      at_full_gauge = {InputQueuedFor(form3->Handle()) || InputQueuedFor(form1->Handle()),
                       ::IsWindowVisible(form3->Handle()) != FALSE};
    }
  });
  MessageBoxWatcher watcher;
  bool visible_under_box = false;
  watcher.on_box = [&](HWND) { visible_under_box = ::IsWindowVisible(form3->Handle()) != FALSE; };
  ::SetFocus(form3->ApplyRadio);
  Click(form3->RunButton);
  Pump();

  EXPECT_TRUE(posted);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(at_full_gauge, (std::vector<bool>{false, true}));
  EXPECT_EQ(watcher.Texts(), std::vector<std::string>{"終わりました"});
  EXPECT_TRUE(visible_under_box);
  EXPECT_FALSE(::IsWindowVisible(form3->Handle()));
  EXPECT_EQ(ReadFile(video), pulled);
  EXPECT_EQ(JournaledOperations(video), std::vector<std::string>{"pulldown --to 29.97"});
  EXPECT_EQ(form1->PanelText(0), "");  // no conversion either
}

// Every control of a window.
std::vector<HWND> ControlsOf(HWND window) {
  std::vector<HWND> controls;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  return controls;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

HFONT FontHandleOf(HWND control) {
  return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
}

LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  ::GetObjectW(FontHandleOf(control), sizeof(font), &font);
  return font;
}

// What a control shows: its text, and a drop-down list's items.
std::vector<std::wstring> TextsOf(HWND control) {
  std::vector<std::wstring> texts = {platform::Utf8ToWide(win32::WindowText(control))};
  if (ClassOf(control) != WC_COMBOBOXW) return texts;
  const auto count = ::SendMessageW(control, CB_GETCOUNT, 0, 0);
  for (WPARAM i = 0; i < static_cast<WPARAM>(count); ++i) {
    std::wstring item(static_cast<size_t>(::SendMessageW(control, CB_GETLBTEXTLEN, i, 0)), L'\0');
    ::SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    texts.push_back(item);
  }
  return texts;
}

// The characters of `text` that the control's font has no glyph for, and the face it was given.
std::string MissingGlyphs(HWND control, const std::wstring& text) {
  const HDC dc = ::GetDC(control);
  const HGDIOBJ old = ::SelectObject(dc, FontHandleOf(control));
  std::vector<WORD> glyphs(text.size());
  ::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, face);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  std::wstring missing;
  for (size_t i = 0; i < text.size(); ++i) {
    if (glyphs[i] == 0xFFFF) missing += text[i];
  }
  return missing.empty() ? "" : platform::WideToUtf8(missing + L" in " + face);
}

// The face and height a window's text has at `dpi`: the designed Japanese face at 12 design
// pixels, or the system's UI font as the system gives it for that DPI.
std::pair<std::wstring, LONG> WindowFace(Language language, int dpi) {
  if (language == Language::kJapanese) return {L"ＭＳ Ｐゴシック", -win32::Scale(12, dpi)};
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                               static_cast<UINT>(dpi));
  return {metrics.lfMessageFont.lfFaceName, metrics.lfMessageFont.lfHeight};
}

// Every control of every window shows its text in the interface language's font, which has a
// glyph for each character: the designed Japanese face in Japanese; in English the system's
// UI font, which an English Windows has where it may lack the Japanese face. Both follow the
// window's DPI.
TEST_F(TheEditWindow, showEveryTextInItsLanguagesFontWithAGlyphForEachCharacter) {
  struct BackToJapanese {
    ~BackToJapanese() { SetLanguage(Language::kJapanese); }
  } back;
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    SCOPED_TRACE(language == Language::kEnglish ? "English" : "Japanese");
    SetLanguage(language);
    TearDown();
    SetUp();
    Open();
    form1->About1Click();
    for (const HWND window : {form1->Handle(), form2->Handle(), form3->Handle()}) {
      const auto [face, height] = WindowFace(language, win32::DpiOf(window));
      for (const HWND control : ControlsOf(window)) {
        SCOPED_TRACE(win32::WindowText(window) + ": " + platform::WideToUtf8(ClassOf(control)) +
                     " " + win32::WindowText(control));
        // What draws no text needs no font: arrows (a tab control's), a timeline Tolva paints.
        const bool textless =
            ClassOf(control) == UPDOWN_CLASSW || ClassOf(control) == L"TolvaTimeline";
        if (FontHandleOf(control) == nullptr && textless) continue;
        const LOGFONTW font = FontOf(control);
        EXPECT_EQ(platform::WideToUtf8(font.lfFaceName), platform::WideToUtf8(face));
        // The About window's title is larger: 16 design pixels to the others' 12.
        EXPECT_EQ(font.lfHeight, control == form2->Label1 ? ::MulDiv(height, 16, 12) : height);
        for (const std::wstring& text : TextsOf(control)) {
          EXPECT_EQ(MissingGlyphs(control, text), "") << platform::WideToUtf8(text);
        }
      }
    }
    RECT suggested = OuterRect(form1->Handle());
    ::SendMessageW(form1->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(FontOf(form1->Button1).lfHeight, WindowFace(language, 144).second);
  }
}

TEST(TheCommandLine, namesTheFirstFileMadeAbsolute) {
  wchar_t current[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring here(current);
  if (here.back() != L'\\') here += L'\\';
  const std::pair<std::vector<std::wstring>, std::optional<std::wstring>> cases[] = {
      {{L"tolva.exe"}, std::nullopt},
      {{L"tolva.exe", L"C:\\映画\\a.m2v", L"C:\\b.m2v"}, L"C:\\映画\\a.m2v"},
      {{L"tolva.exe", L"movie.m2v"}, here + L"movie.m2v"},
      {{L"tolva.exe", L"--", L"-dash.m2v"}, here + L"-dash.m2v"},
  };
  for (const auto& [arguments, file] : cases) {
    const std::optional<std::string> found = win32::ReadCommandLine(arguments).file;
    ASSERT_EQ(found.has_value(), file.has_value()) << arguments.size();
    if (file) {
      EXPECT_EQ(*found, platform::WideToUtf8(*file));
    }
  }
}

// As tolva's: options answered or refused, never taken as a file; "/x" is an option here.
TEST(TheCommandLine, answersAndRefusesOptionsAsOnLinux) {
  using Action = app::WindowCommandLine::Action;
  const std::pair<std::vector<std::wstring>, Action> cases[] = {
      {{L"tolva.exe", L"--help"}, Action::kHelp},
      {{L"tolva.exe", L"/?"}, Action::kHelp},
      {{L"tolva.exe", L"a.m2v", L"--version"}, Action::kVersion},
      {{L"tolva.exe", L"/x", L"-y", L"C:\\a.m2v"}, Action::kUsageError},
      {{L"tolva.exe", L"--", L"--help"}, Action::kOpen},
  };
  for (const auto& [arguments, action] : cases) {
    EXPECT_EQ(win32::ReadCommandLine(arguments).action, action) << arguments.size();
  }
  EXPECT_EQ(win32::ReadCommandLine({L"tolva.exe", L"/x"}).text, "不明なオプション '/x' です");
}

TEST_F(TheWindows, scaleTheirLayoutWithTheMonitorsDpi) {
  for (const int dpi : {192, 144, 96}) {
    SCOPED_TRACE(dpi);
    RECT suggested = OuterRect(form1->Handle());
    ::SendMessageW(form1->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    ::GetClientRect(form1->Handle(), &client);
    EXPECT_EQ(client.right, ::MulDiv(434, dpi, 96));
    EXPECT_EQ(client.bottom, ::MulDiv(207, dpi, 96));
    const RECT button = ClientRectOf(form1->Button1, form1->Handle());
    EXPECT_EQ(button.left, ::MulDiv(352, dpi, 96));
    EXPECT_EQ(button.right - button.left, ::MulDiv(75, dpi, 96));
    const RECT gauge = ClientRectOf(form1->Gauge1.Handle(), form1->Handle());
    EXPECT_EQ(gauge.top, dpi);  // 96 design pixels
  }
}

TEST_F(TheEditWindow, scalesItsLayoutAndPagesWithTheMonitorsDpi) {
  Open();
  for (const int dpi : {144, 96}) {
    SCOPED_TRACE(dpi);
    RECT suggested = OuterRect(form3->Handle());
    ::SendMessageW(form3->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    ::GetClientRect(form3->Handle(), &client);
    // The height only where the screen has room for it: a window never grows past the screen.
    EXPECT_EQ(client.right, ::MulDiv(app::kEditClientWidth, dpi, 96));
    if (::MulDiv(app::kEditClientHeight + 40, dpi, 96) < ::GetSystemMetrics(SM_CYSCREEN)) {
      EXPECT_EQ(client.bottom, ::MulDiv(app::kEditClientHeight, dpi, 96));
    }
    const RECT list = ClientRectOf(form3->FileList, form3->Handle());
    EXPECT_EQ(list.right - list.left, ::MulDiv(app::kFileListRect.width, dpi, 96));
    // A page's control below the tabs, within the pages' rectangle.
    const RECT apply = ClientRectOf(form3->ApplyRadio, form3->Handle());
    EXPECT_GT(apply.top, ::MulDiv(app::kPagesRect.top + app::kApplyRect.top, dpi, 96));
    EXPECT_LT(apply.bottom, ::MulDiv(app::kPagesRect.top + app::kPagesRect.height, dpi, 96));
    const RECT run = ClientRectOf(form3->RunButton, form3->Handle());
    EXPECT_EQ(run.top, ::MulDiv(app::kRunRect.top, dpi, 96));
  }
}

}  // namespace
}  // namespace tolva::test
