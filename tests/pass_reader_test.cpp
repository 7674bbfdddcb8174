// The pass reader over bytes in memory: the passes it makes of every size of source, progress
// once a pass, visitors that stop early, and a source that ends before its size.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "mpeg/pass_reader.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

using mpeg::Pass;

struct SeenPass {
  uint64_t start;
  size_t bytes;
  size_t chunk;
  bool is_final;
  bool operator==(const SeenPass&) const = default;
};

// Records each pass and checks that its bytes are the source's at its position.
class Recorder : public mpeg::PassVisitor {
 public:
  Recorder(const Bytes& source, size_t passes_wanted = SIZE_MAX)
      : source_(source), passes_wanted_(passes_wanted) {}
  bool Visit(const Pass& pass) override {
    seen.push_back({pass.start, pass.bytes.size(), pass.chunk, pass.is_final});
    for (size_t i = 0; i < pass.bytes.size(); ++i) {
      if (pass.bytes[i] != source_[pass.start + i]) ADD_FAILURE() << "byte " << pass.start + i;
    }
    return seen.size() < passes_wanted_;
  }
  std::vector<SeenPass> seen;

 private:
  const Bytes& source_;
  size_t passes_wanted_;
};

Bytes Counting(size_t size) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  return bytes;
}

TEST(ThePassReader, makesTheScansPassesOfEverySize) {
  constexpr uint64_t kChunk = 100;
  constexpr size_t kOverlap = mpeg::kOverlap;
  struct Case {
    size_t size;
    std::vector<SeenPass> passes;
  };
  const Case cases[] = {
      {0, {{0, 0, 0, true}}},
      {1, {{0, 1, 1, true}}},
      {99, {{0, 99, 99, true}}},
      // A file of a whole number of chunks ends with an empty pass.
      {100, {{0, 100, 100, false}, {100, 0, 0, true}}},
      {105, {{0, 105, 100, false}, {100, 5, 5, true}}},
      {300 + 7,
       {{0, 100 + kOverlap, 100, false},
        {100, 100 + kOverlap, 100, false},
        {200, 107, 100, false},
        {300, 7, 7, true}}},
  };
  for (const Case& c : cases) {
    const Bytes bytes = Counting(c.size);
    const platform::MemorySource source(bytes);
    Recorder recorder(bytes);
    std::vector<int> progress;
    EXPECT_TRUE(mpeg::ReadPasses(
        source, {&recorder}, [&](int p) { progress.push_back(p); }, kChunk));
    EXPECT_EQ(recorder.seen, c.passes) << "size " << c.size;
    ASSERT_EQ(progress.size(), c.passes.size());
    EXPECT_EQ(progress.back(), 100);
  }
}

TEST(ThePassReader, goesOnWhileAnyVisitorWantsMoreAndStopsWhenNoneDoes) {
  const Bytes bytes = Counting(1000);
  const platform::MemorySource source(bytes);
  Recorder one(bytes, 1);
  Recorder three(bytes, 3);
  int progress_calls = 0;
  EXPECT_FALSE(mpeg::ReadPasses(
      source, {&one, nullptr, &three}, [&](int) { ++progress_calls; }, 100));
  EXPECT_EQ(one.seen.size(), 1u);
  EXPECT_EQ(three.seen.size(), 3u);
  EXPECT_EQ(progress_calls, 3) << "no pass is read once every visitor has stopped";
}

// A source shorter than its size says (a file cut while it is read) gives the bytes it has.
TEST(ThePassReader, handsOverOnlyTheBytesThatWereRead) {
  class Shrunk : public platform::RandomAccessSource {
   public:
    explicit Shrunk(const Bytes& bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return 250; }
    size_t ReadAt(uint64_t position, std::span<uint8_t> buffer) const override {
      return platform::MemorySource(bytes_).ReadAt(position, buffer);
    }

   private:
    const Bytes& bytes_;
  };
  const Bytes bytes = Counting(150);
  Recorder recorder(bytes);
  mpeg::ReadPasses(Shrunk(bytes), {&recorder}, nullptr, 100);
  EXPECT_EQ(recorder.seen, (std::vector<SeenPass>{
                               {0, 116, 100, false}, {100, 50, 100, false}, {200, 0, 50, true}}));
}

}  // namespace
}  // namespace tolva::test
