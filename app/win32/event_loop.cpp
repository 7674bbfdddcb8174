/*
 * Pumps the thread's messages, either all of them until quit or only those pending, letting
 * Window::TranslateNavigation claim navigation keys before translating and dispatching.
 */
#include "app/win32/event_loop.h"

#include <windows.h>

#include "app/win32/window.h"

namespace tolva::win32 {

namespace {

void Dispatch(MSG& message) {
  if (!Window::TranslateNavigation(message)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace

void RunEventLoop() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

void ProcessPendingMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Posted again so that RunEventLoop's GetMessageW still receives the quit and ends its loop.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

}  // namespace tolva::win32
