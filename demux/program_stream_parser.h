// Program streams (MPEG-2) and system streams (MPEG-1): pack headers, system headers and PES
// packets, one after another, each from a start code. The video's packets go to the PES
// assembler; every other packet is skipped by its length. A byte where a start code must be and
// is not stops the reading: the packets' bounds would be guesses from there on, and the file is
// written in place through them. Zero bytes before a start code are taken as stuffing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "demux/container_parser.h"

namespace tolva::demux {

class ProgramStreamParser : public ContainerParser {
 public:
  // `mpeg1_system`: the video streams are MPEG-1's.
  ProgramStreamParser(const DemuxTarget& target, bool mpeg1_system);

  void Feed(uint64_t position, std::span<const uint8_t> bytes) override;
  void Finish() override;
  std::optional<uint16_t> video() const override { return video_; }

 private:
  enum class State { kStartCode, kPackHeader, kPacketPrefix, kSkip, kVideo };

  // Adds bytes to the header up to `size` of them; true once it holds them.
  bool Gather(size_t size, uint64_t& position, std::span<const uint8_t>& bytes);
  // Steps of the states that read a header; false when the bytes ran out first.
  bool ReadStartCode(uint64_t& position, std::span<const uint8_t>& bytes);
  bool ReadPackHeader(uint64_t& position, std::span<const uint8_t>& bytes);
  bool ReadPacketPrefix(uint64_t& position, std::span<const uint8_t>& bytes);
  void ReadPacketBody(uint64_t& position, std::span<const uint8_t>& bytes);
  size_t PackHeaderSize() const;
  void CountPacket(uint8_t stream_id);
  void NextStartCode();

  DemuxTarget target_;
  StreamType video_type_;
  State state_ = State::kStartCode;
  std::array<uint8_t, 32> header_{};
  size_t header_size_ = 0;
  uint64_t header_position_ = 0;
  uint64_t packet_left_ = 0;
  std::optional<uint16_t> video_;
};

}  // namespace tolva::demux
