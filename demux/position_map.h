// Where each byte of a video elementary stream lies in the file that carries it: the payloads of
// its packets, one run of file bytes each, in stream order. A structure that packets split has
// its bytes in two or more runs; each byte still has exactly one file position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tolva::demux {

class PositionMap {
 public:
  // The next `length` bytes of the stream lie at `file_position` on. Runs come in file order;
  // one that continues the previous run in the file joins it.
  void Append(uint64_t file_position, uint64_t length);

  // The stream's bytes so far.
  uint64_t StreamSize() const { return stream_size_; }
  // The file position of stream byte `stream_position`, which must be below StreamSize().
  uint64_t FileOf(uint64_t stream_position) const;
  // The stream position of the file byte at `file_position`; nothing when that byte is not the
  // stream's (a packet header, another stream, padding).
  std::optional<uint64_t> StreamOf(uint64_t file_position) const;
  // True when the stream bytes [stream_position, stream_position + length) lie in one run, so
  // that a byte-wise search of the file sees them together.
  bool Contiguous(uint64_t stream_position, uint64_t length) const;
  size_t Runs() const { return runs_.size(); }

 private:
  struct Run {
    uint64_t stream_start;
    uint64_t file_start;
  };
  // The run holding stream byte `stream_position`.
  size_t RunAt(uint64_t stream_position) const;
  uint64_t RunLength(size_t k) const;

  std::vector<Run> runs_;
  uint64_t stream_size_ = 0;
};

}  // namespace tolva::demux
