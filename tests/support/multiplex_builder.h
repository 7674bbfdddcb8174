// Program, system and transport streams made by hand around a video elementary stream: packs,
// PES packets with the timestamps a test chooses, transport packets with PAT and PMT, and where
// each of their bytes lands in the file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "demux/video_demultiplexer.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {

// A 5-byte PTS or DTS field: `prefix` in the high nibble, then the 33 bits and marker bits.
Bytes TimestampField(uint8_t prefix, uint64_t time);

struct PesFields {
  uint8_t stream_id = 0xE0;
  std::optional<uint64_t> pts = std::nullopt;
  std::optional<uint64_t> dts = std::nullopt;
  bool mpeg1 = false;
  bool scrambled = false;
  bool unbounded = false;  // PES_packet_length 0, as video often has in a transport stream
};

Bytes PesPacket(const PesFields& fields, std::span<const uint8_t> payload);
// Where the PTS field lies in a PesPacket of `fields`, from its start code; the DTS follows it.
size_t PtsOffset(const PesFields& fields);

Bytes PackHeader(bool mpeg1, size_t stuffing = 0);
Bytes SystemHeader();
inline constexpr uint8_t kProgramEnd[] = {0x00, 0x00, 0x01, 0xB9};

struct Multiplexed {
  Bytes file;
  // Of the video's PES packets, as a demultiplexer should find them.
  std::vector<demux::PesTimestamps> timestamps;
};

// The timestamps of the video's `k`th PES packet: a PTS, and a DTS on every other one.
PesFields VideoPes(size_t k, bool mpeg1);

// `es` in pieces of `piece` bytes, one a video PES packet, each in a pack of its own with an
// audio packet and padding; a system header in the first; an end code last.
Multiplexed ProgramStream(const Bytes& es, size_t piece, bool mpeg1);

inline constexpr uint16_t kPmtPid = 0x20;
inline constexpr uint16_t kVideoPid = 0x100;
inline constexpr uint16_t kAudioPid = 0x101;

class TransportWriter {
 public:
  explicit TransportWriter(bool arrival_stamped = false) : stamped_(arrival_stamped) {}

  // One packet: its payload (up to 184 bytes) after an adaptation field that fills the rest.
  void Packet(uint16_t pid, bool unit_start, std::span<const uint8_t> payload,
              uint8_t scrambling = 0);
  void Pat();
  // A PMT naming each stream by stream_type and PID.
  void Pmt(const std::vector<std::pair<uint8_t, uint16_t>>& streams);
  // A table section in packets from a pointer_field of 0.
  void Section(uint16_t pid, const Bytes& section);
  // A PES packet in packets, the first holding `first` bytes of it at most; the file position of
  // each of its bytes.
  std::vector<uint64_t> Pes(uint16_t pid, std::span<const uint8_t> pes, size_t first = 184);

  // The position the next packet's sync byte will have.
  uint64_t SyncPosition() const { return bytes_.size() + (stamped_ ? 4 : 0); }
  const Bytes& bytes() const { return bytes_; }
  Bytes& bytes() { return bytes_; }

 private:
  bool stamped_;
  Bytes bytes_;
  std::map<uint16_t, uint8_t> counters_;
};

// PAT, PMT (MPEG-2 video at kVideoPid, audio at kAudioPid), then `es` in unbounded PES packets
// of `piece` bytes, with an audio packet between them; the first of each PES's transport packets
// holds `first` of its bytes at most.
Multiplexed TransportStream(const Bytes& es, size_t piece, bool arrival_stamped,
                            size_t first = 184);

}  // namespace tolva::test
