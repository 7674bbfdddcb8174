#include "app/win32/file_drop.h"

#include "platform/wide_path.h"

namespace tolva::win32 {

std::optional<std::string> TakeFirstDroppedPath(HDROP drop) {
  struct Finish {
    HDROP drop;
    ~Finish() { ::DragFinish(drop); }
  } finish{drop};
  if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return std::nullopt;
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  path.resize(::DragQueryFileW(drop, 0, path.data(), length + 1));
  return platform::WideToUtf8(path);
}

void RemoveQueuedInput(std::initializer_list<HWND> controls) {
  MSG message;
  for (HWND control : controls) {
    while (::PeekMessageW(&message, control, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&message, control, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
  }
}

}  // namespace tolva::win32
