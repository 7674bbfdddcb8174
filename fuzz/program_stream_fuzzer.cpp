// The demultiplexer on program and system streams must never crash or read outside the file,
// and must take a file apart the same however the passes cut it.
#include "fuzz/demux_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  return tolva::fuzz::FuzzDemultiplexer(input, size, tolva::demux::ContainerKind::kProgram,
                                        tolva::demux::ContainerKind::kSystem);
}
