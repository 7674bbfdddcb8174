/*
 * Decides at the first pass whether the file is multiplexed. If it is, a VideoDemultiplexer takes
 * every pass and feeds the video stream it extracts to the StreamAnalyser, which is given a
 * ContainerLayout so that its stream positions can be mapped back to file positions. If it is not,
 * passes go straight to the analyser. Finish takes the analyser's report and, for a demultiplexed
 * file, adds the container's streams, its anomalies, counts of structures split by packet
 * boundaries, the timestamp rate and the warnings that name it. Analyse wraps a whole-file read
 * and turns a bad_alloc into a MemoryShortage.
 */
#include "analysis/stream_reading.h"

#include <new>

#include "analysis/memory_shortage.h"
#include "analysis/picture_timestamps.h"
#include "analysis/rate_fraction.h"
#include "demux/video_demultiplexer.h"
#include "mpeg/sequence_header.h"
#include "operation/operation_host.h"
#include "operation/pass_progress.h"
#include "platform/exclusive_file.h"
#include "platform/random_access_source.h"
#include "text/translation.h"

namespace tolva {

namespace {

// Maps the demultiplexer's kinds onto the report's coarser ones: system and program streams both
// report as program, and both transport packet sizes report as transport.
Container ContainerOf(demux::ContainerKind kind) {
  switch (kind) {
    case demux::ContainerKind::kSystem:
    case demux::ContainerKind::kProgram:
      return Container::kProgram;
    case demux::ContainerKind::kTransport:
    case demux::ContainerKind::kTransport192:
      return Container::kTransport;
    case demux::ContainerKind::kElementary:
      return Container::kElementary;
    case demux::ContainerKind::kUnknown:
      break;
  }
  // Reached for kUnknown and for any value outside the enumeration.
  return Container::kUnknown;
}

// Counts the layout's structures whose first `size` bytes (or fewer, as stored) the packets
// split, and hands each to `split`.
template <typename Items>
uint64_t SplitCount(const Items& items, const demux::PositionMap& map, size_t size) {
  // A structure counts once, however many packet boundaries cross it.
  uint64_t split = 0;
  for (const auto& item : items) {
    // A structure stored short, because it was cut, is checked only over the bytes it has. For
    // example, with `size` 12 and 8 stored bytes, 8 bytes are checked.
    const uint64_t length = std::min<uint64_t>(size, item.stored.size);
    if (!map.Contiguous(item.stored.position, length)) ++split;
  }
  return split;
}

// Rounds a positive rate to the nearest thousandth, so 29.97 gives 29970.
int64_t Thousandths(double rate) { return static_cast<int64_t>(rate * 1000 + 0.5); }

// A conversion rewrites the header's rate and leaves the timestamps: players go by them.
Warning TimestampsWarning(const StreamReport& report) {
  // Stays 0.0 when no sequence header was found, and the declared figure is then left out.
  const double declared =
      report.first_header ? FramesPerSecond(report.first_header->rate_code) : 0.0;
  Warning warning{"container_timestamps", {}, {}};
  if (report.first_header)
    warning.figures.push_back({"declared_rate_x1000", Thousandths(declared)});
  if (report.timestamps_rate) {
    warning.figures.push_back({"timestamps_rate_x1000", Thousandths(*report.timestamps_rate)});
  }
  // Only container_timestamps warnings are rebuilt here, and the analyser raises those only for
  // program and transport containers, so every other kind is worded as transport.
  const std::string kind = report.container == Container::kProgram ? Tr("プログラムストリーム")
                                                                   : Tr("トランスポートストリーム");
  // The sentence comparing the two rates appears only when both rates are known; otherwise that
  // part of the message is empty.
  const std::string rates =
      report.timestamps_rate && report.first_header
          ? Format(Tr("映像のタイムスタンプは %s で進み、ヘッダは %s を宣言しています。"),
                   {RateNameNear(*report.timestamps_rate), RateNameNear(declared)})
          : std::string();
  warning.message = Format(Tr("このファイルは%sです。%s変換はタイムスタンプを変えないため、"
                              "プレーヤーの再生速度は変わりません"),
                           {kind, rates});
  return warning;
}

Warning SplitHeadersWarning(uint64_t headers) {
  return {"split_headers",
          {{"headers", static_cast<int64_t>(headers)}},
          Format(Tr("%d 個のシーケンスヘッダはパケットの区切りで分かれているため、変換では書き"
                    "換えられません"),
                 {std::to_string(headers)})};
}

}  // namespace

// The demultiplexer is later given `*analyser_` by reference, so the analyser must stay alive for
// as long as the demultiplexer does.
StreamReading::StreamReading(std::optional<uint16_t> stream)
    : stream_(stream), analyser_(std::make_unique<StreamAnalyser>()) {}

StreamReading::~StreamReading() = default;

void StreamReading::Begin(const mpeg::Pass& first) {
  // Only the first call detects the container; every later pass keeps that choice.
  if (begun_) return;
  begun_ = true;
  kind_ = demux::DetectContainerKind(first.bytes);
  // For an elementary or unknown stream no demultiplexer is made, and the analyser detects the
  // container itself from the pass that starts at 0.
  if (!demux::IsMultiplexed(kind_)) return;
  demux_ = std::make_shared<demux::VideoDemultiplexer>(kind_, stream_, *analyser_);
  // Makes every position the analyser records a position in the demultiplexed stream, sets its
  // report's container and turns off its own container detection.
  analyser_->ReadFrom(std::make_shared<const ContainerLayout>(kind_, demux_), ContainerOf(kind_));
}

bool StreamReading::Arrived(const mpeg::Pass& part) {
  Begin(part);
  // With a demultiplexer, bytes reach the analyser only through it.
  if (demux_) return demux_->Arrived(part);
  return analyser_->Arrived(part);
}

bool StreamReading::Visit(const mpeg::Pass& pass) {
  Begin(pass);
  if (demux_) return demux_->Visit(pass);
  return analyser_->Visit(pass);
}

StreamReport StreamReading::Finish(uint64_t size) const {
  StreamReport report = analyser_->Finish(size);
  // For a file that is not multiplexed, kind_ may be kUnknown while the analyser has found an
  // elementary stream from its first start code, so the analyser's finding wins.
  report.container_kind =
      report.container == Container::kElementary ? demux::ContainerKind::kElementary : kind_;
  // In an elementary stream, positions are already file positions and no packets can split
  // anything.
  if (!demux_) return report;
  const StreamLayout& layout = analyser_->layout();
  const demux::PositionMap& map = demux_->map();
  report.streams = demux_->streams();
  report.anomalies = demux_->anomalies();
  // Only the bytes compared between sequence headers matter here; SplitHeadersWarning reports
  // these.
  report.split_sequence_headers =
      SplitCount(layout.sequence_headers, map, mpeg::kSequenceHeaderCompared);
  report.split_structures = SplitCount(layout.sequence_headers, map, StoredBytes::kCapacity) +
                            SplitCount(layout.sequence_extensions, map, StoredBytes::kCapacity) +
                            SplitCount(layout.gops, map, StoredBytes::kCapacity) +
                            SplitCount(layout.pictures, map, StoredBytes::kCapacity);
  // Coding extensions are optional per picture, so they are counted apart from the picture
  // headers.
  for (const LayoutPicture& picture : layout.pictures) {
    if (picture.coding_stored &&
        !map.Contiguous(picture.coding_stored->position, picture.coding_stored->size)) {
      ++report.split_structures;
    }
  }
  report.timestamps_rate = TimestampsRate(layout);
  // Replaces the analyser's generic container warning with one that also names the declared rate
  // and the timestamp rate.
  for (Warning& warning : report.warnings) {
    if (warning.code == "container_timestamps") warning = TimestampsWarning(report);
  }
  if (report.split_sequence_headers > 0) {
    report.warnings.push_back(SplitHeadersWarning(report.split_sequence_headers));
  }
  return report;
}

const StreamLayout& StreamReading::Layout() const { return analyser_->layout(); }

namespace {

// Reads the file at `path` whole and hands the analysis to `take`. Should memory run short, the
// layout is let go and the error tells how many pictures the file has.
template <typename Take>
auto Analyse(OperationHost& host, const std::string& path, std::optional<uint16_t> stream,
             Take take) {
  const auto file = platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kRead);
  auto reading = std::make_unique<StreamReading>(stream);
  try {
    mpeg::ReadPasses(file, {reading.get()}, GaugeProgress(host));
    // `take` runs inside the try block, so running out of memory while the report is built is
    // caught too.
    return take(*reading, file.Size());
  } catch (const std::bad_alloc&) {
    // The extent is read before the reading is freed, and freeing the layout first returns its
    // memory before the MemoryShortage is built.
    const LayoutExtent extent = ExtentOf(reading->Layout());
    reading.reset();
    throw MemoryShortage(path, extent, file.Size());
  }
}

}  // namespace

StreamReport AnalyseStream(OperationHost& host, const std::string& path,
                           std::optional<uint16_t> stream) {
  return Analyse(host, path, stream,
                 [](const StreamReading& reading, uint64_t size) { return reading.Finish(size); });
}

StreamAnalysis AnalyseStreamLayout(OperationHost& host, const std::string& path,
                                   std::optional<uint16_t> stream) {
  return Analyse(host, path, stream, [](const StreamReading& reading, uint64_t size) {
    // The layout is copied into the result, because the reading it belongs to is freed when
    // Analyse returns.
    return StreamAnalysis{reading.Finish(size), reading.Layout()};
  });
}

// Passes no progress gauge and uses the container's default video stream; a smaller `chunk_size`
// puts more pass boundaries inside the bytes.
StreamReport AnalyseBytes(std::span<const uint8_t> bytes, uint64_t chunk_size) {
  const platform::MemorySource source(bytes);
  StreamReading reading;
  mpeg::ReadPasses(source, {&reading}, nullptr, chunk_size);
  return reading.Finish(bytes.size());
}

}  // namespace tolva
