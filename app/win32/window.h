// What every Tolva window does alike on the Win32 API, as a base each derives from: its class
// registered once with its messages routed to the C++ object, laid out again at its design size
// when the monitor's DPI changes, static controls coloured (the current file's label on the
// background of title-bar text, made again when the system colours change), placed centred over
// another window (or beside it) the first time it is shown, the close box and the commands handed
// to the window, and keyboard navigation between the controls of every window that asks for it,
// from one event pump that names none of them.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "app/win32/system_colours.h"

namespace tolva::win32 {

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }

  // Keyboard navigation between the controls of the window `message` is for (Tab, arrow keys;
  // Enter and Esc where a window has buttons for them), among the windows made with
  // Navigation::kDialogKeys; true when `message` was one.
  static bool TranslateNavigation(MSG& message);

  // Every message of the window, through the window class.
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  enum class Navigation { kNone, kDialogKeys };

  // What the window is made as: its class, icon, title, design client size, owner and menu.
  struct Design {
    const wchar_t* class_name;
    int icon;  // an icon resource of the program
    std::wstring title;
    int client_width;  // at 96 DPI
    int client_height;
    HWND owner = nullptr;
    HMENU menu = nullptr;
    Navigation navigation = Navigation::kNone;
  };

  Window() = default;
  // Destroys the window if the derived one has not (DestroyNow); its late messages get the
  // default handling.
  virtual ~Window();

  // Registers the class once and creates the window, hidden, at its design size.
  void Create(const Design& design);
  // Destroys the window while the derived object can still handle its last messages.
  void DestroyNow();
  // Places the controls and sets the fonts for `dpi`, then sizes the window to its client area.
  void LayOut(int dpi);
  // Draws `label` in window text on the background of title-bar text.
  void ShowOnCaptionTextBackground(HWND label);
  // Centres the window over `over` the first time only; afterwards it stays where the user left
  // it.
  void CentreOnceOver(HWND over);
  // Places the window beside `other` within its monitor's work area the first time only.
  void PlaceOnceBeside(HWND other);

  // Places every control and sets the fonts for `dpi`.
  virtual void PlaceControls(int dpi) = 0;
  // WM_COMMAND: a control's notification `code`, or a menu item (code 0).
  virtual void OnCommand(int id, int code, HWND control) = 0;
  // WM_CLOSE: the close box, Alt+F4.
  virtual void OnClose() = 0;
  // WM_CTLCOLORSTATIC: sets the colours of a static control into `dc` and returns the brush of
  // its background; by default window text on the button face, or on the background of
  // title-bar text for the label given to ShowOnCaptionTextBackground.
  virtual LRESULT OnStaticColour(HDC dc, HWND control);
  // Every other message; by default the default handling.
  virtual LRESULT WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  // Sets `text` on `background` into `dc` and returns `brush`, as OnStaticColour does.
  static LRESULT StaticColours(HDC dc, COLORREF text, COLORREF background, HBRUSH brush);

 private:
  // Moves the window to where `where` puts it, given the other window's rectangle and its own
  // size, the first time only.
  void PlaceOnce(HWND other, const std::function<POINT(const RECT&, SIZE)>& where);

  HWND hwnd_ = nullptr;
  int client_width_ = 0;
  int client_height_ = 0;
  Navigation navigation_ = Navigation::kNone;
  HWND caption_text_label_ = nullptr;
  std::optional<CaptionTextBrush> caption_text_brush_;
  bool placed_ = false;
};

}  // namespace tolva::win32
