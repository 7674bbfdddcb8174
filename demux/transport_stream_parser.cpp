/*
 * Splits transport packets out of bytes fed in pieces of any size and routes each by PID: PAT
 * sections mark PMT PIDs, PMT sections register streams and pick the video PID, and the video's
 * packets pass a continuity check before their payloads go to the target's PES assembler. Feed
 * alternates between ReadPackets and Resync, each returning the bytes it left. A packet cut by the
 * end of one feed waits in partial_, and while the sync is lost the bytes wait in window_. Until a
 * video PID is chosen, packets of unknown PIDs are copied into kept_, and ReadKeptVideo replays
 * the video's ones once a PMT names it.
 */
#include "demux/transport_stream_parser.h"

#include <algorithm>

#include "demux/demux_errors.h"
#include "demux/transport_packet.h"

namespace tolva::demux {

namespace {

using mpeg::Get;
namespace header = transport_header;

constexpr uint8_t kMpeg1VideoType = 0x01;
constexpr uint8_t kMpeg2VideoType = 0x02;
// The continuity counter is four bits, so the expected next value wraps from 15 to 0.
constexpr uint8_t kCounterMask = 0x0F;
// How far the search for a lost sync goes before the bytes behind it are dropped.
constexpr size_t kWindowKept = 4096;
// The adaptation_field_length byte itself, which comes before the field it counts.
constexpr size_t kAdaptationLengthSize = 1;
// Packets kept before a PMT names their PID: about 3 MiB.
constexpr size_t kEarlyPacketsKept = 16384;

// Where the payload of `packet` (from its sync byte) begins.
size_t PayloadAt(uint64_t position, std::span<const uint8_t> packet) {
  // After the header come the length byte and the field it counts. With the standard 4-byte
  // header, a field length of 7 puts the payload 12 bytes in, and a length of 184 would reach 189,
  // past a 188-byte packet, and throws.
  size_t payload_at = kTransportHeaderSize;
  if (Get(packet, header::kAdaptationField)) {
    payload_at += kAdaptationLengthSize + Get(packet, header::kAdaptationLength);
    if (payload_at > kTransportPacketSize) throw AdaptationFieldTooLong(position);
  }
  return payload_at;
}

std::span<const uint8_t> PayloadOf(uint64_t position, std::span<const uint8_t> packet) {
  // A packet whose payload flag is clear has an empty payload, whatever bytes follow its header or
  // adaptation field.
  return Get(packet, header::kPayload) ? packet.subspan(PayloadAt(position, packet))
                                       : packet.subspan(0, 0);
}

bool IsMpegVideo(uint8_t stream_type) {
  return stream_type == kMpeg1VideoType || stream_type == kMpeg2VideoType;
}

StreamType TypeOfStreamType(uint8_t stream_type) {
  switch (stream_type) {
    case kMpeg1VideoType:
      return StreamType::kMpeg1Video;
    case kMpeg2VideoType:
      return StreamType::kMpeg2Video;
    case 0x10:  // MPEG-4 visual
    case 0x1B:  // H.264
    case 0x20:  // H.264 MVC
    case 0x24:  // HEVC
    case 0x42:  // AVS
    case 0xEA:  // VC-1
      return StreamType::kOtherVideo;
    case 0x03:  // MPEG-1 audio
    case 0x04:  // MPEG-2 audio
    case 0x0F:  // AAC
    case 0x11:  // AAC (LATM)
    case 0x1C:  // MPEG-4 audio
    case 0x81:  // AC-3
    case 0x82:  // DTS
    case 0x83:  // TrueHD
    case 0x84:  // E-AC-3
    case 0x85:  // DTS-HD
    case 0x86:  // DTS-HD master audio
    case 0x87:  // E-AC-3
      return StreamType::kAudio;
    case 0x05:  // private sections
    case 0x06:  // private PES packets (subtitles, teletext, AC-3 in DVB)
      return StreamType::kPrivate;
    default:
      return StreamType::kOther;
  }
}

}  // namespace

TransportStreamParser::TransportStreamParser(const DemuxTarget& target, bool arrival_stamped)
    : target_(target),
      packet_size_(PacketSize(arrival_stamped)),
      sync_offset_(SyncOffset(arrival_stamped)) {
  partial_.reserve(packet_size_);
}

void TransportStreamParser::Feed(uint64_t position, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    // Each helper returns the bytes it did not consume and advances position by those it did, so
    // the two stay in step across each switch between reading and resyncing.
    bytes = syncing_ ? Resync(position, bytes) : ReadPackets(position, bytes);
  }
}

