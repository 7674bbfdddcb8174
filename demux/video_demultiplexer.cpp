/*
 * Wires a container parser to a shared elementary output, PES assembler, stream list and anomaly
 * record, and feeds it the bytes of each pass as they arrive. Arrived and Visit both feed only up
 * to the pass's chunk, leaving the overlap to the next pass, and fed_ tracks how much of the
 * current pass the parser has had. The final pass finishes the parser and the output, or raises an
 * error when no video stream was chosen; after it every call returns false.
 */
#include "demux/video_demultiplexer.h"

#include <algorithm>

#include "demux/container_parser.h"
#include "demux/demux_errors.h"
#include "demux/program_stream_parser.h"
#include "demux/transport_stream_parser.h"

namespace tolva::demux {

class VideoDemultiplexer::Impl {
 public:
  Impl(ContainerKind kind, std::optional<uint16_t> wanted, mpeg::PassVisitor& video,
       uint64_t pass_size)
      : wanted_(wanted), output_(video, pass_size), pes_(output_) {
    const DemuxTarget target{output_, pes_, streams_, anomalies_, wanted};
    if (IsTransport(kind)) {
      parser_ =
          std::make_unique<TransportStreamParser>(target, kind == ContainerKind::kTransport192);
    } else {
      parser_ = std::make_unique<ProgramStreamParser>(target, kind == ContainerKind::kSystem);
    }
  }

  // The pass's own bytes (not its overlap, which the next pass holds) as they arrive.
  bool Arrived(const mpeg::Pass& part) {
    if (finished_) return false;
    FeedUpTo(part, std::min(part.chunk, part.bytes.size()));
    return true;
  }

  bool Visit(const mpeg::Pass& pass) {
    if (finished_) return false;
    FeedUpTo(pass, std::min(pass.chunk, pass.bytes.size()));
    // Resets for the next pass, whose bytes are counted from its own start.
    fed_ = 0;
    if (!pass.is_final) return true;
    finished_ = true;
    parser_->Finish();
    if (!parser_->video()) {
      if (wanted_) throw WantedStreamMissing(*wanted_, streams_.all());
      throw NoVideoStream(streams_.all());
    }
    output_.Finish();
    return false;
  }

  std::optional<uint16_t> wanted_;
  ElementaryOutput output_;
  PesAssembler pes_;
  StreamList streams_;
  DemuxAnomalies anomalies_;
  std::unique_ptr<ContainerParser> parser_;
  bool finished_ = false;
  size_t fed_ = 0;  // bytes of the pass the parser has had

 private:
  void FeedUpTo(const mpeg::Pass& pass, size_t end) {
    // Arrived may repeat with parts that have not grown; only the bytes past fed_ are handed on,
    // at file position pass.start + fed_.
    if (end <= fed_) return;
    parser_->Feed(pass.start + fed_, pass.bytes.subspan(fed_, end - fed_));
    fed_ = end;
  }
};

VideoDemultiplexer::VideoDemultiplexer(ContainerKind kind, std::optional<uint16_t> wanted,
                                       mpeg::PassVisitor& video, uint64_t pass_size)
    : impl_(std::make_unique<Impl>(kind, wanted, video, pass_size)) {}

VideoDemultiplexer::~VideoDemultiplexer() = default;

bool VideoDemultiplexer::Arrived(const mpeg::Pass& part) { return impl_->Arrived(part); }

bool VideoDemultiplexer::Visit(const mpeg::Pass& pass) { return impl_->Visit(pass); }

const PositionMap& VideoDemultiplexer::map() const { return impl_->output_.map(); }

const std::vector<PesTimestamps>& VideoDemultiplexer::timestamps() const {
  return impl_->pes_.timestamps();
}

const std::vector<ContainerStream>& VideoDemultiplexer::streams() const {
  return impl_->streams_.all();
}

const DemuxAnomalies& VideoDemultiplexer::anomalies() const { return impl_->anomalies_; }

}  // namespace tolva::demux
