/*
 * Tests the sequence-header scan over sparse video files, and the frame-rate change built on it.
 * Each test places header bytes in a file and runs the scan or ChangeFrameRate against a
 * FakeMainWindow. It then checks the listed lines, the gauge and event pumps, the panels and
 * messages, and whether the file was left unchanged. A listed line is the position of a header's
 * byte 7, its last byte, so a header at 0 lists "7". The last test calls the start-code search
 * directly.
 */
#include <gtest/gtest.h>

#include "analysis/stream_reading.h"
#include "conversion/change_frame_rate.h"
#include "conversion/restore_file.h"
#include "conversion/sequence_scan.h"
#include "mpeg/start_code_search.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

// Size of one scan pass, 10 MiB; a file of n bytes takes n / kChunk + 1 passes, so a file of
// exactly one chunk ends with an empty pass.
constexpr uint64_t kChunk = 10485760;
// Text the scan shows in panel 0 while it gets the rate information.
constexpr char kGettingRateInfo[] = "フレームレート情報取得中";

// Bytes to write at a byte offset of the test file.
struct Placed {
  uint64_t position;
  Bytes bytes;
};

// A sparse file of `size` bytes with the given bytes written into it.
std::string MakeVideo(const TempDir& dir, uint64_t size, const std::vector<Placed>& placed) {
  const std::string path = dir.File("movie.m2v");
  MakeSparse(path, size);
  for (const Placed& p : placed) PutBytes(path, p.position, p.bytes);
  return path;
}

// Runs the scan with no stream report to share its search with.
ScanResult Scan(FakeMainWindow& form, const std::string& path) {
  return ScanSequenceHeaders(form, path);
}

// Where headers sit relative to the 10 MiB passes, and which lines they give.
TEST(TheScan, listsEveryIdenticalHeaderOnceOrTwiceOnAChunkBoundary) {
  // Rate code 4; the 8-byte header that the cases place and expect listed.
  const Bytes h = SequenceHeader(4);
  const Bytes start_code = {0x00, 0x00, 0x01, 0xB3};
  struct Case {
    const char* what;
    uint64_t size;
    std::vector<Placed> placed;
    std::vector<std::string> lines;
  };
  // A header counts only when all 8 of its bytes are in the file, so the cut, start-code-only and
  // 7-byte cases list nothing. A header starting on the boundary is examined by the pass ending
  // there and by the next one, so kChunk + 7 = 10485767 is listed twice.
  const Case cases[] = {
      {"header at the first byte", 100, {{0, h}}, {"7"}},
      {"header at the last whole position", 100, {{92, h}}, {"99"}},
      {"header cut by the end of the file", 100, {{93, Bytes(h.begin(), h.end() - 1)}}, {}},
      {"start code in the last bytes", 100, {{96, start_code}}, {}},
      {"file shorter than a header", 7, {{0, Bytes(h.begin(), h.begin() + 7)}}, {}},
      {"header across the chunk boundary", kChunk + 100, {{kChunk - 3, h}}, {"10485764"}},
      {"header exactly on the boundary", kChunk + 100, {{kChunk, h}}, {"10485767", "10485767"}},
      {"first header before the boundary, twin on it",
       kChunk + 100,
       {{0, h}, {kChunk, h}},
       {"7", "10485767", "10485767"}},
      {"header reaching into a short final pass", kChunk + 5, {{kChunk - 3, h}}, {"10485764"}},
      // The final pass reads 3 bytes; the earlier pass left this header in the buffer's overlap.
      {"no stale bytes in a short final pass", 2 * kChunk + 3, {{kChunk + 8, h}}, {"10485775"}},
  };
  // The same lines when the scan shares its search of each pass with the stream report, as a
  // conversion with its warnings does; and the report counts each header once.
  for (const bool with_report : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (with_report ? ", with the report" : ""));
      TempDir dir;
      FakeMainWindow form;
      StreamReading report;
      const std::string path = MakeVideo(dir, c.size, c.placed);
      // Passing a StreamReading makes the scan feed its search of each pass to the report; nullptr
      // scans alone.
      const ScanResult result = ScanSequenceHeaders(form, path, with_report ? &report : nullptr);
      EXPECT_EQ(result.end, ScanEnd::kComplete);
      EXPECT_EQ(form.Lines(), c.lines);
      EXPECT_EQ(result.header_found, !c.lines.empty());
      if (with_report) {
        // Each placed header is counted once, even when it is listed twice. Every case that lists
        // nothing places exactly one incomplete header, hence the subtraction. For example, "twin
        // on it" places 2 headers and counts 2 despite three lines.
        EXPECT_EQ(report.Finish(c.size).sequence_headers, c.placed.size() - !result.header_found);
      }
    }
  }
}

