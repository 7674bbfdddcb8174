/*
 * Computes a video's fingerprint in one streaming read, and updates it for known byte changes from
 * the same key tables so that both give the same value. FingerprintBuilder packs bytes into
 * little-endian words and sums each block's keyed words exactly. It folds each finished block into
 * a running sum modulo 2^61 - 1, and Finish pads the tail on a copy. FingerprintVisitor feeds the
 * builder each pass's own bytes as the pieces arrive.
 */
#include "journal/video_fingerprint.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace tolva {

namespace {

// Since 2^61 is 1 modulo this prime, Reduce folds the bits above 61 onto the low ones instead of
// dividing.
constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
constexpr size_t kWordSize = 4;
constexpr uint64_t kWordsPerBlock = 256;
constexpr uint64_t kBlockSize = kWordSize * kWordsPerBlock;

constexpr uint64_t SplitMix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Within a block: non-zero keys of 24 bits, so that 256 products of a key and a 32-bit word add
// up in 64 bits exactly, which the compiler does four or eight words at a time.
constexpr std::array<uint32_t, kWordsPerBlock> kWordKeys = [] {
  std::array<uint32_t, kWordsPerBlock> keys{};
  for (uint64_t m = 0; m < kWordsPerBlock; ++m) {
    keys[m] = static_cast<uint32_t>(SplitMix(m) >> 40) | 1;
  }
  return keys;
}();

uint64_t Reduce(Uint128 x) {
  // A product below 2^122 folds twice to at most kPrime + 1, so one subtraction finishes the
  // reduction.
  x = (x & kPrime) + (x >> 61);
  auto folded = static_cast<uint64_t>((x & kPrime) + (x >> 61));
  return folded >= kPrime ? folded - kPrime : folded;
}

uint64_t MultiplyMod(uint64_t a, uint64_t b) { return Reduce(static_cast<Uint128>(a) * b); }

// The key of block j: never 0 modulo the prime.
uint64_t BlockKey(uint64_t j) {
  const uint64_t key = SplitMix(j ^ 0x746f6c7661ull) >> 3;
  // The shift by 3 keeps the key under 2^61, so only 0 and kPrime itself are 0 modulo the prime;
  // both become 1.
  return key == 0 || key == kPrime ? 1 : key;
}

uint32_t WordAt(const uint8_t* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, kWordSize);
  return word;  // little-endian on every machine Tolva is built for
}

// The sum of a whole block, in a loop of fixed length that the compiler turns into vector
// multiplications.
uint64_t WholeBlock(const uint8_t* data) {
  uint64_t block = 0;
  for (size_t m = 0; m < kWordsPerBlock; ++m) {
    block += uint64_t{kWordKeys[m]} * WordAt(data + kWordSize * m);
  }
  return block;
}

uint64_t PartOfBlock(const uint8_t* data, size_t first, size_t words) {
  uint64_t block = 0;
  for (size_t m = 0; m < words; ++m) {
    block += uint64_t{kWordKeys[first + m]} * WordAt(data + kWordSize * m);
  }
  return block;
}

}  // namespace

VideoFingerprint VideoFingerprint::Moved(uint64_t position, uint8_t from, uint8_t to) const {
  const uint64_t word = position / kWordSize;
  // Adding kPrime first keeps the difference unsigned: from 5 to 3 gives kPrime - 2, that is -2
  // modulo the prime.
  uint64_t delta = (to + kPrime - from) % kPrime;
  // Byte 6 is byte 2 of word 1, so it is weighted by 2^16, then by A[1] and B[0].
  delta = MultiplyMod(delta, uint64_t{1} << (8 * (position % kWordSize)));
  delta = MultiplyMod(delta, kWordKeys[word % kWordsPerBlock]);
  delta = MultiplyMod(delta, BlockKey(word / kWordsPerBlock));
  return {(value + delta) % kPrime};
}

VideoFingerprint VideoFingerprint::Forward(std::span<const ByteChange> changes) const {
  VideoFingerprint moved = *this;
  for (const ByteChange& c : changes) moved = moved.Moved(c.position, c.old_value, c.new_value);
  return moved;
}

