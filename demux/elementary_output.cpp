#include "demux/elementary_output.h"

#include <algorithm>
#include <cstring>

namespace tolva::demux {

using mpeg::kOverlap;

ElementaryOutput::ElementaryOutput(mpeg::PassVisitor& video, uint64_t pass_size)
    : video_(video), pass_size_(static_cast<size_t>(std::max<uint64_t>(pass_size, 1))) {
  buffer_.reserve(pass_size_ + kOverlap);
}

void ElementaryOutput::Append(uint64_t file_position, std::span<const uint8_t> bytes) {
  map_.Append(file_position, bytes.size());
  while (!bytes.empty()) {
    const size_t take = std::min(bytes.size(), pass_size_ + kOverlap - buffer_.size());
    const size_t had = buffer_.size();
    buffer_.resize(had + take);
    std::memcpy(buffer_.data() + had, bytes.data(), take);
    bytes = bytes.subspan(take);
    if (buffer_.size() == pass_size_ + kOverlap) HandOn(pass_size_, false);
  }
}

void ElementaryOutput::Finish() {
  // As the pass reader ends: passes whose overlap the end of the stream cuts short (several when
  // passes are shorter than the overlap), then the final pass with less than a pass.
  while (buffer_.size() >= pass_size_) HandOn(pass_size_, false);
  HandOn(buffer_.size(), true);
}

void ElementaryOutput::HandOn(size_t chunk, bool is_final) {
  if (video_wants_more_) {
    const mpeg::Pass pass{
        .start = pass_start_, .bytes = buffer_, .chunk = chunk, .is_final = is_final};
    video_wants_more_ = video_.Visit(pass);
  }
  // The overlap, read again at the start of the next pass.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(chunk));
  pass_start_ += chunk;
}

}  // namespace tolva::demux
