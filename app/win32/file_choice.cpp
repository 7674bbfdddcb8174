/*
 * Builds the filter list and a large zeroed buffer for a multi-select Open dialog, shows it, and
 * turns what the dialog writes back into UTF-8 paths. VideoPatterns joins the video extensions
 * into the dialog's pattern form, SplitMultipleSelection reads the NUL-separated names, and
 * ChooseVideoFiles ties the two to GetOpenFileNameW.
 */
#include "app/win32/file_choice.h"

#include <commdlg.h>

#include "app/edit_window_layout.h"
#include "operation/video_files.h"
#include "platform/wide_path.h"
#include "text/translation.h"

namespace tolva::win32 {

namespace {

// Room for many names in one folder; the dialog fails with FNERR_BUFFERTOOSMALL beyond it.
constexpr DWORD kSelectionBuffer = 1 << 20;

// "*.m2v;*.m1v;...": the video files, as a drop of a folder takes them.
std::wstring VideoPatterns() {
  std::wstring patterns;
  for (const std::string_view extension : kVideoExtensions) {
    // The separator goes only between patterns, so the list never starts with ';'.
    if (!patterns.empty()) patterns += L';';
    patterns += L"*." + platform::Utf8ToWide(std::string(extension));
  }
  return patterns;
}

}  // namespace

std::vector<std::wstring> SplitMultipleSelection(const std::wstring& buffer) {
  std::vector<std::wstring> parts;
  // Stops at the first empty part, which is the second NUL closing the list, or at the buffer's
  // end.
  for (size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
    const size_t end = buffer.find(L'\0', at);
    // With no further NUL the part runs to the buffer's end.
    parts.push_back(buffer.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    if (end == std::wstring::npos) break;
    at = end + 1;
  }
  // No parts for an empty buffer; one part is the dialog's single full path and is returned as it
  // stands.
  if (parts.size() <= 1) return parts;
  std::wstring folder = parts.front();
  // The folder is never empty, since the loop takes no empty part: "C:\Videos", "a.m2v", "b.m2v"
  // give "C:\Videos\a.m2v" and "C:\Videos\b.m2v".
  if (folder.back() != L'\\') folder += L'\\';  // "C:\" for a drive's root
  std::vector<std::wstring> paths;
  for (size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
  return paths;
}

std::vector<std::string> ChooseVideoFiles(HWND owner) {
  // "name (patterns)" NUL patterns NUL, twice, then a closing NUL.
  const std::wstring videos = platform::Utf8ToWide(Tr(app::kVideoFilesFilter));
  const std::wstring all = platform::Utf8ToWide(Tr(app::kAllFilesFilter));
  const std::wstring patterns = VideoPatterns();
  // The last NUL appended and the terminator of c_str() give the two NULs that end the list.
  std::wstring filter = videos + L" (" + patterns + L")" + L'\0' + patterns + L'\0' + all +
                        L" (*.*)" + L'\0' + L"*.*" + L'\0';
  // Zeroed, so the dialog opens with no file name and the list it writes is NUL-terminated.
  std::wstring buffer(kSelectionBuffer, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  // The index is 1-based: the video pair is the one selected.
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = kSelectionBuffer;
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                 OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  // Cancel and any failure of the dialog both give an empty list.
  if (!::GetOpenFileNameW(&dialog)) return {};
  std::vector<std::string> paths;
  for (const std::wstring& path : SplitMultipleSelection(buffer)) {
    paths.push_back(platform::WideToUtf8(path));
  }
  return paths;
}

}  // namespace tolva::win32
