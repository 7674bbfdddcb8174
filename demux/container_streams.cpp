/*
 * Maps each stream type to the fixed lowercase word that stream listings and error messages print;
 * kOther, and any value the switch does not name, reach the shared "other".
 */
#include "demux/container_streams.h"

namespace tolva::demux {

const char* StreamTypeName(StreamType type) {
  switch (type) {
    case StreamType::kMpeg1Video:
      return "mpeg1_video";
    case StreamType::kMpeg2Video:
      return "mpeg2_video";
    case StreamType::kOtherVideo:
      return "other_video";
    case StreamType::kAudio:
      return "audio";
    case StreamType::kPrivate:
      return "private";
    case StreamType::kPadding:
      return "padding";
    case StreamType::kOther:
      break;
  }
  return "other";
}

}  // namespace tolva::demux
