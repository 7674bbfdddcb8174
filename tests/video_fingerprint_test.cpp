// The fingerprint that binds a journal to its video: the same whatever pieces the read hands
// over, updated exactly by a change of known bytes, and changed by any single byte.
#include <gtest/gtest.h>

#include <random>

#include "journal/video_fingerprint.h"
#include "platform/random_access_source.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

Bytes RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

VideoFingerprint Whole(const Bytes& bytes) {
  FingerprintBuilder builder;
  builder.Add(bytes);
  return builder.Finish();
}

// Sizes around a word (4 bytes) and a block (1 KiB), and the pass reader's own chunks.
constexpr size_t kSizes[] = {0, 1, 3, 4, 5, 1023, 1024, 1025, 4096 * 3 + 5};

TEST(TheVideoFingerprint, isTheSameWhateverPiecesTheReadHandsOver) {
  for (const size_t size : kSizes) {
    SCOPED_TRACE(size);
    const Bytes bytes = RandomBytes(size, static_cast<unsigned>(size));
    std::mt19937 random(1);
    FingerprintBuilder pieces;
    for (size_t at = 0; at < size;) {
      const size_t piece = std::min<size_t>(size - at, random() % 40);
      pieces.Add({bytes.data() + at, piece});
      at += piece;
    }
    EXPECT_EQ(pieces.Finish(), Whole(bytes));
    const platform::MemorySource source(bytes);
    // Passes of 4096 bytes, read whole or in pieces of 1000 that it takes as they arrive.
    for (const size_t piece : {mpeg::kPieceSize, size_t{1000}}) {
      FingerprintVisitor visitor;
      mpeg::ReadPasses(source, {&visitor}, nullptr, 4096, piece);
      EXPECT_EQ(visitor.Finish(), Whole(bytes));
    }
  }
}

TEST(TheVideoFingerprint, followsEveryChangeOfOneByteAndAlwaysShowsIt) {
  for (const size_t size : kSizes) {
    if (size == 0) continue;
    SCOPED_TRACE(size);
    Bytes bytes = RandomBytes(size, 7);
    const VideoFingerprint before = Whole(bytes);
    // Every byte of the first and last words, and some between.
    for (size_t position = 0; position < size;
         position += (position < 4 || position + 5 > size) ? 1 : 97) {
      const uint8_t old_value = bytes[position];
      for (const uint8_t new_value : {uint8_t(old_value ^ 0x80), uint8_t(old_value + 1)}) {
        bytes[position] = new_value;
        const VideoFingerprint after = Whole(bytes);
        const ByteChange change{position, old_value, new_value};
        EXPECT_NE(after, before) << position;
        EXPECT_EQ(before.Forward({&change, 1}), after) << position;
        EXPECT_EQ(after.Back({&change, 1}), before) << position;
        bytes[position] = old_value;
      }
    }
  }
}

TEST(TheVideoFingerprint, readsBackItsTextAndNothingElse) {
  const VideoFingerprint fingerprint = Whole(RandomBytes(100, 3));
  VideoFingerprint read;
  EXPECT_TRUE(VideoFingerprint::FromText(fingerprint.Text(), read));
  EXPECT_EQ(read, fingerprint);
  for (const char* text :
       {"", "0123", "0123456789abcdeg", "ffffffffffffffff", "0123456789abcdef0"}) {
    EXPECT_FALSE(VideoFingerprint::FromText(text, read)) << text;
  }
}

}  // namespace
}  // namespace tolva::test