TEST(TheScan, keepsOnlyHeadersIdenticalToTheFirst) {
  TempDir dir;
  FakeMainWindow form;
  const std::string path = MakeVideo(dir, 1000,
                                     {{0, SequenceHeader(4, 3, 720, 480)},
                                      {100, SequenceHeader(5, 3, 720, 480)},    // other rate
                                      {200, SequenceHeader(4, 2, 720, 480)},    // other aspect
                                      {300, SequenceHeader(4, 3, 704, 480)},    // other width
                                      {400, SequenceHeader(4, 3, 720, 576)},    // other height
                                      {500, SequenceHeader(4, 3, 720, 480)}});  // identical
  // Only headers equal to the first in all 8 bytes are listed, so the rate, aspect, width and
  // height variants are skipped.
  const ScanResult result = Scan(form, path);
  EXPECT_EQ(form.Lines(), (std::vector<std::string>{"7", "507"}));
  // Byte 7 of the first header holds aspect 3 in its high half and rate code 4 in its low half,
  // which the scan names 29.97fps.
  EXPECT_EQ(result.old_byte, 0x34);
  EXPECT_EQ(result.old_rate_name, "29.97fps");
  EXPECT_EQ(form.panels[0], kGettingRateInfo);
}

TEST(TheScan, movesTheGaugeAndPumpsEventsOncePerPass) {
  struct Case {
    uint64_t size;
    std::vector<int> gauge;
  };
  // After pass k of p the gauge reads k * 100 / p. 25 MiB takes 3 passes, giving 33, 66 and 100,
  // and an empty file still takes one pass.
  const Case cases[] = {
      {0, {100}},
      {kChunk, {50, 100}},
      {25 * 1024 * 1024, {33, 66, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TempDir dir;
    FakeMainWindow form;
    const ScanResult result = Scan(form, MakeVideo(dir, c.size, {}));
    EXPECT_EQ(result.end, ScanEnd::kComplete);
    EXPECT_EQ(form.progress_log, c.gauge);
    // One event pump per pass, matching each gauge step.
    EXPECT_EQ(form.pumps, static_cast<int>(c.gauge.size()));
    EXPECT_TRUE(form.Lines().empty());
  }
}

TEST(TheScan, refusesFilesOfFourGibibytesAndMore) {
  TempDir dir;
  // 2^32 bytes, one byte past the largest file accepted.
  const std::string path = MakeVideo(dir, 4294967296ull, {{0, SequenceHeader(4)}});
  FakeMainWindow form;
  form.progress = 42;
  EXPECT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kTooLarge);
  EXPECT_EQ(form.messages, std::vector<std::string>{"ファイルサイズが大きすぎて扱えません。"});
  // The refusal comes before any gauge or panel update, so progress keeps its earlier 42 and the
  // header bytes stay as written.
  EXPECT_TRUE(form.progress_log.empty());
  EXPECT_EQ(form.progress, 42);
  EXPECT_EQ(form.panels[0], "");
  EXPECT_TRUE(form.Lines().empty());
  EXPECT_EQ(GetBytes(path, 0, 8), SequenceHeader(4));
}

TEST(TheScan, reachesPositionsBeyondTwoGibibytesInTheLargestFile) {
  TempDir dir;
  // 2^32 - 1 bytes, the largest file accepted; 409 whole passes plus a partial one make 410.
  const uint64_t size = 4294967295ull;
  const Bytes h = SequenceHeader(4);
  const std::string path = MakeVideo(dir, size, {{3000000000ull, h}, {size - 8, h}});
  FakeMainWindow form;
  const ScanResult result = Scan(form, path);
  EXPECT_EQ(result.end, ScanEnd::kComplete);
  // The header at size - 8 lists size - 1, the file's last byte; the one at 3000000000 lies past
  // 2^31.
  EXPECT_EQ(form.Lines(), (std::vector<std::string>{"3000000007", "4294967294"}));
  EXPECT_EQ(form.pumps, 410);
  ASSERT_EQ(form.progress_log.size(), 410u);
  EXPECT_EQ(form.progress_log[3], 0);  // 4 * 100 / 410
  EXPECT_EQ(form.progress_log[4], 1);
  EXPECT_EQ(form.progress_log.back(), 100);
}

TEST(TheScan, endsAtTheFirstHeaderWhenOnlyCheckingTheRate) {
  struct Case {
    int code;
    const char* shown;
  };
  // Codes other than 4 and 1, including 0 and 15 at the ends of the four-bit field, are shown as
  // その他.
  for (const Case& c : {Case{4, "29.97fps"}, Case{1, "23.976fps"}, Case{8, "その他"},
                        Case{0, "その他"}, Case{15, "その他"}}) {
    SCOPED_TRACE(c.code);
    TempDir dir;
    const std::string path = MakeVideo(dir, 100, {{10, SequenceHeader(c.code)}});
    FakeMainWindow form;
    form.check_only = true;  // with RadioButton1 checked: a code-1 file reports, not refuses
    // Check-only ends at the first header and shows its rate in panel 1. Panel 0 stays empty,
    // progress stays 0, and no restore file is created.
    EXPECT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kCheckOnly);
    EXPECT_EQ(form.panels[1], c.shown);
    EXPECT_EQ(form.panels[0], "");
    EXPECT_EQ(form.progress, 0);
    EXPECT_TRUE(form.messages.empty());
    EXPECT_TRUE(form.Lines().empty());
    EXPECT_FALSE(Exists(RestoreFilePath(path)));
  }
}