std::span<const uint8_t> TransportStreamParser::ReadPackets(uint64_t& position,
                                                            std::span<const uint8_t> bytes) {
  // A packet cut at the end of the previous feed is completed first; if it is still short, all of
  // bytes went into it and nothing is left.
  if (!partial_.empty()) {
    const size_t take = std::min(packet_size_ - partial_.size(), bytes.size());
    partial_.insert(partial_.end(), bytes.begin(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(take));
    position += take;
    bytes = bytes.subspan(take);
    if (partial_.size() < packet_size_) return bytes;
    const std::vector<uint8_t> packet = std::move(partial_);
    partial_.clear();
    // If the completed packet lacks its sync byte, the search resumes from its second byte, so the
    // window starts with the other packet_size_ - 1 bytes of it.
    if (!ReadPacket(partial_position_, packet)) {
      LoseSync(partial_position_, std::span(packet).subspan(1));
      return bytes;
    }
  }
  for (; bytes.size() >= packet_size_; bytes = bytes.subspan(packet_size_)) {
    if (!ReadPacket(position, bytes.first(packet_size_))) {
      // The search starts one byte past the failed packet's start with an empty window, and
      // position moves by that one byte to match window_position_.
      LoseSync(position, {});
      ++position;
      return bytes.subspan(1);
    }
    position += packet_size_;
  }
  // Fewer than packet_size_ bytes remain, possibly none; they wait for the next feed, and
  // partial_position_ keeps where that packet began.
  partial_position_ = position;
  partial_.assign(bytes.begin(), bytes.end());
  position += bytes.size();
  return {};
}

void TransportStreamParser::LoseSync(uint64_t position, std::span<const uint8_t> after) {
  ++target_.anomalies.sync_losses;
  if (!target_.anomalies.first_sync_loss) {
    // Only the first loss is recorded, at the missing sync byte's position past any arrival stamp.
    target_.anomalies.first_sync_loss = position + sync_offset_;
  }
  syncing_ = true;
  window_.assign(after.begin(), after.end());
  window_head_ = 0;
  window_position_ = position + 1;
}

std::span<const uint8_t> TransportStreamParser::Resync(uint64_t& position,
                                                       std::span<const uint8_t> bytes) {
  // The bytes from window_head_ needed to see each sync byte checked below. With three packets for
  // sync and 188-byte packets this is 2 * 188 + 0 + 1 = 377, reaching the third sync byte.
  const size_t needed = (kPacketsForSync - 1) * packet_size_ + sync_offset_ + 1;
  for (;;) {
    const size_t have = window_.size() - window_head_;
    if (have < needed) {
      const size_t take = std::min(needed - have, bytes.size());
      window_.insert(window_.end(), bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(take));
      position += take;
      bytes = bytes.subspan(take);
      // Fewer bytes arrived than were needed, so all of them are in the window and the search goes
      // on with the next feed.
      if (take < needed - have) return bytes;
    }
    const uint8_t* sync = window_.data() + window_head_ + sync_offset_;
    if (sync[0] == kSyncByte && sync[packet_size_] == kSyncByte &&
        sync[2 * packet_size_] == kSyncByte) {
      break;
    }
    // Each failed candidate moves the head one byte. After kWindowKept of them, those bytes are
    // erased and window_position_ advances by the same count, so the window stays bounded and
    // window_position_ + window_head_ stays the candidate's file position.
    if (++window_head_ >= kWindowKept) {
      window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(window_head_));
      window_position_ += window_head_;
      window_head_ = 0;
    }
  }
  // Packets begin here: the window's bytes are read as packets (no sync can be lost within
  // them, the ones it holds were just checked), then the rest.
  syncing_ = false;
  const std::vector<uint8_t> found(window_.begin() + static_cast<std::ptrdiff_t>(window_head_),
                                   window_.end());
  uint64_t found_position = window_position_ + window_head_;
  window_.clear();
  // The window is only topped up to needed, so found holds exactly needed bytes. Its whole packets
  // are read, and the tail goes to partial_ to be completed by the bytes that follow.
  ReadPackets(found_position, found);
  return bytes;
}

