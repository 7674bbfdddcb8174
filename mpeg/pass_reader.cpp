/*
 * ReadPasses sizes one buffer for the largest pass. For each pass it reports progress, fills the
 * buffer through ReadInPieces, and calls Visit on every visitor still wanting more. ReadInPieces
 * calls Arrived after each piece with all the bytes read so far. A visitor that refuses there is
 * dropped and misses that pass's Visit.
 */
#include "mpeg/pass_reader.h"

#include <algorithm>
#include <vector>

#include "platform/large_buffer.h"

namespace tolva::mpeg {

namespace {

// Reads `bytes` of the source from `start` piece by piece, telling the visitors of each piece;
// what was read. Visitors that want no more are taken out of `wanting`.
size_t ReadInPieces(const platform::RandomAccessSource& source, uint64_t start,
                    std::span<uint8_t> bytes, size_t piece_size, Pass part,
                    std::vector<PassVisitor*>& wanting) {
  size_t got = 0;
  // An empty final pass reads nothing, so no Arrived call comes before its Visit.
  while (got < bytes.size()) {
    const size_t asked = std::min(piece_size, bytes.size() - got);
    const size_t read = source.ReadAt(start + got, bytes.subspan(got, asked));
    got += read;
    // Each part spans from the pass's first byte, not just from the new piece.
    part.bytes = std::span<const uint8_t>(bytes.data(), got);
    std::erase_if(wanting, [&](PassVisitor* visitor) { return !visitor->Arrived(part); });
    if (read < asked || wanting.empty()) break;  // the source ended early, or none wants more
  }
  return got;
}

}  // namespace

bool ReadPasses(const platform::RandomAccessSource& source,
                std::initializer_list<PassVisitor*> visitors, const PassProgress& progress,
                uint64_t chunk_size, size_t piece_size) {
  std::vector<PassVisitor*> wanting(visitors.begin(), visitors.end());
  std::erase(wanting, nullptr);
  const uint64_t size = source.Size();
  // A 25 MiB file read in 10 MiB chunks has passes 0, 1 and 2, the last holding 5 MiB; a file of
  // exactly 20 MiB ends in an empty pass.
  const uint64_t final_pass = size / chunk_size;
  const auto final_bytes = static_cast<size_t>(size % chunk_size);
  const size_t whole_pass = static_cast<size_t>(chunk_size) + kOverlap;
  platform::LargeBuffer buffer(size >= chunk_size ? whole_pass : final_bytes);

  for (uint64_t pass = 0; pass <= final_pass; ++pass) {
    if (wanting.empty()) return false;
    // Three passes report 33, 66 and 100.
    if (progress) progress(static_cast<int>((pass + 1) * 100 / (final_pass + 1)));
    const bool is_final = pass == final_pass;
    const uint64_t start = pass * chunk_size;
    Pass read{.start = start,
              .bytes = {},
              .chunk = is_final ? final_bytes : static_cast<size_t>(chunk_size),
              .is_final = is_final};
    const size_t got =
        ReadInPieces(source, start, buffer.First(is_final ? final_bytes : whole_pass), piece_size,
                     read, wanting);
    read.bytes = std::span<const uint8_t>(buffer.data(), got);
    std::erase_if(wanting, [&](PassVisitor* visitor) { return !visitor->Visit(read); });
  }
  return true;
}

}  // namespace tolva::mpeg
