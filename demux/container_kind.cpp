#include "demux/container_kind.h"

#include <algorithm>
#include <optional>

#include "demux/transport_packet.h"
#include "mpeg/start_codes.h"

namespace tolva::demux {

namespace {

constexpr size_t kPackMarkerByte = mpeg::kStartCodeSize;

// True when packets of `size` bytes, with their sync byte `offset` bytes in, fill the start of
// `bytes`: three in a row; or, in a file too short for three, every packet it holds, the file
// ending where one does (a cut packet would leave its last bytes unchecked).
bool HasPackets(std::span<const uint8_t> bytes, size_t size, size_t offset) {
  const size_t whole = bytes.size() / size;
  if (whole == 0 || (whole < kPacketsForSync && bytes.size() % size != 0)) return false;
  for (size_t p = 0; p < std::min(whole, kPacketsForSync); ++p) {
    if (bytes[p * size + offset] != kSyncByte) return false;
  }
  return true;
}

ContainerKind PackKind(std::span<const uint8_t> bytes) {
  if (bytes.size() <= kPackMarkerByte) return ContainerKind::kUnknown;
  const uint8_t marker = bytes[kPackMarkerByte];
  if (marker >> 6 == 0b01) return ContainerKind::kProgram;
  if (marker >> 4 == 0b0010) return ContainerKind::kSystem;
  return ContainerKind::kUnknown;
}

// The code of the first start code in `bytes`, if any.
std::optional<uint8_t> FirstStartCode(std::span<const uint8_t> bytes) {
  for (size_t i = 0; i + mpeg::kStartCodeSize <= bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) return bytes[i + 3];
  }
  return std::nullopt;
}

}  // namespace

ContainerKind DetectContainerKind(std::span<const uint8_t> first_bytes) {
  if (HasPackets(first_bytes, PacketSize(false), SyncOffset(false))) {
    return ContainerKind::kTransport;
  }
  if (HasPackets(first_bytes, PacketSize(true), SyncOffset(true))) {
    return ContainerKind::kTransport192;
  }
  if (mpeg::StartsWithCode(first_bytes, mpeg::kPackStartCode)) return PackKind(first_bytes);
  const std::optional<uint8_t> code = FirstStartCode(first_bytes);
  if (code && *code <= mpeg::kLastVideoStartCode) return ContainerKind::kElementary;
  return ContainerKind::kUnknown;
}

const char* ContainerKindName(ContainerKind kind) {
  switch (kind) {
    case ContainerKind::kElementary:
      return "elementary";
    case ContainerKind::kSystem:
      return "mpeg1_system";
    case ContainerKind::kProgram:
      return "program";
    case ContainerKind::kTransport:
      return "transport";
    case ContainerKind::kTransport192:
      return "transport_192";
    case ContainerKind::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace tolva::demux
