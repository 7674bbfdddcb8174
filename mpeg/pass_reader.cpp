#include "mpeg/pass_reader.h"

#include <algorithm>
#include <vector>

#include "platform/large_buffer.h"

namespace tolva::mpeg {

bool ReadPasses(const platform::RandomAccessSource& source,
                std::initializer_list<PassVisitor*> visitors, const PassProgress& progress,
                uint64_t chunk_size) {
  std::vector<PassVisitor*> wanting(visitors.begin(), visitors.end());
  std::erase(wanting, nullptr);
  const uint64_t size = source.Size();
  const uint64_t final_pass = size / chunk_size;
  const auto final_bytes = static_cast<size_t>(size % chunk_size);
  const size_t whole_pass = static_cast<size_t>(chunk_size) + kOverlap;
  platform::LargeBuffer buffer(size >= chunk_size ? whole_pass : final_bytes);

  for (uint64_t pass = 0; pass <= final_pass; ++pass) {
    if (wanting.empty()) return false;
    if (progress) progress(static_cast<int>((pass + 1) * 100 / (final_pass + 1)));
    const bool is_final = pass == final_pass;
    const uint64_t start = pass * chunk_size;
    const size_t got = source.ReadAt(start, buffer.First(is_final ? final_bytes : whole_pass));
    const Pass read{.start = start,
                    .bytes = std::span<const uint8_t>(buffer.data(), got),
                    .chunk = is_final ? final_bytes : static_cast<size_t>(chunk_size),
                    .is_final = is_final};
    std::erase_if(wanting, [&](PassVisitor* visitor) { return !visitor->Visit(read); });
  }
  return true;
}

}  // namespace tolva::mpeg
