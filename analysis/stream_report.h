// What a video declares, and what a conversion will and will not change: the container, the
// first sequence header and its fields, how many headers a conversion changes and which it
// leaves, the frame-rate extension, and the pulldown flags of the pictures.
//
// The analysis reads the file once, in the scan's passes, and looks at every start code
// 00 00 01 xx of the video's elementary stream: the file's own bytes, or in a program or
// transport stream the video stream taken out of its packets on the way (StreamReading), where
// a structure that packet headers split is read whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/header_fields.h"
#include "analysis/stream_layout.h"
#include "demux/container_kind.h"
#include "demux/container_streams.h"
#include "demux/video_demultiplexer.h"
#include "mpeg/gop_header.h"
#include "mpeg/pass_reader.h"

namespace tolva {

class OperationHost;

enum class Container { kElementary, kProgram, kTransport, kUnknown };

// "elementary", "program", "transport" or "unknown".
const char* ContainerName(Container container);

using HeaderBytes = std::array<uint8_t, 8>;

struct FirstHeader {
  uint64_t offset = 0;  // of its start code
  HeaderBytes bytes{};
  int width = 0;
  int height = 0;
  int aspect_code = 0;
  int rate_code = 0;
  std::string rate;  // the display name, "29.97fps", or "その他"
  // Bits per second: bit_rate_value (with the MPEG-2 extension's high bits) times 400; nothing
  // for MPEG-1's variable-rate value 0x3FFFF or when the file ends inside the field.
  std::optional<uint64_t> bit_rate;
};

// Headers whose eight bytes differ from the first one's, one entry per distinct eight bytes, in
// the order they first occur.
struct HeaderGroup {
  HeaderBytes bytes{};
  uint64_t count = 0;
  int rate_code = 0;
};

struct FrameRateExtension {
  int n = 0;
  int d = 0;
};

// The first GOP whose time code is not the one counted from the first GOP's.
struct TimeCodeBreak {
  uint64_t gop = 0;       // its index, from 0
  uint64_t position = 0;  // of its start code
  mpeg::TimeCode found;
  mpeg::TimeCode expected;
};

// One thing a conversion cannot do, told by a stable code (for scripts), the figures it rests
// on, and the message in the user's language.
struct Warning {
  std::string code;  // container_timestamps, split_headers, pulldown, other_headers,
                     // frame_rate_extension, time_codes; for the fields: header_fields_differ,
                     // dvd_aspect, dvd_bit_rate, dvd_vbv
  std::vector<std::pair<std::string, int64_t>> figures;
  std::string message;
  bool operator==(const Warning&) const = default;
};

struct StreamReport {
  uint64_t size = 0;
  Container container = Container::kUnknown;
  // The container in detail (MPEG-1 system or MPEG-2 program stream, 188- or 192-byte packets),
  // the streams it carries, and what its packets did to the video stream.
  demux::ContainerKind container_kind = demux::ContainerKind::kUnknown;
  std::vector<demux::ContainerStream> streams;
  demux::DemuxAnomalies anomalies;
  // Structures of the video (headers, extensions) whose bytes packet headers split, and of
  // them the sequence headers: a byte-wise search of the file misses these.
  uint64_t split_structures = 0;
  uint64_t split_sequence_headers = 0;
  // The pictures per second the video's presentation timestamps advance at; nothing without a
  // container or without two pictures that carry one.
  std::optional<double> timestamps_rate;
  std::optional<int> mpeg;  // 1 or 2; nothing without a sequence header
  std::optional<FirstHeader> first_header;
  uint64_t sequence_headers = 0;   // complete ones: their eight bytes lie in the file
  uint64_t identical_headers = 0;  // the first included: the headers a conversion changes
  std::vector<HeaderGroup> other_headers;
  std::optional<FrameRateExtension> frame_rate_extension;  // MPEG-2 only
  std::optional<bool> progressive_sequence;                // MPEG-2 only
  // The first sequence's fields across its header and extensions, and how many sequences
  // declare other ones.
  std::optional<HeaderFields> fields;
  uint64_t sequences_with_other_fields = 0;
  uint64_t pictures = 0;
  uint64_t repeat_first_field = 0;  // pictures whose picture coding extension sets the flag
  uint64_t top_field_first = 0;

