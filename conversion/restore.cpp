#include "conversion/restore.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "conversion/main_window_operations.h"
#include "conversion/restore_check.h"
#include "conversion/restore_file.h"
#include "conversion/restore_reader.h"
#include "mpeg/sequence_header.h"
#include "mpeg/start_codes.h"
#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "platform/file_attributes.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kRestoring[] = N_("復元中");
constexpr char kRestoreFinished[] = N_("復元終了");

std::string NoRestoreFileMessage(const std::string& restore_path) {
  return Format(Tr("復元ファイルがありません(%s)"), {restore_path});
}

// A restore file edited by hand, or meant for another video, must not write outside this one.
platform::Error PositionOutsideFile(const std::string& line) {
  return platform::Error(
      Format(Tr("'%s' はファイルの範囲外の位置です"), {platform::PrintableText(line)}));
}

// Nor may it write into picture data: movie.m2v and movie.mpv share one restore file, and the
// positions of one are no headers in the other. Every position must be byte 7 of a header.
platform::Error PositionNotInHeader(const std::string& line) {
  return platform::Error(
      Format(Tr("'%s' はシーケンスヘッダの位置ではありません"), {platform::PrintableText(line)}));
}

bool IsRateByteOfHeader(const platform::ExclusiveFile& video, uint64_t position) {
  if (position < mpeg::kFrameRateByte) return false;
  std::array<uint8_t, mpeg::kStartCodeSize> bytes{};
  return video.ReadAt(position - mpeg::kFrameRateByte, bytes) == bytes.size() &&
         bytes == mpeg::kSequenceHeaderStartCode;
}

// The positions of the restore file, as far as its lines can be read: what the checks before
// the restore look at. A line that cannot be read ends them; the restore itself then stops
// there with its error, as it always has, after the lines before it.
std::vector<uint64_t> ReadablePositions(const platform::ExclusiveFile& video,
                                        const std::string& restore_path) {
  platform::SharedReadFile file(restore_path);
  RestoreFileReader reader(file);
  std::vector<uint64_t> positions;
  try {
    reader.ReadRestoreByte();
    while (const std::optional<int64_t> position = reader.NextPosition()) {
      if (*position < 0 || !IsRateByteOfHeader(video, static_cast<uint64_t>(*position))) break;
      positions.push_back(static_cast<uint64_t>(*position));
    }
  } catch (const platform::Error&) {
    // Told by the restore itself, at that line.
  }
  return positions;
}

}  // namespace

RestoreOutcome RestoreFrameRate(MainWindowOperations& form) {
  const std::string video_path = form.CurrentPath();
  if (video_path.empty()) return RestoreOutcome::kNoCurrentFile;

  const std::string restore_path = RestoreFilePath(video_path);
  if (!platform::FileExists(restore_path)) {
    form.ShowMessage(NoRestoreFileMessage(restore_path));
    return RestoreOutcome::kNoRestoreFile;
  }

  form.SetPanelText(0, Tr(kRestoring));
  form.ProcessMessages();

  // Declared before the video so that the video is closed first, on every way out.
  std::optional<platform::SharedReadFile> restore_file;
  auto video =
      platform::ExclusiveFile::Open(video_path, platform::ExclusiveFile::Access::kReadWrite);
  const uint64_t video_size = video.Size();
  restore_file.emplace(restore_path);

  RestoreFileReader reader(*restore_file);
  const uint8_t old_byte = reader.ReadRestoreByte();
  // The check may read the video once; the restore leaves the gauge alone, and pumps events.
  CheckRestoreFits(video_path, video, ReadablePositions(video, restore_path), old_byte,
                   [&form](int) { form.ProcessMessages(); });
  while (const std::optional<int64_t> position = reader.NextPosition()) {
    if (*position < 0 || static_cast<uint64_t>(*position) >= video_size) {
      throw PositionOutsideFile(reader.LastLine());
    }
    if (!IsRateByteOfHeader(video, static_cast<uint64_t>(*position))) {
      throw PositionNotInHeader(reader.LastLine());
    }
    // A failed write leaves that byte as it was; the others are still restored.
    video.WriteByteAt(static_cast<uint64_t>(*position), old_byte);
  }

  video.Flush();  // the old bytes are on the disk before the restore reports its end
  video.Close();
  restore_file->Close();
  form.SetPanelText(0, Tr(kRestoreFinished));
  return RestoreOutcome::kRestored;
}

}  // namespace tolva
