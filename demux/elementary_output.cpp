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
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (buffer_.size() == pass_size_ + kOverlap) {
      HandOn(pass_size_, false);
    } else if (buffer_.size() >= told_ + kArrivalStep) {
      TellArrival();
    }
  }
}

void ElementaryOutput::TellArrival() {
  // As the pass is still gathering, its chunk is the whole pass's: a visitor takes no window
  // from it that the pass it becomes would not hold.
  told_ = buffer_.size();
  if (!video_wants_more_) return;
  const mpeg::Pass part{
      .start = pass_start_, .bytes = buffer_, .chunk = pass_size_, .is_final = false};
  video_wants_more_ = video_.Arrived(part);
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
  told_ = 0;
}

}  // namespace tolva::demux
