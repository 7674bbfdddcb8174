// Reading a video once, in passes: 10 MiB at a time into one reused buffer, each pass but the
// final one with 16 bytes more, so that a header that starts in the last bytes of a chunk is
// read whole. Whatever needs the bytes (the scan, the stream report, later operations) is a
// visitor of the passes; several visitors share one read. A pass is read in pieces of a few
// hundred KiB, and a visitor may look at each piece as it arrives, while its bytes are still in
// the processor's cache: the passes, and what is found in them, stay the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

#include "platform/random_access_source.h"

namespace tolva::mpeg {

inline constexpr uint64_t kChunkSize = 10 * 1024 * 1024;
inline constexpr size_t kOverlap = 16;
// The bytes read at once within a pass.
inline constexpr size_t kPieceSize = 256 * 1024;
// A visitor reads no further than kOverlap bytes past the start of a start code it examines:
// a start code that begins kLookahead bytes or more before the end of the bytes arrived can be
// examined as it would be in the whole pass.
inline constexpr size_t kLookahead = kOverlap + 1;

struct Pass {
  uint64_t start = 0;  // the position of bytes[0]
  // As read: the chunk, then (but in the final pass) the overlap, which the next pass reads
  // again. Shorter than asked for only when the source ended early.
  std::span<const uint8_t> bytes;
  // The bytes of this pass's own: the chunk size, or in the final pass what is left of the file.
  size_t chunk = 0;
  bool is_final = false;
};

class PassVisitor {
 public:
  virtual ~PassVisitor() = default;
  // One pass, in file order. False when the visitor needs no more passes.
  virtual bool Visit(const Pass& pass) = 0;
  // Before Visit, as the pass's bytes arrive: `part` is the pass with the bytes read so far
  // (its start, chunk and is_final are the pass's). A visitor may do here the work those bytes
  // allow, and Visit the rest. False when the visitor needs no more passes, this one's Visit
  // included.
  virtual bool Arrived(const Pass& part) {
    (void)part;
    return true;
  }
};

// Called before each pass is read, with the whole percentage of passes begun (1 to 100).
using PassProgress = std::function<void(int percent)>;

// Reads `source` pass by pass, size / chunk_size + 1 passes (the last one holds what is left,
// possibly nothing), handing each to every visitor (null ones left out) that still wants more;
// stops early once none does. True when every pass was read. Raises std::bad_alloc when the buffer
// cannot be had.
bool ReadPasses(const platform::RandomAccessSource& source,
                std::initializer_list<PassVisitor*> visitors, const PassProgress& progress,
                uint64_t chunk_size = kChunkSize, size_t piece_size = kPieceSize);

}  // namespace tolva::mpeg