bool TransportStreamParser::ReadPacket(uint64_t position, std::span<const uint8_t> packet) {
  // Drops the arrival stamp, so header fields and positions refer to the 188-byte packet itself.
  packet = packet.subspan(sync_offset_);
  position += sync_offset_;
  if (Get(packet, header::kSync) != kSyncByte) return false;
  const auto pid = static_cast<uint16_t>(Get(packet, header::kPid));
  // This is computed for every PID, so an adaptation length past the packet end throws even
  // outside the video.
  const std::span<const uint8_t> payload = PayloadOf(position, packet);
  CountPacket(pid);
  // The order gives PID 0 to the PAT and tests the video PID before the PMT flags, so a later PAT
  // naming it as a PMT does not take its packets.
  if (pid == kPatPid) {
    pat_.Feed(Get(packet, header::kPayloadUnitStart), payload,
              [&](auto section) { ReadProgramAssociation(section); });
  } else if (pid == video_) {
    ReadVideo(position, packet);
  } else if (is_pmt_[pid]) {
    pmts_[pid].Feed(Get(packet, header::kPayloadUnitStart), payload,
                    [&](auto section) { ReadProgramMap(section); });
  } else if (!video_) {
    KeepEarly(pid, position, packet, payload.size());
  }
  return true;
}

void TransportStreamParser::CountPacket(uint16_t pid) {
  if (ContainerStream* stream = target_.streams.Find(pid)) {
    ++stream->packets;
  } else {
    // This counts packets for a PID no PMT has listed yet; the count is handed to its stream when
    // one does.
    ++early_packets_[pid];
  }
}

void TransportStreamParser::KeepEarly(uint16_t pid, uint64_t position,
                                      std::span<const uint8_t> packet, size_t payload_size) {
  // Up to kEarlyPacketsKept packets of any PIDs are copied. Beyond that, only the first
  // payload-carrying packet of each PID is noted by position, since try_emplace keeps the first.
  if (kept_.size() < kEarlyPacketsKept) {
    EarlyPacket& kept = kept_.emplace_back();
    kept.position = position;
    std::copy(packet.begin(), packet.end(), kept.bytes.begin());
  } else if (payload_size > 0) {
    first_not_kept_.try_emplace(pid, position);
  }
}

void TransportStreamParser::ReadKeptVideo() {
  const std::vector<EarlyPacket> kept = std::move(kept_);
  // Clearing after the move leaves kept_ surely empty; with video_ set, nothing more is kept.
  kept_.clear();
  for (const EarlyPacket& packet : kept) {
    if (Get(packet.bytes, header::kPid) == *video_) ReadVideo(packet.position, packet.bytes);
  }
  // A video packet not kept is a gap in the stream, as a lost packet is.
  if (const auto lost = first_not_kept_.find(*video_); lost != first_not_kept_.end()) {
    // This counts once however many packets were not kept, at the earlier of this position and any
    // break already found.
    ++target_.anomalies.continuity_breaks;
    target_.anomalies.first_continuity_break =
        std::min(target_.anomalies.first_continuity_break.value_or(lost->second), lost->second);
  }
  first_not_kept_.clear();
}

void TransportStreamParser::ReadProgramAssociation(std::span<const uint8_t> section) {
  for (const uint16_t pid : ProgramMapPids(section)) is_pmt_[pid] = true;
}

