/*
 * Writes the offset list as the restore file beside a video, one line per entry, leaving any
 * existing file untouched.
 */
#include "conversion/restore_file.h"

#include "conversion/main_window_operations.h"
#include "platform/file_attributes.h"
#include "platform/new_file.h"

namespace tolva {

namespace {
// Every line gets CR LF, the last one included.
constexpr char kLineEnd[] = "\r\n";
}  // namespace

RestoreFileWrite WriteRestoreFile(const MainWindowOperations& form, const std::string& video_path) {
  const std::string path = RestoreFilePath(video_path);
  if (platform::FileExists(path)) return RestoreFileWrite::kAlreadyThere;

  platform::NewFile file(path);
  const int count = form.OffsetLineCount();
  for (int k = 0; k < count; ++k) {
    file.Write(form.GetOffsetLine(k));
    file.Write(kLineEnd);
  }
  // Any commit result other than kCreated is reported as kAlreadyThere, the same as a file found
  // before writing.
  return file.Commit() == platform::NewFile::CommitResult::kCreated
             ? RestoreFileWrite::kWritten
             : RestoreFileWrite::kAlreadyThere;
}

}  // namespace tolva
