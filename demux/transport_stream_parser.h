// Transport streams of 188-byte packets, or of 192-byte ones after an arrival time stamp: the
// PAT names the PMTs, the PMTs the elementary streams; the video's packets go to the PES
// assembler from the first that starts a PES packet. Packets of PIDs before the PMT names them
// are kept (a few MiB of them) and the video's read once it does; the rest of a PES packet whose
// start was not seen is skipped and counted, a video packet the keeping could not hold counted
// as lost. A lost sync byte is
// counted, and packets are read again from the next place with sync bytes at three packet
// starts in a row; the bytes between belong to no stream.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "demux/container_parser.h"
#include "demux/psi_section.h"
#include "demux/transport_packet.h"

namespace tolva::demux {

class TransportStreamParser : public ContainerParser {
 public:
  TransportStreamParser(const DemuxTarget& target, bool arrival_stamped);

  void Feed(uint64_t position, std::span<const uint8_t> bytes) override;
  void Finish() override;
  std::optional<uint16_t> video() const override { return video_; }

 private:
  // Reads the whole packets at the start of `bytes`, keeps a cut one for the next bytes; the
  // bytes left when the sync is lost.
  std::span<const uint8_t> ReadPackets(uint64_t& position, std::span<const uint8_t> bytes);
  // Looks for packets again; the bytes left once found.
  std::span<const uint8_t> Resync(uint64_t& position, std::span<const uint8_t> bytes);
  // False when the packet has no sync byte.
  bool ReadPacket(uint64_t position, std::span<const uint8_t> packet);
  void LoseSync(uint64_t position, std::span<const uint8_t> after);
  void CountPacket(uint16_t pid);
  void ReadProgramAssociation(std::span<const uint8_t> section);
  void ReadProgramMap(std::span<const uint8_t> section);
  // `packet` from its sync byte.
  void ReadVideo(uint64_t position, std::span<const uint8_t> packet);
  void KeepEarly(uint16_t pid, uint64_t position, std::span<const uint8_t> packet,
                 size_t payload_size);
  // Reads the kept packets of the video, once a PMT has named it, and lets the rest go.
  void ReadKeptVideo();
  // False for a packet that repeats the one before, which is dropped.
  bool CheckContinuity(uint64_t position, uint8_t counter, bool discontinuity);

  DemuxTarget target_;
  size_t packet_size_;
  size_t sync_offset_;
  // A packet cut by the end of the bytes fed.
  std::vector<uint8_t> partial_;
  uint64_t partial_position_ = 0;
  // While the sync is lost: the bytes from window_position_ on, searched from window_head_.
  bool syncing_ = false;
  std::vector<uint8_t> window_;
  size_t window_head_ = 0;
  uint64_t window_position_ = 0;
  SectionAssembler pat_;
  std::vector<bool> is_pmt_ = std::vector<bool>(kPidCount, false);
  std::unordered_map<uint16_t, SectionAssembler> pmts_;
  // Before a PID is listed by a PMT: its packets, the packets themselves while they fit, and
  // where the first that did not fit lies.
  struct EarlyPacket {
    uint64_t position = 0;
    std::array<uint8_t, kTransportPacketSize> bytes{};
  };
  std::vector<uint64_t> early_packets_ = std::vector<uint64_t>(kPidCount, 0);
  std::vector<EarlyPacket> kept_;
  std::unordered_map<uint16_t, uint64_t> first_not_kept_;
  std::optional<uint16_t> video_;
  bool video_started_ = false;
  std::optional<uint8_t> last_counter_;
  bool last_repeated_ = false;
};

}  // namespace tolva::demux