  // GOPs and their time codes, counted at the declared rate from the first one.
  uint64_t gops = 0;
  std::optional<mpeg::TimeCode> first_time_code;
  std::optional<bool> time_codes_continuous;  // nothing without GOPs or a declared rate of the 7
  std::optional<TimeCodeBreak> time_code_break;
  // Where the declared rate changes; time codes and the rate pictures play at are then not
  // judged, as no one rate holds for the whole file.
  std::vector<RateChange> rate_changes;
  // What the pictures' flags make of the declared rate (CadenceName: "none", "3:2", "even" or
  // "irregular"), counted from the first picture a decoder shows; in a progressive sequence the
  // flags repeat frames, and `cadence_in_frames` is set. And the rate the pictures play at (the
  // declared rate for "none").
  std::string cadence = "none";
  bool cadence_in_frames = false;
  std::optional<double> plays_at;

  std::vector<Warning> warnings;  // what a conversion cannot do for this file
  // What the header fields would meet elsewhere: sequences that differ, and what DVD authoring
  // objects to. info tells them with the others; a conversion has nothing to do with them.
  std::vector<Warning> field_warnings;
};

// The warnings' messages alone, in order.
std::vector<std::string> Messages(const std::vector<Warning>& warnings);

// Analyses a file pass by pass, as the pass reader hands them over; it may share the read with
// the scan.
class StreamAnalyser : public mpeg::PassVisitor {
 public:
  // Start codes are taken where they begin inside a pass's own chunk (anywhere in its bytes in
  // the final pass), so each is taken once; those whose bytes have arrived already as they
  // arrive. Always wants the next pass.
  bool Arrived(const mpeg::Pass& part) override;
  bool Visit(const mpeg::Pass& pass) override;

  // The same, for a visitor that shares its search of the pass with the analyser: BeginPass
  // first, then TakeStartCode for each start code at j <= LastWindow(pass), in order.
  void BeginPass(const mpeg::Pass& pass);
  static size_t LastWindow(const mpeg::Pass& pass);
  void TakeStartCode(const mpeg::Pass& pass, size_t j);
  // The report of a file of `size` bytes, visited whole.
  StreamReport Finish(uint64_t size) const;
  // The analysis reads a video stream taken out of `container`: its positions are mapped to the
  // file's, and the container's kind is not told from the stream's bytes.
  void ReadFrom(std::shared_ptr<const ContainerLayout> container, Container kind);
  // Where every header of the stream lies, as this analysis found them.
  const StreamLayout& layout() const { return layout_.layout(); }

 private:
  // Takes the start codes of windows next_window_ to `last`.
  void Search(const mpeg::Pass& pass, size_t last);
  void Examine(uint64_t position, std::span<const uint8_t> rest);
  void SequenceHeader(uint64_t position, std::span<const uint8_t> rest);
  void Extension(std::span<const uint8_t> rest);
  void DetectContainer(std::span<const uint8_t> first_bytes);
  uint64_t FilePosition(uint64_t stream_position) const {
    return layout_.layout().FilePosition(stream_position);
  }

  StreamReport report_;
  LayoutCollector layout_;
  std::optional<uint32_t> bit_rate_value_;  // of the first header, when the file holds it
  uint32_t bit_rate_extension_ = 0;         // its high 12 bits, from the sequence extension
  bool demultiplexed_ = false;
  size_t next_window_ = 0;  // in the pass being read
  bool pass_begun_ = false;
  bool first_code_seen_ = false;
  bool first_code_is_video_ = false;  // a bare video stream starts with a video start code
  // The start code right after the first sequence header decides MPEG-1 or MPEG-2.
  bool awaiting_sequence_extension_ = false;
};

}  // namespace tolva
