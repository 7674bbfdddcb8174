// Failures a disk or a drive can produce, injected below the engine: whatever fails, the video
// stays restorable, its length never changes, and the user is told in the system's own texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/change_frame_rate.h"
#include "conversion/restore.h"
#include "mpeg/pass_reader.h"
#include "platform/errors.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/scoped_faults.h"
#include "tests/support/system_codes.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

using Call = platform::FileCall;

// Three identical headers (old byte 0x34) 100 bytes apart, noise between.
Bytes Video() {
  // The 300 bytes of 0x55 are overwritten at 0, 100 and 200, so the rate byte sits at 7, 107 and
  // 207, the positions every expected restore file lists.
  Bytes bytes(300, 0x55);
  for (size_t at : {0u, 100u, 200u}) {
    const Bytes header = SequenceHeader(4, 3);
    std::copy(header.begin(), header.end(), bytes.begin() + static_cast<long>(at));
  }
  return bytes;
}

// A default-constructed directory_iterator is the end iterator, so the distance counts every
// entry; 1 means only the video is left.
size_t FilesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AFailingRestoreFile, leavesTheVideoByteIdenticalAndNoFileBehind) {
  struct Case {
    const char* what;
    Call call;
    int err;
    int code;
    std::string text;
  };
  // Each case fails the first call of one kind, and the code and text are what the IoError must
  // carry for that system error.
  const Case cases[] = {
      {"cannot be created", Call::kCreate, kSystemAccessDenied, 5,
       "ファイルへのアクセスが拒否されました"},
      {"disk full while writing", Call::kWrite, kSystemDiskFull, kSystemDiskFull,
       GenericIoText(kSystemDiskFull)},
      {"sync fails", Call::kSync, kSystemDeviceError, kSystemDeviceError,
       GenericIoText(kSystemDeviceError)},
      {"cannot be named", Call::kLink, kSystemDiskFull, kSystemDiskFull,
       GenericIoText(kSystemDiskFull)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    WriteFile(video, Video());
    FakeMainWindow form;
    {
      ScopedFaults faults;
      // The second argument is the ordinal of the failing call of that kind: 1 fails the very
      // first, and the byte-write test below uses 2 and 3.
      faults.Fail(c.call, 1, c.err);
      try {
        ChangeFrameRate(form, video);
        ADD_FAILURE() << "no error";
      } catch (const platform::IoError& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.what(), c.text);
      }
      // No byte writes at all: the restore file step fails before the video is touched.
      EXPECT_EQ(faults.Calls(Call::kWriteByte), 0);
    }
    EXPECT_EQ(ReadFile(video), Video());
    EXPECT_EQ(FilesIn(dir.path()), 1u);  // no restore file, whole or partial
    EXPECT_TRUE(form.messages.empty());

    // Once the disk has room again, the same conversion goes through.
    FakeMainWindow again;
    // A fresh window with no faults succeeds, so the failed attempt left nothing behind that
    // blocks a retry; the record is old byte 52 (0x34), then 7, 107 and 207.
    EXPECT_EQ(ChangeFrameRate(again, video), ChangeOutcome::kConverted);
    EXPECT_EQ(ReadText(dir.File("movie(fps).ini")), "52\r\n7\r\n107\r\n207\r\n");
  }
}

TEST(AFailingPassRead, examinesOnlyWhatWasRead) {
  const uint64_t chunk = 10485760;
  const Bytes h = SequenceHeader(4, 3);
  struct Case {
    const char* what;
    std::vector<uint64_t> headers;
    std::vector<std::string> lines;
    ChangeOutcome outcome;
  };
  const Case cases[] = {
      {"headers before and after the lost pass",
       {100, chunk + 100, 2 * chunk + 100},
       {"52", "107", "20971627"},
       ChangeOutcome::kConverted},
      {"the only header in the lost pass", {chunk + 100}, {}, ChangeOutcome::kNoHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    // Sparse, two full passes plus 1000 bytes, so a short third pass follows; the header bytes go
    // in at each offset of the case.
    MakeSparse(video, 2 * chunk + 1000);
    for (uint64_t at : c.headers) PutBytes(video, at, h);
    FakeMainWindow form;
    ScopedFaults faults;
    // The second pass reads nothing: its first piece fails.
    const int pieces_a_pass =
        static_cast<int>((chunk + mpeg::kOverlap + mpeg::kPieceSize - 1) / mpeg::kPieceSize);
    faults.Fail(Call::kRead, pieces_a_pass + 1, kSystemDeviceError);
    EXPECT_EQ(ChangeFrameRate(form, video), c.outcome);
    // In the first case the header at chunk + 100 is lost with its pass, leaving 52, 107 and 2 *
    // 10485760 + 107 = 20971627; in the second case no header is found at all.
    EXPECT_EQ(form.Lines(), c.lines);
    EXPECT_EQ(SizeOf(video), 2 * chunk + 1000);
    if (c.outcome == ChangeOutcome::kNoHeader) {
      EXPECT_TRUE(form.messages.empty());
      // The header in the lost pass still holds its original bytes.
      EXPECT_EQ(GetBytes(video, chunk + 100, 8), h);
    }
  }
}

TEST(AFailingByteWrite, isPassedOverAndTheRestoreStillGivesTheOriginalBack) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteFile(video, Video());
  FakeMainWindow form;
  form.current_path = video;
  {
    ScopedFaults faults;
    // The second byte write, at 107, fails; the conversion goes on to 207 and still reports done.
    faults.Fail(Call::kWriteByte, 2, kSystemDeviceError);
    EXPECT_EQ(ChangeFrameRate(form, video), ChangeOutcome::kConverted);
  }
  EXPECT_EQ(GetBytes(video, 7, 1), Bytes{0x31});
  EXPECT_EQ(GetBytes(video, 107, 1), Bytes{0x34});  // the failed write
  EXPECT_EQ(GetBytes(video, 207, 1), Bytes{0x31});
  // The record still lists 107, so a restore can put 0x34 back there, and writing the old byte
  // over an unchanged byte does no harm.
  EXPECT_EQ(ReadText(dir.File("movie(fps).ini")), "52\r\n7\r\n107\r\n207\r\n");
  EXPECT_EQ(form.messages.back(), "終わりました");

  {
    ScopedFaults faults;  // a write of the restore fails too: that byte keeps the new code
    // Here the third write, at 207, fails, yet the outcome is still reported as restored.
    faults.Fail(Call::kWriteByte, 3, kSystemDeviceError);
    EXPECT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
    EXPECT_EQ(GetBytes(video, 207, 1), Bytes{0x31});
  }
  // A second restore with no faults writes all three old bytes again, and every original byte is
  // back.
  EXPECT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadFile(video), Video());
}

