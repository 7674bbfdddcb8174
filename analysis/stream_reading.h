// The analysis of a file whatever carries its video: an elementary stream is analysed as it is
// read; a program, system or transport stream is taken apart on the way, and its video stream
// analysed, in the same one read. The container is told from the first pass.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "analysis/stream_report.h"
#include "demux/container_kind.h"
#include "mpeg/pass_reader.h"

namespace tolva {

class OperationHost;

namespace demux {
class VideoDemultiplexer;
}

class StreamReading : public mpeg::PassVisitor {
 public:
  // `stream`: the video stream of a container to analyse, by stream_id or PID; by default the
  // first MPEG-1 or MPEG-2 video stream.
  explicit StreamReading(std::optional<uint16_t> stream = std::nullopt);
  ~StreamReading() override;

  bool Arrived(const mpeg::Pass& part) override;
  bool Visit(const mpeg::Pass& pass) override;

  // After the first pass: whether the analyser reads the file's own bytes, so that a scan of the
  // file may share its search with it (BeginPass and TakeStartCode of analyser()).
  bool ReadsFileBytes() const { return demux_ == nullptr; }
  StreamAnalyser& analyser() { return *analyser_; }
  // Tells the container from the first bytes, once; Arrived and Visit do it by themselves.
  void Begin(const mpeg::Pass& first);

  // The report of a file of `size` bytes, visited whole, in file positions.
  StreamReport Finish(uint64_t size) const;
  // Where the stream's headers lie, with the container's map for a demultiplexed one.
  const StreamLayout& Layout() const;

 private:
  std::optional<uint16_t> stream_;
  std::unique_ptr<StreamAnalyser> analyser_;
  demux::ContainerKind kind_ = demux::ContainerKind::kUnknown;
  std::shared_ptr<demux::VideoDemultiplexer> demux_;
  bool begun_ = false;
};

// Analyses the file at `path`, reading it in the scan's passes, with the gauge and one
// ProcessMessages a pass through `host`. `stream` picks the video stream of a container (by
// stream_id or PID) other than the first. Raises FileOpenError when the file cannot be opened,
// platform::Error when its container cannot be taken apart.
StreamReport AnalyseStream(OperationHost& host, const std::string& path,
                           std::optional<uint16_t> stream = std::nullopt);

// A file's report and where its headers lie, from one read.
struct StreamAnalysis {
  StreamReport report;
  StreamLayout layout;
};

// As AnalyseStream, keeping the layout too.
StreamAnalysis AnalyseStreamLayout(OperationHost& host, const std::string& path,
                                   std::optional<uint16_t> stream = std::nullopt);

// Analyses bytes held in memory, in passes of `chunk_size` bytes with the scan's overlap.
StreamReport AnalyseBytes(std::span<const uint8_t> bytes, uint64_t chunk_size = mpeg::kChunkSize);

}  // namespace tolva
