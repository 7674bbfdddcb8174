#include "conversion/frame_rate_rewrite.h"

#include <charconv>
#include <optional>
#include <string>

#include "conversion/main_window_operations.h"
#include "conversion/restore_file.h"
#include "conversion/restore_reader.h"
#include "operation/operation_texts.h"
#include "operation/restore_file_path.h"
#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "platform/file_attributes.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kNoSequenceHeader[] = N_("シーケンスヘッダが見つかりません");
constexpr char kNoTargetChosen[] = N_("変換先のフレームレートが選ばれていません");
constexpr char kConverting[] = N_("%sを%sに変換中です");
constexpr char kConverted[] = N_("%sを%sに変換しました");
constexpr char kOtherVideosRestoreFile[] = N_(
    "復元ファイル %s はこの映像の位置を記録していません (名前の同じ別の映像のものです)。変換すると"
    "元に戻せなくなるため、変換しませんでした。その映像を先に復元するか、どちらかの名前を変えて"
    "ください");

// "29.97fpsを23.976fpsに変換中です" and the like: the old rate, then the target.
std::string ConversionText(const ScanResult& scan, const char* format) {
  return Format(Tr(format), {scan.old_rate_name, scan.target.name});
}

platform::Error ChangedSinceScan(const std::string& path) {
  return platform::Error(Format(Tr("ファイル %s は読み込みの後に変更されました"), {path}));
}

std::optional<uint64_t> ParsePosition(const std::string& line) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end != line.data() + line.size() || line.empty()) return std::nullopt;
  return value;
}

// Whether the restore file already at `restore_path` records this video: the positions it
// lists are those the scan found (a second conversion of one video finds the same headers).
// Another video whose name differs only in its extension (movie.m2v, movie.ts) shares the
// restore file's name; a record that cannot be read is not taken for this video's either.
bool RecordsThisVideo(const std::string& restore_path, const MainWindowOperations& form) {
  try {
    platform::SharedReadFile file(restore_path);
    RestoreFileReader reader(file);
    reader.ReadRestoreByte();
    const int count = form.OffsetLineCount();
    for (int k = 0; k < count; ++k) {
      const std::optional<int64_t> position = reader.NextPosition();
      if (!position || *position < 0 ||
          ParsePosition(form.GetOffsetLine(k)) != static_cast<uint64_t>(*position)) {
        return false;
      }
    }
    return !reader.NextPosition();
  } catch (const platform::Error&) {
    return false;
  }
}

// The old byte's aspect-ratio bits are kept; only the frame_rate_code changes.
uint8_t NewByte(uint8_t old_byte, int target_code) {
  return static_cast<uint8_t>((old_byte & 0xF0) + target_code);
}

}  // namespace

RewriteEnd RewriteFrameRate(MainWindowOperations& form, const ScanResult& scan) {
  if (!scan.header_found) {
    form.SetPanelText(0, Tr(kNoSequenceHeader));
    return RewriteEnd::kNoHeader;
  }
  if (!IsChoosableRate(scan.target.code)) throw platform::Error(Tr(kNoTargetChosen));
  if (platform::IsReadOnly(scan.path)) {
    form.ShowMessage(Tr(kReadOnlyFile));
    form.SetPanelText(0, "");
    form.SetPanelText(1, "");
    return RewriteEnd::kReadOnly;
  }

  auto video =
      platform::ExclusiveFile::Open(scan.path, platform::ExclusiveFile::Access::kReadWrite);
  // Another file under the same name, or one written since the scan, may hold other bytes at
  // the listed positions: nothing is written then.
  if (video.Identity() != scan.identity) throw ChangedSinceScan(scan.path);
  if (const std::string restore_path = RestoreFilePath(scan.path);
      platform::FileExists(restore_path) && !RecordsThisVideo(restore_path, form)) {
    form.ShowMessage(Format(Tr(kOtherVideosRestoreFile), {restore_path}));
    form.SetPanelText(0, "");
    form.SetPanelText(1, "");
    return RewriteEnd::kOtherVideosRestoreFile;
  }
  form.SetPanelText(0, ConversionText(scan, kConverting));

  // The record of the original comes first: once it is on the disk, nothing below can lose it.
  form.InsertOffsetLine(0, std::to_string(scan.old_byte));
  const RestoreFileWrite record = WriteRestoreFile(form, scan.path);

  const uint8_t new_byte = NewByte(scan.old_byte, scan.target.code);
  const int count = form.OffsetLineCount() - 1;  // line 0 holds the old byte
  for (int k = 1; k <= count; ++k) {
    form.SetProgress(static_cast<int>(int64_t{k} * 100 / count));
    const std::string line = form.GetOffsetLine(k);
    const std::optional<uint64_t> position = ParsePosition(line);
    if (!position) throw platform::ConversionError(line);
    // Every line came from the scan of this very file, so each lies inside it; the test keeps
    // a list changed behind our back from writing past the end.
    if (*position >= scan.size) continue;
    video.WriteByteAt(*position, new_byte);
  }
  // "Done" is said only once the new bytes are on the disk, not in its cache alone.
  video.Flush();
  video.Close();

  if (record == RestoreFileWrite::kAlreadyThere) form.ShowMessage(Tr(kRestoreFileExists));
  form.SetPanelText(0, ConversionText(scan, kConverted));
  form.ShowMessage(Tr(kFinished));
  return RewriteEnd::kConverted;
}

}  // namespace tolva
