// One video PES packet at a time, fed from its start code on in the pieces its container carries
// it in: the header gathered whole (with the file position of each of its bytes, since a transport
// stream may split it), its timestamps recorded, its payload handed to the elementary stream.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "demux/elementary_output.h"
#include "demux/pes_header.h"
#include "demux/video_demultiplexer.h"

namespace tolva::demux {

class PesAssembler {
 public:
  explicit PesAssembler(ElementaryOutput& output) : output_(output) {}

  // A PES packet begins, its start code at `packet_position` (or in the transport packet there).
  void Start(uint64_t packet_position);
  // The packet's next bytes, which lie at `file_position` on. Raises platform::Error for a
  // header that is no PES header, runs past the packet, is scrambled or has a bad timestamp.
  void Feed(uint64_t file_position, std::span<const uint8_t> bytes);
  // The packet ends (a program stream's packet length is used up). Raises when its header is
  // not whole.
  void End();
  // Drops a packet whose header is not whole; the bytes dropped.
  uint64_t Abandon();

  bool InHeader() const { return state_ == State::kHeader; }
  const std::vector<PesTimestamps>& timestamps() const { return timestamps_; }

 private:
  enum class State { kIdle, kHeader, kPayload };

  size_t GatherHeader(uint64_t file_position, std::span<const uint8_t> bytes);
  std::span<const uint8_t> Header() const { return {header_.data(), header_size_}; }
  void HeaderDone();
  // The time of the field at `offset` in the header; where it lies, and whether whole.
  uint64_t Timestamp(size_t offset) const;
  bool Contiguous(size_t offset) const;

  ElementaryOutput& output_;
  State state_ = State::kIdle;
  uint64_t packet_position_ = 0;
  std::array<uint8_t, kLongestPesHeader> header_{};
  std::array<uint64_t, kLongestPesHeader> header_positions_{};
  size_t header_size_ = 0;
  // The payload bytes left by PES_packet_length; nothing when it is 0 (unbounded, in a transport
  // stream).
  std::optional<uint64_t> payload_left_;
  std::vector<PesTimestamps> timestamps_;
  // The entry of the packet being read, whose payload_size grows.
  std::optional<size_t> current_;
};

}  // namespace tolva::demux