TEST(TheScan, tellsWhenTheFileDeclaresTheChosenRateAlready) {
  TempDir dir;
  const std::string path = MakeVideo(dir, 100, {{0, SequenceHeader(3)}});
  FakeMainWindow form;
  // Target rate code 3 is the file's own rate, which the message names 25fps.
  form.ChooseRate(3);
  EXPECT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kAlreadyAtTarget);
  EXPECT_EQ(form.messages, std::vector<std::string>{"この動画は25fpsになっています。"});
  EXPECT_EQ(form.progress, 0);
  EXPECT_EQ(form.panels[0], kGettingRateInfo);
  EXPECT_TRUE(form.Lines().empty());
  EXPECT_FALSE(Exists(RestoreFilePath(path)));
}

TEST(TheScan, asksTheOptionsAnewAtEveryHeader) {
  const Bytes h = SequenceHeader(4);
  TempDir dir;
  // The second header sits in the second pass, so an option changed at the second pump takes
  // effect before that header is reached.
  const std::string path = MakeVideo(dir, 2 * kChunk + 100, {{0, h}, {kChunk + 50, h}});
  {
    FakeMainWindow form;  // the box is ticked while the second pass starts
    // Check-only is ticked only during the second pump, as the second pass starts.
    form.on_pump = [](FakeMainWindow& f) { f.check_only = f.pumps == 2; };
    EXPECT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kCheckOnly);
    // Only the first header is listed: the scan ends at the second one, having read the new
    // option.
    EXPECT_EQ(form.Lines(), std::vector<std::string>{"7"});
    EXPECT_EQ(form.panels[1], "29.97fps");
  }
  {
    FakeMainWindow form;  // the file's own rate is chosen while the second pass starts
    form.on_pump = [](FakeMainWindow& f) {
      if (f.pumps == 2) f.ChooseRate(4);
    };
    EXPECT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kAlreadyAtTarget);
    EXPECT_EQ(form.Lines(), std::vector<std::string>{"7"});
    EXPECT_EQ(form.messages, std::vector<std::string>{"この動画は29.97fpsになっています。"});
  }
  // Neither run writes to the file.
  EXPECT_EQ(GetBytes(path, 0, 8), h);
}

TEST(TheScan, raisesTheOpenErrorBeforeTouchingAnything) {
  TempDir dir;
  const std::string path = MakeVideo(dir, 100, {{0, SequenceHeader(4)}});
  // Holding the file open exclusively makes the scan's own open fail.
  auto held = platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kRead);
  FakeMainWindow form;
  form.progress = 42;
  EXPECT_THROW(ChangeFrameRate(form, path), platform::FileOpenError);
  EXPECT_THROW(ChangeFrameRate(form, dir.File("missing.m2v")), platform::FileOpenError);
  // Progress, panel 0 and the pump count are untouched, so the open happens before any of them.
  EXPECT_EQ(form.progress, 42);
  EXPECT_TRUE(form.panel0_log.empty());
  EXPECT_EQ(form.pumps, 0);
}

TEST(TheScan, closesTheFileWhenTheOffsetListOverflows) {
  const Bytes h = SequenceHeader(4);
  TempDir dir;
  const std::string path = MakeVideo(dir, 100, {{0, h}, {20, h}, {40, h}});
  FakeMainWindow form;
  // Room for two offsets, so the third header, at 40, overflows the list.
  form.offsets = OffsetList(2);
  try {
    ChangeFrameRate(form, path);
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_STREQ(e.what(), "行を挿入できません");
  }
  // The read-write open succeeds only if the failed run closed its handle.
  EXPECT_NO_THROW(platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kReadWrite));
  EXPECT_EQ(GetBytes(path, 0, 8), h);
}

// The callback gets each window start j, up to last, where a full 4-byte sequence start code
// begins and all 8 window bytes fit.
TEST(StartCodeSearch, findsEveryStartCodeUpToTheLastWindow) {
  // Each 0xB3 preceded by a partial start code must not hide the full one after it.
  const Bytes bytes = {0x00, 0x01, 0xB3, 0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x01,
                       0xB3, 0xB3, 0x00, 0x00, 0x01, 0xB3, 1,    2,    3,    4};
  std::vector<size_t> found;
  mpeg::ForEachStartCode(bytes, 100, [&](size_t j) {
    found.push_back(j);
    return true;
  });
  EXPECT_EQ(found, (std::vector<size_t>{3, 7, 12}));  // 12 is the last whole window
  found.clear();
  // With last at 11, the find at 12 is past the limit and dropped.
  mpeg::ForEachStartCode(bytes, 11, [&](size_t j) {
    found.push_back(j);
    return true;
  });
  EXPECT_EQ(found, (std::vector<size_t>{3, 7}));
}

}  // namespace
}  // namespace tolva::test