TEST(AFailingRestoreFileRead, endsTheRestoreBeforeAnyWrite) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteFile(video, Video());
  // This record gives old byte 20 for position 7, but reading it fails before anything is written.
  WriteText(dir.File("movie(fps).ini"), "20\r\n7\r\n");
  FakeMainWindow form;
  form.current_path = video;
  ScopedFaults faults;
  faults.Fail(Call::kReadText, 1, kSystemDeviceError);
  EXPECT_THROW(RestoreFrameRate(form), platform::IoError);
  EXPECT_EQ(faults.Calls(Call::kWriteByte), 0);
  EXPECT_EQ(ReadFile(video), Video());
  EXPECT_EQ(form.panels[0], "復元中");
}

TEST(AFailingOpenForWriting, leavesTheVideoAndNoRestoreFile) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteFile(video, Video());
  FakeMainWindow form;
  ScopedFaults faults;
  // The scan makes the first open and the rewrite makes the second, so only the rewrite's open
  // fails.
  faults.Fail(Call::kOpen, 2,
              kSystemAccessDenied);  // the scan's open succeeds, the rewrite's fails
  EXPECT_THROW(ChangeFrameRate(form, video), platform::FileOpenError);
  EXPECT_EQ(ReadFile(video), Video());
  // No restore file is left behind, even though the scan before it succeeded.
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// The disk is asked to confirm the written bytes before the user is told they are done; when it
// does not, the user gets the system's error and no completion text, and can restore.
TEST(AFailingFlushOfTheVideo, isAnErrorAndNoCompletionTextIsShown) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteFile(video, Video());
  FakeMainWindow form;
  form.current_path = video;
  // Each call builds its own ScopedFaults, so the flush fault ends when the lambda returns;
  // exactly one flush must be made, and it fails with the device error.
  const auto expect_flush_error = [&](auto operation) {
    ScopedFaults faults;
    faults.Fail(Call::kFlush, 1, kSystemDeviceError);
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const platform::IoError& e) {
      EXPECT_EQ(e.code(), kSystemDeviceError);
      EXPECT_EQ(e.what(), GenericIoText(kSystemDeviceError));
    }
    EXPECT_EQ(faults.Calls(Call::kFlush), 1);
  };

  expect_flush_error([&] { ChangeFrameRate(form, video); });
  // The panel keeps the converting text and never reaches the converted one.
  EXPECT_TRUE(form.messages.empty());
  EXPECT_EQ(form.panels[0], "29.97fpsを23.976fpsに変換中です");
  // The record was written in full before the flush, so the failed conversion can still be undone.
  EXPECT_EQ(ReadText(dir.File("movie(fps).ini")), "52\r\n7\r\n107\r\n207\r\n");

  // The restore's single flush fails too, and its panel stays at the restoring text.
  expect_flush_error([&] { RestoreFrameRate(form); });
  EXPECT_EQ(form.panels[0], "復元中");

  // Only counting now: one flush, the panel shows the end of the restore, and every byte is the
  // original.
  ScopedFaults counted;
  EXPECT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  EXPECT_EQ(counted.Calls(Call::kFlush), 1);
  EXPECT_EQ(form.panels[0], "復元終了");
  EXPECT_EQ(ReadFile(video), Video());
}

}  // namespace
}  // namespace tolva::test
