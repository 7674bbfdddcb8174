// The application's event loop: runs until the main window has been destroyed.
#pragma once

namespace tolva::win32 {

class TForm1;

// Dispatches every event, with keyboard navigation between the main window's controls, until
// the program is told to end.
void RunEventLoop(TForm1& main_window);

}  // namespace tolva::win32
