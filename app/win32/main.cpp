// tolva.exe start-up: the common controls, the main window, the hidden About and edit windows,
// the file named on the command line, the event loop. The one file that knows every window.
#include <windows.h>

#include <commctrl.h>

#include "app/win32/Unit1.h"
#include "app/win32/Unit2.h"
#include "app/win32/command_line.h"
#include "app/win32/edit_window.h"
#include "app/win32/event_loop.h"
#include "app/win32/text.h"
#include "operation/advice.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const tolva::app::WindowCommandLine command_line =
      tolva::win32::ReadCommandLine(tolva::win32::ProgramArguments());
  if (const std::optional<int> status = tolva::win32::AnswerCommandLine(command_line)) {
    return *status;
  }

  tolva::UseWording(tolva::Wording::kWindow);  // the engine's texts name the windows' controls

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
  ::InitCommonControlsEx(&controls);

  tolva::win32::TForm1 main_window;
  tolva::win32::TForm2 about_window;
  // Attaches itself to the main window: its menu item, its current file, its operations.
  tolva::win32::EditWindow edit_window(main_window, main_window.Handle());
  if (command_line.file) main_window.SetCurrentFile(*command_line.file);  // as a drop would
  main_window.ShowCentred();
  tolva::win32::RunEventLoop();
  return 0;
}
