#include "app/win32/Unit2.h"

#include <shellapi.h>

#include <string>

#include "app/manual_location.h"
#include "app/win32/Unit1.h"
#include "app/win32/resources/resource_ids.h"
#include "app/win32/scaling.h"
#include "app/win32/system_colours.h"
#include "app/win32/text.h"
#include "app/win32/window_class.h"
#include "app/win32/window_font.h"
#include "app/window_texts.h"
#include "platform/wide_path.h"

tolva::win32::TForm2* Form2 = nullptr;

namespace tolva::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TolvaAboutWindow";
constexpr int kTitleFontHeight = 16;
constexpr int kLabel3Id = 301;
constexpr COLORREF kNavy = RGB(0, 0, 128);

HWND CreateLabel(HWND parent, const char* text, DWORD style, int id) {
  return ::CreateWindowExW(0, L"STATIC", platform::Utf8ToWide(text).c_str(),
                           WS_CHILD | WS_VISIBLE | SS_NOPREFIX | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

void PlaceSizedToText(HWND label, HFONT font, app::DesignPoint at, int dpi) {
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const std::wstring text = platform::Utf8ToWide(WindowText(label));
  const SIZE size = TextExtent(label, font, text.c_str());
  ::MoveWindow(label, Scale(at.x, dpi), Scale(at.y, dpi), size.cx, size.cy, TRUE);
}

}  // namespace

TForm2::TForm2() {
  Form2 = this;
  RegisterWindowClass(kClassName, &RouteToOwner<TForm2>, TOLVA_ICON_ABOUT,
                      ::GetSysColorBrush(COLOR_BTNFACE));
  // Owned by the main window: hidden with it when it is minimised, above it, and without a
  // taskbar button of its own.
  const HWND owner = Form1 != nullptr ? Form1->Handle() : nullptr;
  hwnd_ =
      ::CreateWindowExW(0, kClassName, platform::Utf8ToWide(Tr(app::kAboutCaption)).c_str(),
                        kFixedWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, app::kAboutClientWidth,
                        app::kAboutClientHeight, owner, nullptr, ::GetModuleHandleW(nullptr), this);
  Label1 = CreateLabel(hwnd_, app::kNameAndVersion, 0, 0);
  Label2 = CreateLabel(hwnd_, Tr(app::kCreditLine), 0, 0);
  Label3 = CreateLabel(hwnd_, "", SS_NOTIFY, kLabel3Id);  // SS_NOTIFY: it reports clicks
  FormCreate();
  Layout(DpiOf(hwnd_));
}

TForm2::~TForm2() {
  if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(title_font_),
                         static_cast<HGDIOBJ>(link_brush_)}) {
    if (object != nullptr) ::DeleteObject(object);
  }
  if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormCreate() {
  // The manual in the window's language beside the program (doc\manual.ja.html), or under
  // share\ where it was installed.
  std::wstring program(MAX_PATH, L'\0');
  program.resize(::GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  manual_ = app::ManualPath(platform::WideToUtf8(program.substr(0, program.find_last_of(L'\\'))));
  SetWindowText(Label3, Tr(app::kManualLinkCaption));
  // The link's colours are drawn in WM_CTLCOLORSTATIC, its hand cursor set in WM_SETCURSOR.
  link_background_ = CaptionTextBackground();
  link_brush_ = ::CreateSolidBrush(link_background_);
}

void TForm2::Layout(int dpi) {
  for (HFONT font : {font_, title_font_}) {
    if (font != nullptr) ::DeleteObject(font);
  }
  font_ = CreateWindowFont(kWindowFontHeight, dpi);
  title_font_ = CreateWindowFont(kTitleFontHeight, dpi);
  PlaceSizedToText(Label1, title_font_, app::kAboutLabel1At, dpi);
  PlaceSizedToText(Label2, font_, app::kAboutLabel2At, dpi);
  PlaceSizedToText(Label3, font_, app::kAboutLabel3At, dpi);
  SetClientSize(hwnd_, Scale(app::kAboutClientWidth, dpi), Scale(app::kAboutClientHeight, dpi));
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void TForm2::Label3Click(HWND) {
  // Nothing is reported when no handler can open the manual.
  ::ShellExecuteW(hwnd_, L"open", platform::Utf8ToWide(manual_).c_str(), nullptr, nullptr, SW_SHOW);
}

void TForm2::ShowFirstTimeCentredOver(HWND main) {
  if (!placed_) {
    RECT over{};
    RECT own{};
    ::GetWindowRect(main, &over);
    ::GetWindowRect(hwnd_, &own);
    const POINT at = CentredIn(over, {own.right - own.left, own.bottom - own.top});
    ::SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    placed_ = true;
  }
  ::ShowWindow(hwnd_, SW_SHOW);
}

LRESULT TForm2::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kLabel3Id && HIWORD(wparam) == STN_CLICKED) {
        Label3Click(reinterpret_cast<HWND>(lparam));
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wparam);
      if (reinterpret_cast<HWND>(lparam) == Label3) {
        ::SetTextColor(dc, kNavy);
        ::SetBkColor(dc, link_background_);
        return reinterpret_cast<LRESULT>(link_brush_);
      }
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wparam) == Label3) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(HIWORD(wparam));
      return 0;
    }
    case WM_CLOSE:
      ::ShowWindow(window, SW_HIDE);  // closing hides it; About shows it again where it was
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tolva::win32
