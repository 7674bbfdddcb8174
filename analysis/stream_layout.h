// The syntax of an elementary video stream as one read finds it: where each sequence header,
// sequence extension, GOP header, picture header and picture coding extension lies, with its
// bytes and fields, in coded order. What the pulldown and time-code operations change, and what
// info tells of pictures and time codes, is worked out from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "analysis/container_layout.h"
#include "mpeg/gop_header.h"
#include "mpeg/picture_coding_extension.h"
#include "mpeg/picture_header.h"
#include "mpeg/sequence_display_extension.h"
#include "mpeg/sequence_extension.h"
#include "mpeg/sequence_header.h"
#include "operation/byte_change.h"

namespace tolva {

// A structure's first bytes as read, enough for all its fields; 24 bytes in all, as a layout
// holds two of these a picture.
struct StoredBytes {
  static constexpr size_t kCapacity = 12;
  uint64_t position = 0;
  std::array<uint8_t, kCapacity> bytes{};
  uint8_t size = 0;

  static StoredBytes Of(uint64_t position, std::span<const uint8_t> rest);
  std::span<const uint8_t> View() const { return {bytes.data(), size}; }
  std::span<uint8_t> Span() { return {bytes.data(), size}; }
};

// Appends a change for each byte that differs between a structure's bytes before and after it
// was encoded anew. Raises Error when the new bytes would make a start code that was not there
// (a value whose bits, with the zeros before them, read 00 00 01) or unmake one that was (the
// structure is cut short by the next start code): a decoder would then read other headers.
void AddStructureChanges(const StoredBytes& before, const StoredBytes& after,
                         std::vector<ByteChange>& changes);

struct LayoutSequenceHeader {
  StoredBytes stored;
  mpeg::SequenceHeader header;
};

struct LayoutSequenceExtension {
  StoredBytes stored;
  mpeg::SequenceExtension extension;
};

struct LayoutSequenceDisplay {
  StoredBytes stored;
  mpeg::SequenceDisplayExtension extension;
};

struct LayoutGop {
  StoredBytes stored;
  mpeg::GopHeader header;
};

inline constexpr size_t kNoGop = SIZE_MAX;

// 96 bytes, its members in this order.
struct LayoutPicture {
  StoredBytes stored;
  size_t gop = kNoGop;  // the GOP it belongs to, by index; kNoGop before the first
  std::optional<StoredBytes> coding_stored;
  mpeg::PictureHeader header;
  std::optional<mpeg::PictureCodingExtension> coding;
};

// A sequence header whose frame_rate_code differs from the one before it.
struct RateChange {
  uint64_t position = 0;  // of its start code
  int from_code = 0;
  int to_code = 0;
};

// GOPs and pictures are held in deques: they grow a block at a time, where a vector that
// doubles would hold up to three times the pictures while it moves them.
struct StreamLayout {
  std::vector<LayoutSequenceHeader> sequence_headers;
  std::vector<LayoutSequenceExtension> sequence_extensions;
  std::vector<LayoutSequenceDisplay> sequence_displays;
  std::deque<LayoutGop> gops;
  std::deque<LayoutPicture> pictures;
  // Picture headers, GOP headers and extensions cut short by the end of the file or by a start
  // code that begins inside their fields.
  uint64_t cut_structures = 0;
  // The container the stream was taken from; null for an elementary stream, whose positions are
  // file positions. Otherwise every position above is a position in the demultiplexed stream.
  std::shared_ptr<const ContainerLayout> container;

  // The file position of a stream position.
  uint64_t FilePosition(uint64_t stream_position) const;
  // The changes, worked out in stream positions, at their file positions (sorted again: packets
  // keep the stream's order, so they stay sorted).
  std::vector<ByteChange> InFile(std::vector<ByteChange> changes) const;

  // Indices into `pictures`, in display order: GOP by GOP, by temporal_reference within each.
  std::vector<size_t> DisplayOrder() const;
  // How many pictures at the start of `display_order` no decoder can show: when the file begins
  // with an open GOP (or one whose link is broken), the B pictures shown before its first
  // I or P picture predict from a picture that lies before the file's start.
  size_t LeadingUndecodable(const std::vector<size_t>& display_order) const;
  // Every place where the declared rate changes, in file order.
  std::vector<RateChange> RateChanges() const;
  // The first sequence extension's progressive_sequence; false for MPEG-1.
  bool progressive_sequence() const;
  // The fields each picture shows as its flags stand, by index into `pictures`: 2, or 3 with
  // repeat_first_field; a field picture is one field; in a progressive sequence (as the
  // sequence extension before the picture says) a repeated frame shows as 4 fields, a tripled
  // one as 6. MPEG-1 pictures are 2.
  std::vector<uint8_t> FieldsShown() const;
};

// Collects a layout from the start codes a StreamAnalyser hands over, in file order.
class LayoutCollector {
 public:
  void Take(uint64_t position, std::span<const uint8_t> rest);
  void SetContainer(std::shared_ptr<const ContainerLayout> container) {
    layout_.container = std::move(container);
  }
  const StreamLayout& layout() const { return layout_; }

 private:
  StreamLayout layout_;
};

}  // namespace tolva
