// The About window on the Win32 API: name and version, a credit line, and a link to the
// project's home page. Modeless; closing it hides it.
#pragma once

#include <windows.h>

#include <string>

namespace tolva::win32 {

class TForm2 {
 public:
  // Creates the window hidden; FormCreate has run when this returns.
  // Owned by the main window (Form1) when it exists.
  TForm2();
  ~TForm2();
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  HWND Handle() const { return hwnd_; }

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

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // Places the labels, each sized to its text, and sets the fonts for `dpi`.
  void Layout(int dpi);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HFONT title_font_ = nullptr;
  HBRUSH link_brush_ = nullptr;
  COLORREF link_background_ = 0;
  bool placed_ = false;
  std::string manual_;
};

}  // namespace tolva::win32

// The About window, created hidden at start-up.
extern tolva::win32::TForm2* Form2;
