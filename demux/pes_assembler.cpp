/*
 * Gathers one PES packet at a time from pieces of any size. Start resets it. Feed first collects
 * the header, noting each byte's file position, then hands payload bytes to the elementary output,
 * cut to the declared length. A finished header records its PTS and DTS with their file positions.
 * End refuses a packet cut inside its header.
 */
#include "demux/pes_assembler.h"

#include <algorithm>

#include "demux/demux_errors.h"

namespace tolva::demux {

namespace {

constexpr size_t kPrefixOnly = 3;  // 00 00 01

bool HasPrefix(std::span<const uint8_t> header) {
  return header[0] == 0 && header[1] == 0 && header[2] == 1;
}

}  // namespace

void PesAssembler::Start(uint64_t packet_position) {
  state_ = State::kHeader;
  packet_position_ = packet_position;
  header_size_ = 0;
  payload_left_.reset();
  current_.reset();
}

void PesAssembler::Feed(uint64_t file_position, std::span<const uint8_t> bytes) {
  if (state_ == State::kHeader) {
    const size_t used = GatherHeader(file_position, bytes);
    file_position += used;
    bytes = bytes.subspan(used);
  }
  if (state_ != State::kPayload || bytes.empty()) return;
  if (payload_left_) {
    // With a declared length, bytes past the payload are dropped: 10 left and 30 fed passes 10 and
    // leaves 0.
    bytes = bytes.first(static_cast<size_t>(std::min<uint64_t>(*payload_left_, bytes.size())));
    *payload_left_ -= bytes.size();
  }
  output_.Append(file_position, bytes);
  if (current_) timestamps_[*current_].payload_size += bytes.size();
}

size_t PesAssembler::GatherHeader(uint64_t file_position, std::span<const uint8_t> bytes) {
  size_t used = 0;
  for (;;) {
    // Checked on every round, so a bad prefix is caught as soon as three bytes are in.
    if (header_size_ >= kPrefixOnly && !HasPrefix(Header())) throw BadPesHeader(packet_position_);
    const std::optional<size_t> needed = PesHeaderSize(Header());
    if (!needed || *needed > kLongestPesHeader) throw BadPesHeader(packet_position_);
    if (header_size_ >= kPesPrefixSize) {
      const uint32_t length = mpeg::Get(Header(), pes_header::kPacketLength);
      // A nonzero packet length counts the bytes after the prefix, so the header may not need more
      // than that.
      if (length != 0 && *needed > kPesPrefixSize + length) {
        throw PesHeaderPastPacket(packet_position_);
      }
    }
    if (header_size_ == *needed) {
      HeaderDone();
      return used;
    }
    const size_t take = std::min(*needed - header_size_, bytes.size() - used);
    // Out of input mid-header: the state stays kHeader and the next Feed resumes here.
    if (take == 0) return used;
    std::copy_n(bytes.data() + used, take, header_.data() + header_size_);
    for (size_t i = 0; i < take; ++i)
      header_positions_[header_size_ + i] = file_position + used + i;
    header_size_ += take;
    used += take;
  }
}

void PesAssembler::HeaderDone() {
  const PesHeader header = ParsePesHeader(Header());
  if (header.scrambled) throw ScrambledVideo(packet_position_);
  state_ = State::kPayload;
  const uint32_t length = mpeg::Get(Header(), pes_header::kPacketLength);
  // Left unset for a zero length, which puts no limit on the payload.
  if (length != 0) payload_left_ = kPesPrefixSize + length - header.size;
  if (!header.pts_offset) return;
  PesTimestamps entry;
  entry.stream_position = output_.map().StreamSize();
  entry.pts = Timestamp(*header.pts_offset);
  // Taken from header_positions_, because the header's bytes may come from pieces that are not
  // adjacent in the file.
  entry.pts_position = header_positions_[*header.pts_offset];
  entry.packet_position = packet_position_;
  entry.fields_split = !Contiguous(*header.pts_offset);
  if (header.dts_offset) {
    entry.dts = Timestamp(*header.dts_offset);
    entry.dts_position = header_positions_[*header.dts_offset];
    entry.fields_split = entry.fields_split || !Contiguous(*header.dts_offset);
  }
  current_ = timestamps_.size();
  timestamps_.push_back(entry);
}

uint64_t PesAssembler::Timestamp(size_t offset) const {
  const std::optional<uint64_t> time = DecodeTimestamp(Header().subspan(offset, kTimestampSize));
  if (!time) throw BadTimestamp(header_positions_[offset]);
  return *time;
}

bool PesAssembler::Contiguous(size_t offset) const {
  const size_t last = offset + kTimestampSize - 1;
  // True when the timestamp's first and last bytes lie as far apart in the file as in the header.
  return header_positions_[last] - header_positions_[offset] == last - offset;
}

void PesAssembler::End() {
  if (state_ == State::kHeader) throw PesHeaderPastPacket(packet_position_);
  state_ = State::kIdle;
  current_.reset();
}

uint64_t PesAssembler::Abandon() {
  // Counts only header bytes gathered and thrown away; payload already handed on is not included.
  const uint64_t dropped = state_ == State::kHeader ? header_size_ : 0;
  state_ = State::kIdle;
  current_.reset();
  return dropped;
}

}  // namespace tolva::demux
