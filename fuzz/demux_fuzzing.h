// What the demultiplexer fuzzers share: a file taken apart twice, in one pass and in passes of a
// size the input chooses, must give the same stream, map, timestamps, streams and anomalies, or
// the same error; and every stream byte must be the file's byte where the map puts it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "demux/video_demultiplexer.h"
#include "mpeg/pass_reader.h"
#include "platform/errors.h"
#include "platform/random_access_source.h"

namespace tolva::fuzz {

// Checks each pass against the pass reader's layout for a stream of passes of `pass_size`: pass k
// starts at k * pass_size, and all but the final one hold a whole pass and up to kOverlap bytes
// more; keeps the bytes beyond each chunk to compare with the stream's own.
class PassChecker : public mpeg::PassVisitor {
 public:
  explicit PassChecker(uint64_t pass_size) : pass_size_(pass_size) {}
  bool Visit(const mpeg::Pass& pass) override {
    if (final_seen_ || pass.start != passes_ * pass_size_ || pass.bytes.size() < pass.chunk ||
        pass.bytes.size() > pass.chunk + mpeg::kOverlap ||
        (!pass.is_final && pass.chunk != pass_size_) ||
        (pass.is_final && (pass.chunk >= pass_size_ || pass.bytes.size() != pass.chunk))) {
      std::abort();
    }
    ++passes_;
    final_seen_ = pass.is_final;
    stream.insert(stream.end(), pass.bytes.begin(), pass.bytes.begin() + pass.chunk);
    overlaps_.push_back({pass.bytes.begin() + pass.chunk, pass.bytes.end()});
    return true;
  }
  // After the final pass: every overlap the stream's next bytes, cut short only by its end.
  void CheckOverlaps() const {
    if (!final_seen_) std::abort();
    for (uint64_t k = 0; k < overlaps_.size(); ++k) {
      const uint64_t from = (k + 1) * pass_size_;
      const size_t expected = static_cast<size_t>(
          std::min<uint64_t>(mpeg::kOverlap, stream.size() - std::min(from, stream.size())));
      if (k + 1 < overlaps_.size() && overlaps_[k].size() != expected) std::abort();
      if (!std::equal(overlaps_[k].begin(), overlaps_[k].end(),
                      stream.begin() + std::min<uint64_t>(from, stream.size())))
        std::abort();
    }
  }
  std::vector<uint8_t> stream;

 private:
  uint64_t pass_size_;
  uint64_t passes_ = 0;
  bool final_seen_ = false;
  std::vector<std::vector<uint8_t>> overlaps_;
};

struct Outcome {
  std::string error;
  std::vector<uint8_t> stream;
  std::vector<demux::PesTimestamps> timestamps;
  std::vector<demux::ContainerStream> streams;
  demux::DemuxAnomalies anomalies;
  bool operator==(const Outcome&) const = default;
};

inline Outcome Demultiplex(std::span<const uint8_t> file, demux::ContainerKind kind,
                           uint64_t file_chunk, uint64_t pass_size) {
  PassChecker video(pass_size);
  demux::VideoDemultiplexer demultiplexer(kind, std::nullopt, video, pass_size);
  Outcome outcome;
  try {
    mpeg::ReadPasses(platform::MemorySource(file), {&demultiplexer}, {}, file_chunk);
  } catch (const platform::Error& error) {
    outcome.error = error.what();
    return outcome;
  }
  const demux::PositionMap& map = demultiplexer.map();
  if (map.StreamSize() != video.stream.size()) std::abort();
  for (uint64_t i = 0; i < map.StreamSize(); ++i) {
    if (file[map.FileOf(i)] != video.stream[i]) std::abort();
  }
  video.CheckOverlaps();
  outcome.stream = std::move(video.stream);
  outcome.timestamps = demultiplexer.timestamps();
  outcome.streams = demultiplexer.streams();
  outcome.anomalies = demultiplexer.anomalies();
  return outcome;
}

// The first byte picks `first` or `second` kind; the next two the passes' sizes.
inline int FuzzDemultiplexer(const uint8_t* input, size_t size, demux::ContainerKind first,
                             demux::ContainerKind second) {
  constexpr size_t kChoices = 3;
  if (size < kChoices) return 0;
  const demux::ContainerKind kind = input[0] & 1 ? second : first;
  const uint64_t file_chunk = 1 + input[1];
  const uint64_t pass_size = 1 + input[2];
  const std::vector<uint8_t> file(input + kChoices, input + size);
  const Outcome whole = Demultiplex(file, kind, mpeg::kChunkSize, 4096);
  const Outcome cut = Demultiplex(file, kind, file_chunk, pass_size);
  if (!(whole == cut)) std::abort();
  return 0;
}

}  // namespace tolva::fuzz
