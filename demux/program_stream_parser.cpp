/*
 * Reads the container as a state machine fed in pieces of any size. The order is a start code,
 * then a pack header or a packet's 6-byte prefix, then the packet's body by its length. Header
 * bytes gather in header_ from the start code on, and header_position_ keeps the file position of
 * the first. The first video stream_id that matches the wanted one, or any when none is wanted,
 * becomes the video. Its packets go to the PES assembler from their start code; other packets are
 * skipped, and counted when they are streams.
 */
#include "demux/program_stream_parser.h"

#include <algorithm>

#include "demux/demux_errors.h"
#include "demux/pes_header.h"
#include "mpeg/start_codes.h"

namespace tolva::demux {

namespace {

using mpeg::kStartCodeSize;

constexpr uint8_t kProgramEndCode = 0xB9;
constexpr uint8_t kSystemHeaderCode = 0xBB;
constexpr uint8_t kProgramStreamMap = 0xBC;
constexpr uint8_t kPrivateStream1 = 0xBD;
constexpr uint8_t kPaddingStream = 0xBE;
constexpr uint8_t kPrivateStream2 = 0xBF;
constexpr uint8_t kDirectoryStream = 0xFF;

namespace pack_header {
// These are the bits after the pack start code: '01' for MPEG-2, '0010' for MPEG-1. MPEG-2's
// pack_stuffing_length is the low 3 bits of its 14th byte.
inline constexpr mpeg::BitField kMpeg2Marker{32, 2};
inline constexpr mpeg::BitField kMpeg1Marker{32, 4};
inline constexpr mpeg::BitField kMpeg2Stuffing{109, 3};
}  // namespace pack_header
constexpr size_t kPackKindTold = kStartCodeSize + 1;
constexpr size_t kMpeg2PackSize = 14;
constexpr size_t kMpeg1PackSize = 12;

bool IsVideoId(uint16_t id) { return id >= 0xE0 && id <= 0xEF; }

StreamType TypeOfId(uint8_t id, StreamType video) {
  if (IsVideoId(id)) return video;
  if (id >= 0xC0 && id <= 0xDF) return StreamType::kAudio;
  if (id == kPrivateStream1 || id == kPrivateStream2) return StreamType::kPrivate;
  if (id == kPaddingStream) return StreamType::kPadding;
  return StreamType::kOther;
}

// Codes that begin a packet but no stream: listed by no one.
bool IsStream(uint8_t id) {
  return id != kSystemHeaderCode && id != kProgramStreamMap && id != kDirectoryStream;
}

}  // namespace

ProgramStreamParser::ProgramStreamParser(const DemuxTarget& target, bool mpeg1_system)
    : target_(target),
      video_type_(mpeg1_system ? StreamType::kMpeg1Video : StreamType::kMpeg2Video) {}

void ProgramStreamParser::Feed(uint64_t position, std::span<const uint8_t> bytes) {
  if (target_.wanted && !IsVideoId(*target_.wanted)) {
    const uint16_t wanted = *target_.wanted;
    throw WantedStreamNotVideo(
        wanted, wanted > 0xFF ? "stream_id" : StreamTypeName(TypeOfId(uint8_t(wanted), {})));
  }
  while (!bytes.empty()) {
    switch (state_) {
      case State::kStartCode:
        // Each step uses up bytes or returns false once they run out, so the loop ends when bytes
        // is empty or a header waits for more.
        if (!ReadStartCode(position, bytes)) return;
        break;
      case State::kPackHeader:
        if (!ReadPackHeader(position, bytes)) return;
        break;
      case State::kPacketPrefix:
        if (!ReadPacketPrefix(position, bytes)) return;
        break;
      case State::kSkip:
      case State::kVideo:
        ReadPacketBody(position, bytes);
        break;
    }
  }
}

bool ProgramStreamParser::Gather(size_t size, uint64_t& position, std::span<const uint8_t>& bytes) {
  if (header_size_ == 0) header_position_ = position;
  // Takes the bytes still missing up to `size`, at most those at hand.
  const size_t take = std::min(size - std::min(size, header_size_), bytes.size());
  std::copy_n(bytes.data(), take, header_.data() + header_size_);
  header_size_ += take;
  position += take;
  bytes = bytes.subspan(take);
  return header_size_ >= size;
}

bool ProgramStreamParser::ReadStartCode(uint64_t& position, std::span<const uint8_t>& bytes) {
  if (!Gather(kStartCodeSize, position, bytes)) return false;
  // Three zeros cannot open 00 00 01, so the first is dropped. Example: 00 00 00 01, plus one more
  // gathered byte BA, becomes 00 00 01 BA.
  if (header_[0] == 0 && header_[1] == 0 && header_[2] == 0) {
    // A stuffing zero: the start code may begin one byte on.
    std::copy_n(header_.begin() + 1, kStartCodeSize - 1, header_.begin());
    --header_size_;
    ++header_position_;
    return true;
  }
  const std::span<const uint8_t> code(header_.data(), header_size_);
  const uint8_t id = header_[3];
  if (mpeg::StartsWithCode(code, mpeg::kPackStartCode)) {
    state_ = State::kPackHeader;
  } else if (mpeg::StartsWithCode(code, kProgramEndCode)) {
    NextStartCode();
  } else if (mpeg::StartsWithCode(code, id) && id >= kSystemHeaderCode) {
    state_ = State::kPacketPrefix;
  } else {
    throw LostPackSync(header_position_);
  }
  return true;
}

size_t ProgramStreamParser::PackHeaderSize() const {
  if (header_size_ < kPackKindTold) return kPackKindTold;
  const std::span<const uint8_t> header(header_.data(), header_size_);
  if (mpeg::Get(header, pack_header::kMpeg2Marker) == 0b01) {
    if (header_size_ < kMpeg2PackSize) return kMpeg2PackSize;
    // Example: a stuffing length of 3 gives a 17-byte header. At most 7 keeps the header within
    // header_'s 32 bytes.
    return kMpeg2PackSize + mpeg::Get(header, pack_header::kMpeg2Stuffing);
  }
  if (mpeg::Get(header, pack_header::kMpeg1Marker) == 0b0010) return kMpeg1PackSize;
  throw BadPackHeader(header_position_);
}

bool ProgramStreamParser::ReadPackHeader(uint64_t& position, std::span<const uint8_t>& bytes) {
  // The size grows as more is known (5, then 14, then 14 plus stuffing), so gathering repeats
  // until it stops growing.
  for (size_t size = PackHeaderSize(); header_size_ < size; size = PackHeaderSize()) {
    if (!Gather(size, position, bytes)) return false;
  }
  NextStartCode();
  return true;
}

bool ProgramStreamParser::ReadPacketPrefix(uint64_t& position, std::span<const uint8_t>& bytes) {
  if (!Gather(kPesPrefixSize, position, bytes)) return false;
  const std::span<const uint8_t> prefix(header_.data(), kPesPrefixSize);
  const auto id = static_cast<uint8_t>(mpeg::Get(prefix, pes_header::kStreamId));
  packet_left_ = mpeg::Get(prefix, pes_header::kPacketLength);
  CountPacket(id);
  state_ = State::kSkip;
  // The assembler needs the header from its start code, so the prefix already gathered is fed
  // first.
  if (video_ == id) {
    state_ = State::kVideo;
    target_.pes.Start(header_position_);
    target_.pes.Feed(header_position_, prefix);
  }
  // A zero-length packet is closed at once, even when these were the input's last bytes, so Finish
  // does not see it open.
  if (packet_left_ == 0) ReadPacketBody(position, bytes);
  return true;
}

void ProgramStreamParser::CountPacket(uint8_t stream_id) {
  if (!IsStream(stream_id)) return;
  ContainerStream& stream = target_.streams.Met(stream_id, TypeOfId(stream_id, video_type_));
  ++stream.packets;
  // value_or makes any video id match when none is wanted; only the first match becomes the video.
  if (!video_ && IsVideoId(stream_id) && target_.wanted.value_or(stream_id) == stream_id) {
    video_ = stream_id;
    stream.is_edited = true;
  }
}

void ProgramStreamParser::ReadPacketBody(uint64_t& position, std::span<const uint8_t>& bytes) {
  const auto take = static_cast<size_t>(std::min<uint64_t>(packet_left_, bytes.size()));
  if (state_ == State::kVideo) target_.pes.Feed(position, bytes.first(take));
  position += take;
  bytes = bytes.subspan(take);
  packet_left_ -= take;
  if (packet_left_ != 0) return;
  if (state_ == State::kVideo) target_.pes.End();
  NextStartCode();
}

void ProgramStreamParser::NextStartCode() {
  state_ = State::kStartCode;
  header_size_ = 0;
}

void ProgramStreamParser::Finish() {
  switch (state_) {
    case State::kStartCode:
      // Zero bytes to the end are stuffing too.
      if (std::all_of(header_.begin(), header_.begin() + header_size_,
                      [](uint8_t b) { return b == 0; })) {
        return;
      }
      break;
    case State::kPackHeader:
    case State::kPacketPrefix:
    case State::kSkip:
    case State::kVideo:
      break;
  }
  // Input ending anywhere else stops inside a header or packet. header_position_ still marks its
  // start code, since Gather sets it only when a header begins.
  target_.anomalies.cut_at_end = header_position_;
}

}  // namespace tolva::demux
