/*
 * Builds the About window: three static labels, each sized to its text, with window fonts remade
 * for each DPI, the third drawn and handled as a link. The constructor records the instance in
 * Form2 and creates the window, owned by Form1 when it exists. It then creates the labels, runs
 * FormCreate to find the manual and caption the link, and lays out for the window's DPI. A click
 * on the link arrives through OnCommand as STN_CLICKED and opens the manual with the shell;
 * OnStaticColour and WndProc give the label its colour and hand cursor. Closing only hides the
 * window.
 */
#include "app/win32/Unit2.h"

#include <shellapi.h>

#include <string>

#include "app/manual_location.h"
#include "app/win32/Unit1.h"
#include "app/win32/resources/resource_ids.h"
#include "app/win32/scaling.h"
#include "app/win32/text.h"
#include "app/win32/window_font.h"
#include "app/window_texts.h"
#include "platform/wide_path.h"

// Set by the constructor and cleared by the destructor, but only while it still points at the
// instance being destroyed.
tolva::win32::TForm2* Form2 = nullptr;

namespace tolva::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TolvaAboutWindow";
constexpr int kTitleFontHeight = 16;
constexpr int kLabel3Id = 301;
constexpr COLORREF kNavy = RGB(0, 0, 128);

// Each label starts at zero size; PlaceSizedToText gives it its place and size once its font is
// known.
HWND CreateLabel(HWND parent, const char* text, DWORD style, int id) {
  return ::CreateWindowExW(0, L"STATIC", platform::Utf8ToWide(text).c_str(),
                           WS_CHILD | WS_VISIBLE | SS_NOPREFIX | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

// The font is set before the text is measured, so the extent is that of the font the label draws
// with. Only the design position is scaled; the measured size is used as it comes.
void PlaceSizedToText(HWND label, HFONT font, app::DesignPoint at, int dpi) {
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const std::wstring text = platform::Utf8ToWide(WindowText(label));
  const SIZE size = TextExtent(label, font, text.c_str());
  ::MoveWindow(label, Scale(at.x, dpi), Scale(at.y, dpi), size.cx, size.cy, TRUE);
}

}  // namespace

TForm2::TForm2() {
  Form2 = this;
  // Owned by the main window: hidden with it when it is minimised, above it, and without a
  // taskbar button of its own.
  Create({.class_name = kClassName,
          .icon = TOLVA_ICON_ABOUT,
          .title = platform::Utf8ToWide(Tr(app::kAboutCaption)),
          .client_width = app::kAboutClientWidth,
          .client_height = app::kAboutClientHeight,
          .owner = Form1 != nullptr ? Form1->Handle() : nullptr});
  Label1 = CreateLabel(Handle(), app::kNameAndVersion, 0, 0);
  Label2 = CreateLabel(Handle(), Tr(app::kCreditLine), 0, 0);
  Label3 = CreateLabel(Handle(), "", SS_NOTIFY, kLabel3Id);  // SS_NOTIFY: it reports clicks
  FormCreate();
  LayOut(DpiOf(Handle()));
}

// The window and its labels go first, and only then are the fonts they used deleted.
TForm2::~TForm2() {
  DestroyNow();
  for (HFONT font : {font_, title_font_}) {
    if (font != nullptr) ::DeleteObject(font);
  }
  if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormCreate() {
  // The manual in the window's language beside the program (doc\manual.ja.html), or under
  // share\ where it was installed.
  std::wstring program(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the number of characters copied, so the resize drops the padding of
  // nulls.
  program.resize(::GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  // The folder is the path up to its last backslash: "C:\Tools\tolva.exe" gives "C:\Tools". A path
  // with no backslash is kept whole, because find_last_of then gives npos.
  manual_ = app::ManualPath(platform::WideToUtf8(program.substr(0, program.find_last_of(L'\\'))));
  SetWindowText(Label3, Tr(app::kManualLinkCaption));
  // The link's colours are drawn in WM_CTLCOLORSTATIC, its hand cursor set in WM_SETCURSOR.
}

// Runs on each layout. The previous pair of fonts is deleted, and a new pair is made for `dpi`.
void TForm2::PlaceControls(int dpi) {
  for (HFONT font : {font_, title_font_}) {
    if (font != nullptr) ::DeleteObject(font);
  }
  font_ = CreateWindowFont(kWindowFontHeight, dpi);
  title_font_ = CreateWindowFont(kTitleFontHeight, dpi);
  PlaceSizedToText(Label1, title_font_, app::kAboutLabel1At, dpi);
  PlaceSizedToText(Label2, font_, app::kAboutLabel2At, dpi);
  PlaceSizedToText(Label3, font_, app::kAboutLabel3At, dpi);
}

void TForm2::Label3Click(HWND) {
  // Nothing is reported when no handler can open the manual.
  ::ShellExecuteW(Handle(), L"open", platform::Utf8ToWide(manual_).c_str(), nullptr, nullptr,
                  SW_SHOW);
}

void TForm2::ShowFirstTimeCentredOver(HWND main) {
  CentreOnceOver(main);
  ::ShowWindow(Handle(), SW_SHOW);
}

// Only the link's click is acted on; every other command is ignored.
void TForm2::OnCommand(int id, int code, HWND control) {
  if (id == kLabel3Id && code == STN_CLICKED) Label3Click(control);
}

void TForm2::OnClose() { ::ShowWindow(Handle(), SW_HIDE); }

LRESULT TForm2::OnStaticColour(HDC dc, HWND control) {
  if (control == Label3) return link_background_.Colour(dc, kNavy);
  return Window::OnStaticColour(dc, control);
}

LRESULT TForm2::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // For WM_SETCURSOR, wparam is the window under the pointer. Returning TRUE keeps the default
  // handling from putting the arrow back.
  if (message == WM_SETCURSOR && reinterpret_cast<HWND>(wparam) == Label3) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
  }
  return Window::WndProc(window, message, wparam, lparam);
}

}  // namespace tolva::win32