VideoFingerprint VideoFingerprint::Back(std::span<const ByteChange> changes) const {
  VideoFingerprint moved = *this;
  // Each delta ignores the current value, so the order of changes does not matter and Back exactly
  // undoes Forward.
  for (const ByteChange& c : changes) moved = moved.Moved(c.position, c.new_value, c.old_value);
  return moved;
}

std::string VideoFingerprint::Text() const {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

bool VideoFingerprint::FromText(std::string_view text, VideoFingerprint& fingerprint) {
  if (text.size() != 16) return false;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // All 16 digits must be consumed, and values at or above the prime are refused.
  if (error != std::errc() || end != text.data() + text.size() || value >= kPrime) return false;
  fingerprint.value = value;
  return true;
}

void FingerprintBuilder::FlushBlock() {
  const uint64_t block = (position_ - 1) / kBlockSize;
  // 256 products under 2^56 stay below 2^64, so block_ is reduced only here.
  sum_ = (sum_ + MultiplyMod(block_ % kPrime, BlockKey(block))) % kPrime;
  block_ = 0;
}

void FingerprintBuilder::TakeWord(uint32_t word) {
  const uint64_t k = (position_ - 1) / kWordSize;
  block_ += uint64_t{kWordKeys[k % kWordsPerBlock]} * word;
  if (k % kWordsPerBlock == kWordsPerBlock - 1) FlushBlock();
}

void FingerprintBuilder::Add(std::span<const uint8_t> bytes) {
  size_t i = 0;
  // Goes byte by byte up to a word boundary, or to the end when fewer than four bytes remain.
  while (i < bytes.size() && (position_ % kWordSize != 0 || bytes.size() - i < kWordSize)) {
    word_ |= uint32_t{bytes[i++]} << (8 * (position_++ % kWordSize));
    if (position_ % kWordSize == 0) {
      TakeWord(word_);
      word_ = 0;
    }
  }
  // Whole words, the bulk of the file: to the end of the block in hand, then block by block.
  while (bytes.size() - i >= kWordSize) {
    const size_t first = (position_ / kWordSize) % kWordsPerBlock;
    // At word 250 with 40 bytes left, this takes 6 words and flushes, then takes 4 words starting
    // from word 0.
    const size_t words = std::min<size_t>(kWordsPerBlock - first, (bytes.size() - i) / kWordSize);
    block_ += words == kWordsPerBlock ? WholeBlock(bytes.data() + i)
                                      : PartOfBlock(bytes.data() + i, first, words);
    i += kWordSize * words;
    position_ += kWordSize * words;
    if (first + words == kWordsPerBlock) FlushBlock();
  }
  // The position is aligned here; the last bytes wait in word_ for the next Add or for Finish.
  for (; i < bytes.size(); ++i) word_ |= uint32_t{bytes[i]} << (8 * (position_++ % kWordSize));
}

VideoFingerprint FingerprintBuilder::Finish() const {
  FingerprintBuilder rest = *this;
  if (rest.position_ % kWordSize != 0) {
    // The last word, padded with zeros, counted where it starts.
    const uint64_t k = rest.position_ / kWordSize;
    rest.block_ += uint64_t{kWordKeys[k % kWordsPerBlock]} * rest.word_;
  }
  // On a block boundary Add has flushed already; position 0 gives a fingerprint of 0.
  if (rest.position_ % kBlockSize != 0) rest.FlushBlock();
  return {rest.sum_};
}

void FingerprintVisitor::AddUpTo(const mpeg::Pass& pass) {
  // The overlap is left to the next pass, and added_ keeps pieces from being taken twice.
  const size_t end = std::min(pass.chunk, pass.bytes.size());
  if (end > added_) builder_.Add(pass.bytes.subspan(added_, end - added_));
  added_ = std::max(added_, end);
}

bool FingerprintVisitor::Arrived(const mpeg::Pass& part) {
  AddUpTo(part);
  return true;
}

bool FingerprintVisitor::Visit(const mpeg::Pass& pass) {
  AddUpTo(pass);
  // Resets for the next pass, whose Arrived calls come before its Visit.
  added_ = 0;
  return true;
}

}  // namespace tolva
