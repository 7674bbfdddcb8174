// The streams a program or transport stream carries, as info lists them.
#pragma once

#include <cstdint>
#include <string>

namespace tolva::demux {

enum class StreamType {
  kMpeg1Video,
  kMpeg2Video,
  kOtherVideo,  // a video stream Tolva does not edit (H.264, HEVC...)
  kAudio,
  kPrivate,  // private streams 1 and 2 (DVD audio and subpictures, navigation packs)
  kPadding,
  kOther,
};

// "mpeg1_video", "mpeg2_video", "other_video", "audio", "private", "padding", "other".
const char* StreamTypeName(StreamType type);

struct ContainerStream {
  // A program stream's stream_id (0xE0 for the first video) or a transport stream's PID.
  uint16_t id = 0;
  StreamType type = StreamType::kOther;
  // The transport stream's stream_type from the PMT; 0 in program and system streams.
  uint8_t stream_type = 0;
  uint64_t packets = 0;    // PES packets (program, system) or transport packets
  bool is_edited = false;  // the video stream the demultiplexer hands on
  bool operator==(const ContainerStream&) const = default;
};

}  // namespace tolva::demux
