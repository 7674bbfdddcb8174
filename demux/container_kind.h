// What wraps the video in a file, told from its first bytes: nothing (an elementary stream), an
// MPEG-1 system stream, an MPEG-2 program stream, or a transport stream of 188-byte packets or of
// 192-byte ones (each packet after a 4-byte arrival time stamp, as in .m2ts).
#pragma once

#include <cstdint>
#include <span>

namespace tolva::demux {

enum class ContainerKind { kElementary, kSystem, kProgram, kTransport, kTransport192, kUnknown };

// The kind the first bytes of a file show. A transport stream needs its sync bytes at three
// packet starts in a row; a program or system stream begins with a pack header, whose marker
// bits tell MPEG-1 ('0010') from MPEG-2 ('01'); a file whose first start code belongs to the
// video layer is elementary. A file too short for three packets is a transport stream when each
// packet it holds has its sync byte and it ends where a packet ends.
ContainerKind DetectContainerKind(std::span<const uint8_t> first_bytes);

// "elementary", "mpeg1_system", "program", "transport", "transport_192" or "unknown".
const char* ContainerKindName(ContainerKind kind);

inline bool IsTransport(ContainerKind kind) {
  return kind == ContainerKind::kTransport || kind == ContainerKind::kTransport192;
}
inline bool IsMultiplexed(ContainerKind kind) {
  return kind != ContainerKind::kElementary && kind != ContainerKind::kUnknown;
}

}  // namespace tolva::demux
