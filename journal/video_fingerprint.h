// What binds an undo journal to its video: a 61-bit fingerprint of the whole file, made in the
// operation's own read, that a change of known bytes updates without reading the file again.
//
// The file is taken as 32-bit little-endian words w_k (the last one padded with zeros), in
// blocks of 256 words; the fingerprint is the sum of A[k mod 256] * B[k / 256] * w_k modulo the
// prime 2^61 - 1, with fixed pseudo-random non-zero keys A (of 24 bits) and B. It is linear in
// the bytes: changing byte i from `old` to `new` adds (new - old) * 256^(i mod 4) * A * B, which
// is never 0 modulo the prime, so a single differing byte always shows, and any other
// difference (another copy of the film, a re-export) shows but for a chance of about 2^-61. It
// is no defence against someone who builds a file to match; it tells a journal from the wrong
// video.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mpeg/pass_reader.h"
#include "operation/byte_change.h"

namespace tolva {

// 128 bits, as GCC and Clang have them on 64-bit targets.
__extension__ using Uint128 = unsigned __int128;

struct VideoFingerprint {
  uint64_t value = 0;
  bool operator==(const VideoFingerprint&) const = default;

  // The fingerprint once `changes` are written (forward), or taken back.
  VideoFingerprint Forward(std::span<const ByteChange> changes) const;
  VideoFingerprint Back(std::span<const ByteChange> changes) const;
  // As above for one byte at `position` that goes from `from` to `to`.
  VideoFingerprint Moved(uint64_t position, uint8_t from, uint8_t to) const;

  // 16 hexadecimal digits, as the journal holds it; and back (false for anything else).
  std::string Text() const;
  static bool FromText(std::string_view text, VideoFingerprint& fingerprint);
};

// The fingerprint of bytes handed over in file order, from position 0.
class FingerprintBuilder {
 public:
  void Add(std::span<const uint8_t> bytes);
  VideoFingerprint Finish() const;

 private:
  void FlushBlock();
  void TakeWord(uint32_t word);

  uint64_t position_ = 0;
  uint64_t sum_ = 0;    // of the finished blocks, modulo the prime
  uint64_t block_ = 0;  // of the words of the block in hand, exact
  uint32_t word_ = 0;   // the bytes of a word not yet whole
};

// The fingerprint of a file read in passes; shares the read with the stream analysis.
// Takes each pass's own bytes as they arrive, while they are in the processor's cache.
class FingerprintVisitor : public mpeg::PassVisitor {
 public:
  bool Arrived(const mpeg::Pass& part) override;
  bool Visit(const mpeg::Pass& pass) override;
  VideoFingerprint Finish() const { return builder_.Finish(); }

 private:
  void AddUpTo(const mpeg::Pass& pass);

  FingerprintBuilder builder_;
  size_t added_ = 0;  // bytes of the pass in hand taken
};

}  // namespace tolva
