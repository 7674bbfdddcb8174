/*
 * Reads the paths of a shell drop handle as UTF-8 and releases the handle through FinishDrop on
 * every return, and drains the mouse and key messages queued for given controls.
 */
#include "app/win32/file_drop.h"

#include "platform/wide_path.h"

namespace tolva::win32 {

namespace {

std::string DroppedPath(HDROP drop, UINT index) {
  // The length excludes the terminator, so the buffer gets one more character and is cut back to
  // what was copied.
  const UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  path.resize(::DragQueryFileW(drop, index, path.data(), length + 1));
  return platform::WideToUtf8(path);
}

struct FinishDrop {
  HDROP drop;
  ~FinishDrop() { ::DragFinish(drop); }
};

}  // namespace

std::optional<std::string> TakeFirstDroppedPath(HDROP drop) {
  const FinishDrop finish{drop};
  // 0xFFFFFFFF as the index asks for the number of items.
  if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return std::nullopt;
  return DroppedPath(drop, 0);
}

std::vector<std::string> TakeDroppedPaths(HDROP drop) {
  const FinishDrop finish{drop};
  std::vector<std::string> paths;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) paths.push_back(DroppedPath(drop, i));
  return paths;
}

void RemoveQueuedInput(std::initializer_list<HWND> controls) {
  MSG message;
  for (HWND control : controls) {
    // The empty loops only discard; PM_REMOVE takes each matching message off the queue.
    while (::PeekMessageW(&message, control, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&message, control, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
  }
}

}  // namespace tolva::win32
