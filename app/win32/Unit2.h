// The About window on the Win32 API: name and version, a credit line, and a link to the
// project's home page. Modeless; closing it hides it.
#pragma once

#include <windows.h>

#include <string>

#include "app/win32/system_colours.h"
#include "app/win32/window.h"

namespace tolva::win32 {

class TForm2 : public Window {
 public:
  // Creates the window hidden; FormCreate has run when this returns.
  // Owned by the main window (Form1) when it exists.
  TForm2();
  ~TForm2() override;

  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;

  void FormCreate();
  void Label3Click(HWND sender);
  // What the link opens: the manual, an HTML page.
  const std::string& ManualPath() const { return manual_; }

  // Shows the window; the first time centred over `main`, never at a negative position, and
  // afterwards where it was last.
  void ShowFirstTimeCentredOver(HWND main);

 private:
  // Places the labels, each sized to its text, and sets the fonts for `dpi`.
  void PlaceControls(int dpi) override;
  // The link's click.
  void OnCommand(int id, int code, HWND control) override;
  // Closing hides it; About shows it again where it was.
  void OnClose() override;
  // The link in navy on the background of title-bar text.
  LRESULT OnStaticColour(HDC dc, HWND control) override;
  // The link's hand cursor.
  LRESULT WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

  HFONT font_ = nullptr;
  HFONT title_font_ = nullptr;
  CaptionTextBrush link_background_;
  std::string manual_;
};

}  // namespace tolva::win32

// The About window, created hidden at start-up.
extern tolva::win32::TForm2* Form2;
