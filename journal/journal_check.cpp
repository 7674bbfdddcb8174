#include "journal/journal_check.h"

#include <algorithm>

#include "journal/operation_words.h"
#include "mpeg/gop_header.h"
#include "mpeg/picture_coding_extension.h"
#include "mpeg/sequence_extension.h"
#include "mpeg/sequence_header.h"
#include "mpeg/start_codes.h"
#include "operation/advice.h"
#include "operation/byte_change.h"
#include "operation/restore_file_path.h"
#include "platform/errors.h"
#include "platform/file_attributes.h"
#include "text/translation.h"

namespace tolva {

namespace {

// A sequence header's fields: 4 bytes of start code and 8 of fields, matrices aside.
constexpr size_t kSequenceHeaderSize = 12;

// Whether `position` lies in the fields of `stored`: after its start code, within `size` bytes.
bool InsideFields(const StoredBytes& stored, size_t size, uint64_t position) {
  return position >= stored.position + mpeg::kStartCodeSize &&
         position < stored.position + std::min<uint64_t>(size, stored.size);
}

// The last of `items` (in file order) that starts at or before `position`; null before the first.
template <typename Items>
const typename Items::value_type* LastAtOrBefore(const Items& items, uint64_t position) {
  const auto after =
      std::upper_bound(items.begin(), items.end(), position,
                       [](uint64_t p, const auto& item) { return p < item.stored.position; });
  return after == items.begin() ? nullptr : &*std::prev(after);
}

// Whether `position` lies in the fields of the structure of `items` that holds it.
template <typename Items>
bool InsideOne(const Items& items, size_t size, uint64_t position) {
  const auto* item = LastAtOrBefore(items, position);
  return item && InsideFields(item->stored, size, position);
}

// Inside the PTS or DTS field of a video PES packet.
bool InsideTimestampField(const std::vector<demux::PesTimestamps>& timestamps, uint64_t position) {
  constexpr uint64_t kFieldSize = 5;
  const auto after = std::upper_bound(
      timestamps.begin(), timestamps.end(), position,
      [](uint64_t p, const demux::PesTimestamps& t) { return p < t.pts_position; });
  if (after == timestamps.begin()) return false;
  const demux::PesTimestamps& t = *std::prev(after);
  return position < t.pts_position + kFieldSize ||
         (t.dts && position >= t.dts_position && position < t.dts_position + kFieldSize);
}

// Inside the picture coding extension of the last picture that starts at or before `position`.
bool InsideCodingExtension(const StreamLayout& layout, uint64_t position) {
  const LayoutPicture* picture = LastAtOrBefore(layout.pictures, position);
  return picture && picture->coding_stored &&
         InsideFields(*picture->coding_stored, mpeg::kPictureCodingExtensionSize, position);
}

}  // namespace

ChangedBytesVisitor::ChangedBytesVisitor(std::span<const ByteChange> changes) : changes_(changes) {
  found_.reserve(changes.size());
}

bool ChangedBytesVisitor::Visit(const mpeg::Pass& pass) {
  const uint64_t end = pass.start + std::min(pass.chunk, pass.bytes.size());
  while (found_.size() < changes_.size() && changes_[found_.size()].position < end) {
    const uint64_t position = changes_[found_.size()].position;
    if (position < pass.start) return false;  // not in increasing order: no more to find
    found_.push_back(pass.bytes[position - pass.start]);
  }
  return found_.size() < changes_.size();
}

RecordRefused ByteDiffers(uint64_t position, uint8_t found, uint8_t expected) {
  return RecordRefused(Format(Tr("位置 %d のバイトは 0x%s で、記録にある 0x%s ではありません"),
                              {std::to_string(position), HexByte(found), HexByte(expected)}));
}

std::string WithRestoreHint(const std::string& message, const std::string& video_path) {
  if (!platform::FileExists(RestoreFilePath(video_path))) return message;
  return Format(Worded(N_("%s。フレームレートを変換したあとなら、先に restore で戻してください"),
                       N_("%s。フレームレートを変換したあとなら、先にメインウィンドウの「復元」で"
                          "戻してください")),
                {message});
}

void RequireRecordFits(const std::string& video_path, const UndoJournal& journal,
                       const JournalEntry& entry, std::span<const ByteChange> changes,
                       std::span<const uint8_t> found, const VideoState& state, bool pending) {
  const std::string video = platform::PrintableText(video_path);
  const std::string record = platform::PrintableText(journal.path());
  if (state.size != entry.video_size) {
    throw RecordRefused(WithRestoreHint(
        Format(Tr("取り消し記録 %s は動画 %s が %d バイトのときのものです (今は %d バイト)"),
               {record, video, std::to_string(entry.video_size), std::to_string(state.size)}),
        video_path));
  }
  if (found.size() < changes.size()) {
    throw RecordRefused(Format(Tr("取り消し記録 %s の位置 %d は動画 %s の範囲外です"),
                               {record, std::to_string(changes[found.size()].position), video}));
  }
  VideoFingerprint written = state.fingerprint;  // as if every change were on the disk
  for (size_t i = 0; i < changes.size(); ++i) {
    const ByteChange& change = changes[i];
    if (found[i] == change.new_value) continue;
    if (!pending || found[i] != change.old_value) {
      // Named whole: a user who put a fresh copy of a video beside an old journal must learn
      // which file stands in the way, and what to do with it.
      throw RecordRefused(WithRestoreHint(
          Format(Tr("取り消し記録 %s は今の動画 %s に合いません (%s)。この動画の記録でなければ、"
                    "その記録を別の場所に移すと新しい操作ができます"),
                 {record, video, ByteDiffers(change.position, found[i], change.new_value).what()}),
          video_path));
    }
    written = written.Moved(change.position, change.old_value, change.new_value);
  }
  if (entry.fingerprint && written != *entry.fingerprint) {
    throw RecordRefused(WithRestoreHint(
        Format(Tr("取り消し記録 %s は今の動画 %s のものではありません (動画が記録のあとで変わった"
                  "か、別の動画の記録です)"),
               {record, video}),
        video_path));
  }
}

void RequireInsideStructures(const JournalEntry& entry, std::span<const ByteChange> changes,
                             const StreamLayout& layout) {
  const bool pulldown = entry.operation.starts_with("pulldown");
  const bool set = entry.operation.starts_with("set");
  if (!pulldown && !set && !entry.operation.starts_with("timecodes")) {
    throw RecordRefused(Format(Tr("取り消し記録の操作「%s」は Tolva の操作ではありません"),
                               {platform::PrintableText(entry.operation)}));
  }
  const auto inside_stream = [&](uint64_t position) {
    if (set) {
      // The header's fields up to its VBV buffer size, and the extensions after it.
      return InsideOne(layout.sequence_headers, mpeg::kSequenceHeaderWithVbv, position) ||
             InsideOne(layout.sequence_extensions, mpeg::kSequenceExtensionSize, position) ||
             InsideOne(layout.sequence_displays, StoredBytes::kCapacity, position);
    }
    if (InsideOne(layout.gops, mpeg::kGopHeaderSize, position)) return true;
    return pulldown &&
           (InsideOne(layout.sequence_headers, kSequenceHeaderSize, position) ||
            InsideOne(layout.sequence_extensions, mpeg::kSequenceExtensionSize, position) ||
            InsideCodingExtension(layout, position));
  };
  const auto inside = [&](uint64_t position) {
    if (!layout.container) return inside_stream(position);
    if (const auto in_stream = layout.container->map().StreamOf(position)) {
      return inside_stream(*in_stream);
    }
    return pulldown && InsideTimestampField(layout.container->timestamps(), position);
  };
  for (const ByteChange& change : changes) {
    if (!inside(change.position)) {
      throw RecordRefused(
          Format(Tr("中断されていた操作「%s」の記録は位置 %d を変えますが、そこはこの操作が変える"
                    "ヘッダの中ではありません"),
                 {platform::PrintableText(OperationWords(entry.operation)),
                  std::to_string(change.position)}));
    }
  }
}

}  // namespace tolva
