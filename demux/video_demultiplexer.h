// Takes the video elementary stream out of a program, system or transport stream in the passes
// of the one read of the file, and hands it on as passes of its own, in stream positions, to a
// visitor that reads elementary streams (the stream analysis). Meanwhile it records where each
// stream byte lies in the file, the timestamps of every video PES packet and where their fields
// lie, and every stream the file carries. A structure that packets split reaches the visitor
// whole; its bytes are written back through the position map.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "demux/container_kind.h"
#include "demux/container_streams.h"
#include "demux/position_map.h"
#include "mpeg/pass_reader.h"

namespace tolva::demux {

// The timestamps of one video PES packet that carries a PTS. Times in 90 kHz ticks, 33 bits.
struct PesTimestamps {
  // The stream position of the packet's first payload byte: its PTS belongs to the first picture
  // whose start code begins at or after it, within the packet's payload.
  uint64_t stream_position = 0;
  uint64_t payload_size = 0;  // stream bytes the packet carries
  uint64_t pts = 0;
  std::optional<uint64_t> dts = std::nullopt;
  // The file positions of the 5-byte PTS and DTS fields; each field lies whole in one packet,
  // unless fields_split.
  uint64_t pts_position = 0;
  uint64_t dts_position = 0;     // 0 without a DTS
  uint64_t packet_position = 0;  // of the PES packet's start code (of its TS packet in a TS)
  // A transport stream split the PES header between two packets inside the PTS or DTS field: the
  // field's first byte is at its position, the rest in the next packet of the stream. The times
  // are read right; a writer must refuse to write such a field in place.
  bool fields_split = false;
  bool operator==(const PesTimestamps&) const = default;
};

// Irregularities found on the way that do not stop the reading; the first position of each.
struct DemuxAnomalies {
  uint64_t continuity_breaks = 0;  // transport packets of the video PID missing or repeated
  uint64_t sync_losses = 0;        // transport sync bytes lost, then found again
  std::optional<uint64_t> first_continuity_break = std::nullopt;
  std::optional<uint64_t> first_sync_loss = std::nullopt;
  // Video bytes before the first PES packet the demultiplexer could start from (a file cut
  // inside a packet).
  uint64_t skipped_video_bytes = 0;
  // The position of a header or packet that the end of the file cuts (a recording stopped
  // mid-packet); what it holds of the video is not read.
  std::optional<uint64_t> cut_at_end = std::nullopt;
  bool operator==(const DemuxAnomalies&) const = default;
};

class VideoDemultiplexer : public mpeg::PassVisitor {
 public:
  static constexpr uint64_t kDefaultPassSize = 2 * 1024 * 1024;

  // `kind` must be multiplexed. `wanted`: the stream to hand on, by stream_id or PID; by default
  // the first MPEG-1 or MPEG-2 video stream. `video` receives the elementary stream's passes,
  // each with the pass reader's overlap, the final one when the file's final pass has been read.
  // `pass_size`: the stream bytes gathered before each pass is handed on (tests use tiny ones).
  VideoDemultiplexer(ContainerKind kind, std::optional<uint16_t> wanted, mpeg::PassVisitor& video,
                     uint64_t pass_size = kDefaultPassSize);
  ~VideoDemultiplexer() override;

  // Raises platform::Error, with the file position, when the file cannot be demultiplexed:
  // the video stream is scrambled; a packet or PES header runs past its pack or packet; there
  // is no video stream (or not the wanted one) once the file has been read. A last packet that
  // the end of the file cuts is an anomaly, not an error.
  // Also for a PTS or DTS with a marker bit of 0, which no muxer writes: the file is taken for
  // hostile rather than its time left out. A video visitor that wants no more passes gets none;
  // the reading goes on to the end for the map, the timestamps and the streams.
  bool Visit(const mpeg::Pass& pass) override;
  // Takes the file's bytes apart as they arrive, so that they are read while still in the
  // processor's cache; Visit takes the rest of the pass.
  bool Arrived(const mpeg::Pass& part) override;

  const PositionMap& map() const;
  const std::vector<PesTimestamps>& timestamps() const;
  // Every stream met, in the order first met; the edited one marked.
  const std::vector<ContainerStream>& streams() const;
  const DemuxAnomalies& anomalies() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolva::demux
