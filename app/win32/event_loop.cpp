#include "app/win32/event_loop.h"

#include <windows.h>

#include "app/win32/Unit1.h"

namespace tolva::win32 {

void RunEventLoop(TForm1& main_window) {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!main_window.TranslateNavigation(message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

}  // namespace tolva::win32
