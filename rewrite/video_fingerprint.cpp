/*
 * Computes a fingerprint of a video's bytes that can be moved through byte changes without reading
 * the file again. The bytes form 8-byte words, and each word is weighted by a key for its place in
 * a 256-word block. Each block's sum is reduced modulo 2^61 − 1 and weighted by a key for the
 * block. Because the sum is linear, Moved adds the difference a single byte makes, and Forward and
 * Back apply a list of changes one way or the other. FingerprintBuilder builds the value as bytes
 * stream in, and FingerprintVisitor feeds it each pass's own chunk.
 */
#include "rewrite/video_fingerprint.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace tolva {

namespace {

// A Mersenne prime: 2^61 ≡ 1 modulo it, which lets Reduce fold bits instead of dividing.
constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
constexpr uint64_t kWordsPerBlock = 256;

constexpr uint64_t SplitMix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Within a block: 32-bit odd keys, so that 256 products of a key and a word add up without
// overflow in 128 bits.
constexpr std::array<uint64_t, kWordsPerBlock> kWordKeys = [] {
  std::array<uint64_t, kWordsPerBlock> keys{};
  // Each key is below 2^32, and the OR makes it odd. A product with a word is below 2^96, so 256
  // of them stay below 2^104.
  for (uint64_t m = 0; m < kWordsPerBlock; ++m) keys[m] = (SplitMix(m) >> 32) | 1;
  return keys;
}();

uint64_t Reduce(Uint128 x) {
  // Bits above 61 fold onto the low bits, since 2^61 ≡ 1. Two folds bring the value below 2^62,
  // and one subtraction finishes. Example: p + 5 gives 4 + 1 = 5.
  x = (x & kPrime) + (x >> 61);
  auto folded = static_cast<uint64_t>((x & kPrime) + (x >> 61));
  return folded >= kPrime ? folded - kPrime : folded;
}

// Both factors are below 2^64, so the product fits in 128 bits.
uint64_t MultiplyMod(uint64_t a, uint64_t b) { return Reduce(static_cast<Uint128>(a) * b); }

// The key of block j: never 0 modulo the prime.
uint64_t BlockKey(uint64_t j) {
  // Shifting by 3 leaves at most 2^61 − 1 = p. The two values that are 0 modulo p become 1, so no
  // block ever drops out of the sum.
  const uint64_t key = SplitMix(j ^ 0x746f6c7661ull) >> 3;
  return key == 0 || key == kPrime ? 1 : key;
}

}  // namespace

VideoFingerprint VideoFingerprint::Moved(uint64_t position, uint8_t from, uint8_t to) const {
  const uint64_t word = position / 8;
  // Adding kPrime keeps the subtraction from wrapping when to < from.
  uint64_t delta = (to + kPrime - from) % kPrime;
  // Example: position 7 is byte 7 of word 0, so the difference is weighted by 2^56, by key 0 and
  // by block key 0.
  delta = MultiplyMod(delta, uint64_t{1} << (8 * (position % 8)));
  delta = MultiplyMod(delta, kWordKeys[word % kWordsPerBlock]);
  delta = MultiplyMod(delta, BlockKey(word / kWordsPerBlock));
  // Both terms are below p, so the sum fits before the final reduction.
  return {(value + delta) % kPrime};
}

VideoFingerprint VideoFingerprint::Forward(std::span<const ByteChange> changes) const {
  VideoFingerprint moved = *this;
  for (const ByteChange& c : changes) moved = moved.Moved(c.position, c.old_value, c.new_value);
  return moved;
}

VideoFingerprint VideoFingerprint::Back(std::span<const ByteChange> changes) const {
  VideoFingerprint moved = *this;
  for (const ByteChange& c : changes) moved = moved.Moved(c.position, c.new_value, c.old_value);
  return moved;
}

std::string VideoFingerprint::Text() const {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

bool VideoFingerprint::FromText(std::string_view text, VideoFingerprint& fingerprint) {
  // Exactly 16 hex digits, as Text writes them, and a value below the prime.
  if (text.size() != 16) return false;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || value >= kPrime) return false;
  fingerprint.value = value;
  return true;
}

void FingerprintBuilder::FlushBlock() {
  // Called just after a block's last word is added, so the block index comes from the last byte
  // taken, position_ − 1.
  const uint64_t block = (position_ - 1) / (8 * kWordsPerBlock);
  sum_ = (sum_ + MultiplyMod(Reduce(block_), BlockKey(block))) % kPrime;
  block_ = 0;
}

void FingerprintBuilder::Add(std::span<const uint8_t> bytes) {
  size_t i = 0;
  const auto take_word = [&](uint64_t word) {
    // position_ has already moved past the word, so k is the index of the word just completed.
    const uint64_t k = (position_ - 1) / 8;
    block_ += static_cast<Uint128>(kWordKeys[k % kWordsPerBlock]) * word;
    // After word 255 of each block, the block's 128-bit sum is reduced and added.
    if (k % kWordsPerBlock == kWordsPerBlock - 1) FlushBlock();
  };
  // Takes bytes one at a time until position_ reaches a word boundary, completing a word begun by
  // an earlier Add. It does the same when fewer than 8 bytes remain.
  while (i < bytes.size() && (position_ % 8 != 0 || bytes.size() - i < 8)) {
    word_ |= uint64_t{bytes[i++]} << (8 * (position_++ % 8));
    if (position_ % 8 == 0) {
      take_word(word_);
      word_ = 0;
    }
  }
  // Whole words, the bulk of the file.
  for (; bytes.size() - i >= 8; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    position_ += 8;
    take_word(word);
  }
  // Leftover bytes wait in word_ for the next Add or for Finish.
  for (; i < bytes.size(); ++i) word_ |= uint64_t{bytes[i]} << (8 * (position_++ % 8));
}

VideoFingerprint FingerprintBuilder::Finish() const {
  // Works on a copy, so the builder can still take more bytes after this.
  FingerprintBuilder rest = *this;
  if (rest.position_ % 8 != 0) {
    // The last word, padded with zeros, counted where it starts.
    const uint64_t k = rest.position_ / 8;
    rest.block_ += static_cast<Uint128>(kWordKeys[k % kWordsPerBlock]) * rest.word_;
  }
  // A block that ended exactly at a boundary was flushed in Add already; flushing it again would
  // count it twice.
  if (rest.position_ % (8 * kWordsPerBlock) != 0) rest.FlushBlock();
  return {rest.sum_};
}

bool FingerprintVisitor::Visit(const mpeg::Pass& pass) {
  // Only the pass's own chunk is added; the overlap comes again at the start of the next pass. The
  // function returns true every time.
  builder_.Add(pass.bytes.first(std::min(pass.chunk, pass.bytes.size())));
  return true;
}

}  // namespace tolva
