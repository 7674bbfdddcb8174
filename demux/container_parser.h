// What the parser of each container fills, and how the demultiplexer drives it: the file's
// bytes in order, in pieces of any size, then its end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "demux/elementary_output.h"
#include "demux/pes_assembler.h"
#include "demux/stream_list.h"
#include "demux/video_demultiplexer.h"

namespace tolva::demux {

struct DemuxTarget {
  ElementaryOutput& output;
  PesAssembler& pes;
  StreamList& streams;
  DemuxAnomalies& anomalies;
  std::optional<uint16_t> wanted;
};

class ContainerParser {
 public:
  virtual ~ContainerParser() = default;
  // The file's next bytes, which lie at `position` on.
  virtual void Feed(uint64_t position, std::span<const uint8_t> bytes) = 0;
  // The file has ended: raises platform::Error for a header or packet the end cuts.
  virtual void Finish() = 0;
  // The stream handed on, once chosen.
  virtual std::optional<uint16_t> video() const = 0;
};

}  // namespace tolva::demux