void TransportStreamParser::ReadProgramMap(std::span<const uint8_t> section) {
  for (const ElementaryStreamEntry& entry : ProgramStreams(section)) {
    // A PID already registered, a PMT PID or the PAT's PID is never registered as a stream.
    if (target_.streams.Find(entry.pid) || is_pmt_[entry.pid] || entry.pid == kPatPid) continue;
    const StreamType type = TypeOfStreamType(entry.stream_type);
    ContainerStream& stream = target_.streams.Met(entry.pid, type, entry.stream_type);
    stream.packets = early_packets_[entry.pid];
    // Every new stream is registered, but only the first MPEG-1 or MPEG-2 video, or the wanted PID
    // when one is set, can become the video.
    if (video_ || target_.wanted.value_or(entry.pid) != entry.pid) continue;
    if (IsMpegVideo(entry.stream_type)) {
      video_ = entry.pid;
      stream.is_edited = true;
      ReadKeptVideo();
    } else if (target_.wanted) {
      // A wanted PID that is not MPEG-1 or MPEG-2 video stops the reading; without a wanted PID,
      // other types are only listed.
      throw WantedStreamNotVideo(entry.pid, std::string(StreamTypeName(type)) + ", stream_type " +
                                                StreamIdText(entry.stream_type));
    }
  }
}

void TransportStreamParser::ReadVideo(uint64_t position, std::span<const uint8_t> packet) {
  if (Get(packet, header::kScrambling) != 0) throw ScrambledVideo(position);
  const size_t payload_at = PayloadAt(position, packet);
  const std::span<const uint8_t> payload = PayloadOf(position, packet);
  // The discontinuity flag sits in the adaptation field's first byte after its length, so it is
  // read only when that length is above zero.
  const bool discontinuity = Get(packet, header::kAdaptationField) &&
                             Get(packet, header::kAdaptationLength) > 0 &&
                             Get(packet, header::kDiscontinuity);
  // The counter is checked only on packets that carry a payload; a repeated packet is dropped
  // whole.
  if (Get(packet, header::kPayload)) {
    const auto counter = static_cast<uint8_t>(Get(packet, header::kContinuityCounter));
    if (!CheckContinuity(position, counter, discontinuity)) return;
  }
  if (Get(packet, header::kPayloadUnitStart)) {
    // A new PES start ends any unfinished one, and the bytes Abandon reports go to the skipped
    // count. The PES packet's position is the TS packet's sync byte.
    target_.anomalies.skipped_video_bytes += target_.pes.Abandon();
    target_.pes.Start(position);
    video_started_ = true;
  } else if (!video_started_) {
    // Before the first packet that starts a PES packet, payload bytes are skipped and counted.
    target_.anomalies.skipped_video_bytes += payload.size();
    return;
  }
  // The file position of the payload's first byte is the packet position plus the header and
  // adaptation field.
  target_.pes.Feed(position + payload_at, payload);
}

bool TransportStreamParser::CheckContinuity(uint64_t position, uint8_t counter,
                                            bool discontinuity) {
  // On the first payload packet last_counter_ is empty, so that packet is neither repeated nor
  // broken.
  const bool repeated = last_counter_ == counter && !discontinuity;
  // After 15, a counter of 0 is in order; after 3, a counter of 5 is a break. A discontinuity flag
  // accepts any counter.
  const bool broken = last_counter_ && !discontinuity && !repeated &&
                      counter != ((*last_counter_ + 1) & kCounterMask);
  // One repeat of a packet is allowed; a second counts as a break.
  if (broken || (repeated && last_repeated_)) {
    ++target_.anomalies.continuity_breaks;
    if (!target_.anomalies.first_continuity_break) {
      target_.anomalies.first_continuity_break = position;
    }
  }
  last_repeated_ = repeated;
  last_counter_ = counter;
  // Every repeat is dropped, whether or not it was counted as a break.
  return !repeated;
}

void TransportStreamParser::Finish() {
  // A packet cut by the end of the file is recorded by where it began; bytes still in the window
  // while syncing are not recorded.
  if (!partial_.empty()) target_.anomalies.cut_at_end = partial_position_;
}

}  // namespace tolva::demux
