// The application's event pump: the event loop, which runs until the main window has been
// destroyed, and the pass over what is pending that an operation makes once a pass. Keyboard
// navigation goes to whichever window a message is for (Window::TranslateNavigation).
#pragma once

namespace tolva::win32 {

// Dispatches every event until the program is told to end.
void RunEventLoop();

// Dispatches every event pending now. A WM_QUIT met is posted again and left for the event
// loop, which ends the program once the running operation has returned.
void ProcessPendingMessages();

}  // namespace tolva::win32
