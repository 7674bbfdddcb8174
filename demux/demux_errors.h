// The errors that stop a demultiplexing, each naming the file position where it was found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demux/container_streams.h"
#include "platform/errors.h"

namespace tolva::demux {

platform::Error ScrambledVideo(uint64_t position);
platform::Error PesHeaderPastPacket(uint64_t position);
platform::Error BadPesHeader(uint64_t position);
platform::Error BadTimestamp(uint64_t position);
platform::Error BadPackHeader(uint64_t position);
platform::Error LostPackSync(uint64_t position);
platform::Error AdaptationFieldTooLong(uint64_t position);
platform::Error NoVideoStream(const std::vector<ContainerStream>& streams);
platform::Error WantedStreamMissing(uint16_t wanted, const std::vector<ContainerStream>& streams);
platform::Error WantedStreamNotVideo(uint16_t wanted, const std::string& what);

// A stream_id or PID as the messages show it: 0xE0, 0x1011.
std::string StreamIdText(uint16_t id);

}  // namespace tolva::demux
