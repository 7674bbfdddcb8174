/*
 * Checks the frame-rate conversion end to end: ChangeFrameRate scans a video for sequence headers,
 * fills the window's offset lines with the old rate byte and each header position, writes a
 * restore file, and then writes the new code at each listed position. ScanSequenceHeaders and
 * RewriteFrameRate are also called separately, so a test can change, lock or replace the file
 * between the two steps. The tests read back the bytes, panel texts, gauge, message box and
 * restore file, and they cover the cases that must end with nothing written. The last group passes
 * a check callback that receives a StreamReport after the single read of the file and before any
 * byte is written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "analysis/stream_report.h"
#include "conversion/change_frame_rate.h"
#include "conversion/frame_rate_rewrite.h"
#include "conversion/restore_file.h"
#include "mpeg/pass_reader.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/scoped_faults.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

// Window texts, compared exactly as the conversion shows them.
constexpr char kGettingRateInfo[] = "フレームレート情報取得中";
constexpr char kConverting[] = "29.97fpsを23.976fpsに変換中です";
constexpr char kConverted[] = "29.97fpsを23.976fpsに変換しました";
constexpr char kFinished[] = "終わりました";

// A small video: `count` identical headers with old byte 0x34, 100 bytes apart, noise between.
Bytes VideoWithHeaders(int count, const Bytes& header = SequenceHeader(4, 3)) {
  // Each 8-byte header is followed by 92 noise bytes, so headers start 100 apart and the rate
  // bytes fall at 7, 107, 207 and so on; the noise runs from 0x40 to 0x9B and holds no zero byte,
  // so it cannot form a start code.
  Bytes bytes;
  for (int i = 0; i < count; ++i) {
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (int k = 0; k < 92; ++k) bytes.push_back(static_cast<uint8_t>(0x40 + k));
  }
  return bytes;
}

// A small video written into a folder of its own.
struct SmallVideo {
  // Members initialise in declaration order (dir, path, restore_file, then before), so by the time
  // the constructor body runs, path already names a file in the object's own folder.
  explicit SmallVideo(int headers) : before(VideoWithHeaders(headers)) { WriteFile(path, before); }
  TempDir dir;
  std::string path = dir.File("movie.m2v");
  std::string restore_file = dir.File("movie(fps).ini");
  Bytes before;
};

// Gives the position lines alone, with no leading old-byte line, for videos made by
// VideoWithHeaders.
std::vector<std::string> PositionLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(std::to_string(i * 100 + 7));
  return lines;
}

TEST(TheRewrite, writesTheNewCodeAtEveryListedPositionAndNowhereElse) {
  const SmallVideo video(3);
  FakeMainWindow form;  // RadioButton1: 23.976

  EXPECT_EQ(ChangeFrameRate(form, video.path), ChangeOutcome::kConverted);

  Bytes expected = video.before;
  // 0x34 becomes 0x31: the high nibble 3 stays, and the low nibble takes code 1, the default rate.
  for (size_t p : {7, 107, 207}) expected[p] = 0x31;  // aspect bits kept, code 1
  EXPECT_EQ(ReadFile(video.path), expected);
  // The first line, 52, is the old byte 0x34 in decimal; the restore file repeats the same lines
  // with CRLF endings.
  EXPECT_EQ(form.Lines(), (std::vector<std::string>{"52", "7", "107", "207"}));
  EXPECT_EQ(form.panel0_log, (std::vector<std::string>{kGettingRateInfo, kConverting, kConverted}));
  EXPECT_EQ(form.panels[1], "");
  EXPECT_EQ(form.messages, std::vector<std::string>{kFinished});
  EXPECT_EQ(ReadText(video.restore_file), "52\r\n7\r\n107\r\n207\r\n");
}

TEST(TheRewrite, movesTheGaugeBeforeEveryWrite) {
  struct Case {
    int count;
    std::vector<int> gauge;  // after the scan's single pass at 100
  };
  const Case cases[] = {
      {1, {100}},
      {3, {33, 66, 100}},
      {7, {14, 28, 42, 57, 71, 85, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const SmallVideo video(c.count);
    FakeMainWindow form;
    ChangeFrameRate(form, video.path);
    std::vector<int> gauge = c.gauge;
    // The scan's single pass sets 100 first. Each write then sets (i + 1) * 100 / count in integer
    // division; for 7 headers, 200 / 7 gives 28 and 600 / 7 gives 85, and the gauge reaches 100
    // only at the last write.
    gauge.insert(gauge.begin(), 100);
    EXPECT_EQ(form.progress_log, gauge);
  }
}

TEST(TheRewrite, keepsTheAspectBitsAndNamesOtherCodesAsOther) {
  TempDir dir;
  const std::string path = dir.File("movie.m2v");
  // The rate byte here is 0xF8: aspect nibble F and code 8, which the panel names as other rather
  // than as a rate.
  WriteFile(path, VideoWithHeaders(2, SequenceHeader(8, 0xF)));
  FakeMainWindow form;
  form.ChooseRate(7);
  EXPECT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kConverted);
  // Code 7 replaces code 8 and the F nibble stays, so 0xF8 becomes 0xF7; the first offset line
  // records 0xF8 as 248.
  EXPECT_EQ(GetBytes(path, 107, 1), Bytes{0xF7});
  EXPECT_EQ(form.panels[0], "その他を59.94fpsに変換しました");
  EXPECT_EQ(form.GetOffsetLine(0), "248");
}

TEST(TheRewrite, writesTwiceAPositionListedTwiceOnAChunkBoundary) {
  TempDir dir;
  const std::string path = dir.File("movie.m2v");
  // A sparse file just past one 10 MiB pass, with a header exactly on the boundary.
  MakeSparse(path, 10485760 + 100);
  PutBytes(path, 10485760, SequenceHeader(4));
  FakeMainWindow form;
  ChangeFrameRate(form, path);
  // Both passes find the boundary header, so 10485767 is listed twice; the second write puts the
  // same 0x31 again, and the record keeps both lines.
  EXPECT_EQ(form.Lines(), (std::vector<std::string>{"52", "10485767", "10485767"}));
  EXPECT_EQ(GetBytes(path, 10485767, 1), Bytes{0x31});
  EXPECT_EQ(ReadText(dir.File("movie(fps).ini")), "52\r\n10485767\r\n10485767\r\n");
}

TEST(TheRewrite, refusesAReadOnlyOrVanishedFileAfterTheScan) {
  using Change = std::function<void(const std::string&)>;
  const std::pair<const char*, Change> cases[] = {
      {"read-only", [](const std::string& p) { MakeReadOnly(p); }},
#ifndef _WIN32  // Windows deletes no file that is open without delete sharing, as the scan's is
      {"deleted", [](const std::string& p) { Remove(p); }},
#endif
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    const SmallVideo video(2);
    const std::string& path = video.path;
    const Bytes& before = video.before;
    FakeMainWindow form;
    // on_pump makes the change while the conversion pumps the window; the init-capture copies
    // change because a structured binding cannot be captured directly before C++20.
    form.on_pump = [&, change = change](FakeMainWindow&) { change(path); };
    EXPECT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kReadOnly);
    EXPECT_EQ(form.messages,
              std::vector<std::string>{"読み取り専用になっています\r\n解除してください"});
    // The panels are cleared and the gauge stays at the scan's 100; the lines hold the positions
    // but no old byte, and if the file still exists its bytes are unchanged.
    EXPECT_EQ(form.panels[0], "");
    EXPECT_EQ(form.panels[1], "");
    EXPECT_EQ(form.progress, 100);
    EXPECT_EQ(form.Lines(), PositionLines(2));
    if (Exists(path)) {
      EXPECT_EQ(ReadFile(path), before);
    }
    EXPECT_FALSE(Exists(video.restore_file));
  }
}

TEST(TheRewrite, leavesAFileHeldByAnotherProgramUntouched) {
  const SmallVideo video(2);
  const std::string& path = video.path;
  const Bytes& before = video.before;
  FakeMainWindow form;
  // Calling the scan alone lets another handle take the file before the rewrite runs.
  const ScanResult scan = ScanSequenceHeaders(form, path);
  // Another program takes the file between the scan and the rewrite.
  std::optional<platform::ExclusiveFile> other =
      platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kRead);
  EXPECT_THROW(RewriteFrameRate(form, scan), platform::FileOpenError);
  // The other handle is dropped before ReadFile, so the test can read the file itself.
  other.reset();
  EXPECT_EQ(ReadFile(path), before);
  // The panel still shows the scan's text, so the rewrite failed before showing its own.
  EXPECT_EQ(form.panels[0], kGettingRateInfo);
  EXPECT_EQ(form.Lines(), PositionLines(2));
  EXPECT_FALSE(Exists(video.restore_file));
}

TEST(TheRewrite, writesNothingWhenTheFileChangedAfterTheScan) {
  using Change = std::function<void(const std::string&, const Bytes&)>;
  const std::pair<const char*, Change> cases[] = {
      {"cut shorter", [](const std::string& p,
                         const Bytes& b) { WriteFile(p, Bytes(b.begin(), b.begin() + 150)); }},
      {"replaced by another file of the same size",
       [](const std::string& p, const Bytes& b) {
         // The new file holds the same bytes and replaces the old one by rename; the content
         // matches but the file is another, and the rewrite must still throw.
         WriteFile(p + ".new", b);
         std::filesystem::rename(p + ".new", p);
       }},
      {"written in place",
       [](const std::string& p, const Bytes&) {
         std::this_thread::sleep_for(std::chrono::milliseconds(
             20));  // a later modification time, at any timestamp granularity
         PutBytes(p, 50, Bytes{0x01});
       }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    const SmallVideo video(2);
    const std::string& path = video.path;
    const Bytes& before = video.before;
    FakeMainWindow form;
    const ScanResult scan = ScanSequenceHeaders(form, path);
    change(path, before);
    // The changed bytes are kept so the check below can show the rewrite wrote nothing over them.
    const Bytes changed = ReadFile(path);
    EXPECT_THROW(RewriteFrameRate(form, scan), platform::Error);
    EXPECT_EQ(ReadFile(path), changed);
    EXPECT_FALSE(Exists(video.restore_file));
    EXPECT_TRUE(form.messages.empty());
  }
}

// A second conversion of one video keeps the first record (the original byte), and says so.
TEST(TheRewrite, keepsAnExistingRestoreFileAndSaysSoAfterTheWrites) {
  const SmallVideo video(2);
  FakeMainWindow first;
  ASSERT_EQ(ChangeFrameRate(first, video.path), ChangeOutcome::kConverted);
  const std::string record = ReadText(video.restore_file);
  FakeMainWindow form;
  form.ChooseRate(3);  // 25
  EXPECT_EQ(ChangeFrameRate(form, video.path), ChangeOutcome::kConverted);
  EXPECT_EQ(GetBytes(video.path, 107, 1), Bytes{0x33});
  // The record still holds the first conversion's old byte 52, not the 0x31 that conversion wrote,
  // so a restore gives back the original video.
  EXPECT_EQ(ReadText(video.restore_file), record);
  EXPECT_EQ(form.messages, (std::vector<std::string>{"復元ファイルは存在します", kFinished}));
}

// A restore file that records another video (movie.mpv beside movie.m2v share its name), or
// that cannot be read, would leave this one with no way back: nothing is written.
TEST(TheRewrite, refusesWhenTheRestoreFileRecordsAnotherVideo) {
  const struct {
    const char* name;
    const char* record;
  } cases[] = {
      {"other positions", "99\r\n1\r\n"},
      {"one position more", "82\r\n7\r\n107\r\n207\r\n"},
      {"one position fewer", "82\r\n7\r\n"},
      {"a line that is no number", "82\r\nseven\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SmallVideo video(2);
    // This video has positions 7 and 107; each record disagrees with that or has a line that
    // cannot be parsed.
    WriteText(video.restore_file, c.record);
    FakeMainWindow form;
    EXPECT_EQ(ChangeFrameRate(form, video.path), ChangeOutcome::kRefused);
    EXPECT_EQ(ReadFile(video.path), video.before);
    EXPECT_EQ(ReadText(video.restore_file), c.record);
    ASSERT_EQ(form.messages.size(), 1u);
    // Only part of the single message is matched, so any surrounding text may vary.
    EXPECT_NE(form.messages[0].find("この映像の位置を記録していません"), std::string::npos)
        << form.messages[0];
    EXPECT_EQ(form.panels[0], "");
  }
}

TEST(TheRewrite, leavesTheVideoByteIdenticalWhenNoRestoreFileCanBeMade) {
  const SmallVideo video(2);
  const std::string& path = video.path;
  const Bytes& before = video.before;
  // Creating the restore file must fail with access denied, because a folder already holds its
  // name.
  std::filesystem::create_directory(video.restore_file);  // a folder takes the name
  FakeMainWindow form;
  try {
    ChangeFrameRate(form, path);
    FAIL();
  } catch (const platform::IoError& e) {
    EXPECT_EQ(e.code(), platform::kIoAccessDenied);
    EXPECT_STREQ(e.what(), "ファイルへのアクセスが拒否されました");
  }
  EXPECT_EQ(ReadFile(path), before);
  // The panel has reached the converting text and the first line already holds 52, so the failure
  // falls after these steps but before any byte write.
  EXPECT_EQ(form.panels[0], kConverting);
  EXPECT_TRUE(form.messages.empty());
  EXPECT_EQ(form.Lines()[0], "52");
  // The video is closed again: another program may open it.
  EXPECT_NO_THROW(platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kReadWrite));
}

TEST(TheRewrite, writesNothingWhenTheOldByteFindsNoRoomInTheList) {
  const SmallVideo video(2);
  const std::string& path = video.path;
  const Bytes& before = video.before;
  FakeMainWindow form;
  // Per the test name, OffsetList(2) leaves no room for the old byte beside the two positions; the
  // conversion must throw before any write and before making a restore file.
  form.offsets = OffsetList(2);
  EXPECT_THROW(ChangeFrameRate(form, path), platform::Error);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_FALSE(Exists(video.restore_file));
}

TEST(TheRewrite, opensNothingForWritingWhenNoHeaderWasFound) {
  // Both modes are run: with no header found, neither writes, lists or records anything.
  for (bool check_only : {false, true}) {
    TempDir dir;
    const std::string path = dir.File("movie.m2v");
    WriteText(path, "no video here");
    FakeMainWindow form;
    form.check_only = check_only;
    EXPECT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kNoHeader);
    EXPECT_EQ(form.panels[0], "シーケンスヘッダが見つかりません");
    EXPECT_TRUE(form.messages.empty());
    EXPECT_TRUE(form.Lines().empty());
    EXPECT_FALSE(Exists(dir.File("movie(fps).ini")));
    EXPECT_EQ(ReadText(path), "no video here");
  }
}

TEST(TheRewrite, refusesToRunWithoutAChosenRate) {
  const SmallVideo video(1);
  const std::string& path = video.path;
  const Bytes& before = video.before;
  FakeMainWindow form;
  // With no rate checked, the conversion throws instead of writing any code.
  form.checked_rates = {};
  EXPECT_THROW(ChangeFrameRate(form, path), platform::Error);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_FALSE(Exists(video.restore_file));
}

}  // namespace
}  // namespace tolva::test

namespace tolva::test {
namespace {

// A video of three passes: headers in the first and second, and a picture that repeats a field,
// which the report warns of.
Bytes ThreePassVideo() {
  constexpr size_t kChunk = 10 * 1024 * 1024;
  Bytes bytes(2 * kChunk + 100, 0x40);
  const Bytes header = SequenceHeader(4, 3);
  // The second header at kChunk + 50 puts its rate byte at 10485817, in the second pass; the 100
  // bytes past 2 * kChunk make a short third pass.
  const Bytes repeating = {0x00, 0x00, 0x01, 0xB5, 0x8F, 0xFF, 0xF3, 0x43, 0x80};
  std::copy(header.begin(), header.end(), bytes.begin());
  std::copy(repeating.begin(), repeating.end(), bytes.begin() + 200);
  std::copy(header.begin(), header.end(), bytes.begin() + kChunk + 50);
  return bytes;
}

TEST(AConversionWithACheck, readsTheFileOnceAndAsksBeforeAnythingIsWritten) {
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    TempDir dir;
    const std::string path = dir.File("movie.m2v");
    const Bytes before = ThreePassVideo();
    WriteFile(path, before);
    FakeMainWindow form;
    ScopedFaults counted;
    int asked = 0;
    // The callback sees the scan's report while no byte write has happened yet; returning false
    // refuses the conversion.
    const ChangeOutcome outcome = ChangeFrameRate(form, path, [&](const StreamReport& report) {
      ++asked;
      EXPECT_EQ(report.identical_headers, 2u);
      EXPECT_EQ(report.repeat_first_field, 1u);
      EXPECT_EQ(report.warnings.size(), 1u);
      EXPECT_EQ(counted.Calls(platform::FileCall::kWriteByte), 0);
      return accepted;
    });
    EXPECT_EQ(asked, 1);
    // Each pass read once, in pieces: 10 MiB and the overlap twice, then the final pass.
    const int pieces = static_cast<int>((mpeg::kChunkSize + mpeg::kOverlap + mpeg::kPieceSize - 1) /
                                        mpeg::kPieceSize);
    // The short final pass takes one read, so any second read of the file raises the count.
    EXPECT_EQ(counted.Calls(platform::FileCall::kRead), 2 * pieces + 1)
        << "one read a piece, and no more";
    if (accepted) {
      EXPECT_EQ(outcome, ChangeOutcome::kConverted);
      EXPECT_EQ(GetBytes(path, 7, 1), Bytes{0x31});
      // After 52 come only the two header positions, 7 and 10485760 + 57.
      EXPECT_EQ(form.Lines(), (std::vector<std::string>{"52", "7", "10485817"}));
    } else {
      EXPECT_EQ(outcome, ChangeOutcome::kRefused);
      EXPECT_EQ(ReadFile(path), before);
      // A refusal also leaves no restore file.
      EXPECT_FALSE(std::filesystem::exists(dir.File("movie(fps).ini")));
    }
  }
}

// A scan that ends at the first header converts nothing: there is nothing to check.
TEST(AConversionWithACheck, isNotAskedWhenTheScanEndsEarly) {
  TempDir dir;
  const std::string path = dir.File("movie.m2v");
  WriteFile(path, ThreePassVideo());
  FakeMainWindow form;
  // check_only ends the scan at the first header, giving kCheckOnly without calling the callback.
  form.check_only = true;
  bool asked = false;
  EXPECT_EQ(ChangeFrameRate(form, path,
                            [&](const StreamReport&) {
                              asked = true;
                              return true;
                            }),
            ChangeOutcome::kCheckOnly);
  form.check_only = false;
  // Code 4 is the code the headers already hold (the low nibble of 0x34), so this run also ends
  // before the callback, as already at target.
  form.ChooseRate(4);
  EXPECT_EQ(ChangeFrameRate(form, path,
                            [&](const StreamReport&) {
                              asked = true;
                              return true;
                            }),
            ChangeOutcome::kAlreadyAtTarget);
  EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace tolva::test
