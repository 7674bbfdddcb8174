// Where each byte of a video elementary stream lies in the file that carries it: the payloads of
// its packets, one run of file bytes each, in stream order. A structure that packets split has
// its bytes in two or more runs; each byte still has exactly one file position.
//
// A transport stream gives a run every 184 bytes or less, so a run takes 8 bytes: its starts as
// offsets from those of its block, a block of runs holding the full positions once.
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
  static constexpr size_t kRunsPerBlock = 256;

  struct Block {
    uint64_t stream_start;
    uint64_t file_start;
    size_t first_run;
  };
  struct Run {
    uint32_t stream_offset;  // from its block's stream_start
    uint32_t file_offset;    // from its block's file_start
  };
  struct Place {
    uint64_t stream_start;
    uint64_t file_start;
    uint64_t length;
  };

  size_t BlockEnd(size_t block) const;
  Place PlaceOf(size_t block, size_t run) const;
  // The run holding stream byte `stream_position`.
  Place RunAt(uint64_t stream_position) const;

  std::vector<Block> blocks_;
  std::vector<Run> runs_;
  uint64_t stream_size_ = 0;
  uint64_t file_end_ = 0;  // of the last run
};

}  // namespace tolva::demux
