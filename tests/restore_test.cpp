/*
 * Runs RestoreFrameRate against a fake main window on a small video beside its restore file, then
 * checks the video's bytes, the status panel, the messages and the error text. A restore writes
 * the old byte at each listed position and leaves the restore file in place; a bad line stops it
 * with the earlier lines already written, while a position holding a third value is refused with
 * nothing written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/change_frame_rate.h"
#include "conversion/restore.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

constexpr char kRestoring[] = "復元中";
constexpr char kRestored[] = "復元終了";

// A 1000-byte video of noise with headers whose byte 7 is at 7, 907 and 999, beside its
// restore file.
struct RestoreSetup {
  TempDir dir;
  std::string video = dir.File("movie.m2v");
  std::string restore = dir.File("movie(fps).ini");
  Bytes before;
  FakeMainWindow form;

  // Headers go at 0, 900 and 992; the last ends on byte 999, the file's last byte, so a position
  // at the very end can be tested.
  explicit RestoreSetup(const std::string& restore_text) {
    for (int i = 0; i < 1000; ++i) before.push_back(static_cast<uint8_t>(i * 7));
    for (size_t at : {0, 900, 992}) {
      const Bytes header = SequenceHeader(4, 3);
      std::copy(header.begin(), header.end(), before.begin() + static_cast<long>(at));
    }
    WriteFile(video, before);
    WriteText(restore, restore_text);
    form.current_path = video;
  }
  // The expected video: the untouched bytes with only the listed positions replaced, so each case
  // states just what restoring should change.
  Bytes With(std::initializer_list<std::pair<size_t, uint8_t>> changes) const {
    Bytes bytes = before;
    for (const auto& [position, value] : changes) bytes[position] = value;
    return bytes;
  }
};

TEST(TheRestore, writesTheOldByteAtEveryListedPosition) {
  struct Case {
    const char* what;
    std::string text;
    std::initializer_list<std::pair<size_t, uint8_t>> changes;
  };
  // A lone CR ends no line, so the positions after it fall in the ignored tail of the first line
  // and nothing is written.
  const Case cases[] = {
      {"the written format", "20\r\n7\r\n907\r\n", {{7, 0x14}, {907, 0x14}}},
      {"the old byte alone", "0\r\n", {}},
      {"a position twice", "20\r\n7\r\n7\r\n", {{7, 0x14}}},
      {"256 is 0x00", "256\r\n7\r\n", {{7, 0x00}}},
      {"no final line end", "20\r\n7\r\n907", {{7, 0x14}, {907, 0x14}}},
      {"CR alone is no line end", "20\r7\r907\r", {}},
      {"the last byte of the file", "20\r\n999\r\n", {{999, 0x14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreSetup s(c.text);
    EXPECT_EQ(RestoreFrameRate(s.form), RestoreOutcome::kRestored);
    EXPECT_EQ(ReadFile(s.video), s.With(c.changes));
    EXPECT_EQ(s.form.panel0_log, (std::vector<std::string>{kRestoring, kRestored}));
    EXPECT_EQ(s.form.pumps, 1);
    EXPECT_TRUE(s.form.messages.empty());
    EXPECT_EQ(ReadText(s.restore), c.text);  // never consumed
  }
}

TEST(TheRestore, stopsAtABadLineWithTheLinesBeforeItRestored) {
  struct Case {
    const char* what;
    std::string text;
    std::initializer_list<std::pair<size_t, uint8_t>> changes;
    std::string error;
  };
  // Lines before the bad one are written, so each case lists what they restored; the bad line is
  // quoted as typed, so all-ones hex shows as written though it wraps to -1 and falls outside the
  // file.
  const Case cases[] = {
      {"first line not a number", "abc\r\n7\r\n", {}, "入力値が数値ではありません"},
      {"trailing empty line", "20\r\n7\r\n\r\n", {{7, 0x14}}, "'' は整数ではありません"},
      {"past the end of the video",
       "20\r\n7\r\n1000\r\n907\r\n",
       {{7, 0x14}},
       "'1000' はファイルの範囲外の位置です"},
      {"negative", "20\r\n7\r\n-1\r\n", {{7, 0x14}}, "'-1' はファイルの範囲外の位置です"},
      {"not in a header",
       "20\r\n7\r\n500\r\n907\r\n",
       {{7, 0x14}},
       "'500' はシーケンスヘッダの位置ではありません"},
      {"before any header could end",
       "20\r\n3\r\n",
       {},
       "'3' はシーケンスヘッダの位置ではありません"},
      {"all bits set",
       "20\r\n$FFFFFFFFFFFFFFFF\r\n",
       {},
       "'$FFFFFFFFFFFFFFFF' はファイルの範囲外の位置です"},
      // Control characters are shown, a NUL as well, rather than ending the text early.
      {"a NUL in the line",
       std::string("20\r\n7\r\n9\0x7\r\n", 14),
       {{7, 0x14}},
       "'9\\x00x7' は整数ではありません"},
      {"a tab and an escape", "20\r\n\t7\x1b\r\n", {}, "'\\x097\\x1b' は整数ではありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreSetup s(c.text);
    try {
      RestoreFrameRate(s.form);
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.what(), c.error);
    }
    EXPECT_EQ(ReadFile(s.video), s.With(c.changes));
    // The panel is left on the restoring text, and opening the video exclusively below succeeds
    // only if restore closed its files.
    EXPECT_EQ(s.form.panels[0], kRestoring);
    EXPECT_EQ(SizeOf(s.video), 1000u);
    // Both files were closed on the way out.
    EXPECT_NO_THROW(
        platform::ExclusiveFile::Open(s.video, platform::ExclusiveFile::Access::kReadWrite));
  }
}

// A conversion writes one byte at every position, and one cut short leaves the old byte at
// some: that restores. A third value was written by something else since, and is refused with
// nothing changed.
TEST(TheRestore, refusesPositionsThatNoLongerHoldWhatTheConversionWrote) {
  {
    RestoreSetup setup("20\r\n7\r\n907\r\n999\r\n");
    // 907 already holds the old byte, as after a cut-short conversion; restore accepts it and
    // writes the old byte at 7 and 999.
    WriteFile(setup.video, setup.With({{907, 0x14}}));  // the conversion was cut short
    EXPECT_EQ(RestoreFrameRate(setup.form), RestoreOutcome::kRestored);
    EXPECT_EQ(ReadFile(setup.video), setup.With({{7, 0x14}, {907, 0x14}, {999, 0x14}}));
  }
  RestoreSetup setup("20\r\n7\r\n907\r\n999\r\n");
  const Bytes edited = setup.With({{907, 0x35}});
  WriteFile(setup.video, edited);
  try {
    RestoreFrameRate(setup.form);
    ADD_FAILURE() << "not refused";
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string(e.what()).find("位置 907 のバイトは 0x35"), std::string::npos)
        << e.what();
  }
  // Position 7 is left as edited too, so the refusal leaves even the earlier position unwritten.
  EXPECT_EQ(ReadFile(setup.video), edited);
}

TEST(TheRestore, doesNothingWithoutACurrentFileAndTellsWhenNoRestoreFileIsThere) {
  RestoreSetup s("20\r\n7\r\n");
  s.form.current_path = "";
  EXPECT_EQ(RestoreFrameRate(s.form), RestoreOutcome::kNoCurrentFile);
  EXPECT_TRUE(s.form.messages.empty());
  EXPECT_TRUE(s.form.panel0_log.empty());

  std::filesystem::remove(s.restore);
  std::filesystem::create_directory(s.restore);  // a folder is no restore file
  s.form.current_path = s.video;
  s.form.panels[0] = "前の状態";
  // Unlike the failures above, where panel 0 is left on the restoring text, here it keeps its
  // previous text.
  EXPECT_EQ(RestoreFrameRate(s.form), RestoreOutcome::kNoRestoreFile);
  EXPECT_EQ(s.form.messages,
            std::vector<std::string>{"復元ファイルがありません(" + s.restore + ")"});
  EXPECT_EQ(s.form.panels[0], "前の状態");
  EXPECT_EQ(ReadFile(s.video), s.before);
}

TEST(TheRestore, cannotOpenAReadOnlyOrHeldVideo) {
  for (bool read_only : {true, false}) {
    RestoreSetup s("20\r\n7\r\n");
    std::optional<platform::ExclusiveFile> held;
    if (read_only) {
      MakeReadOnly(s.video);
    } else {
      // A read-only attribute and another exclusive open both make opening the video fail after
      // the panel shows the restoring text; the held handle is released before the bytes are read
      // back.
      held = platform::ExclusiveFile::Open(s.video, platform::ExclusiveFile::Access::kRead);
    }
    try {
      RestoreFrameRate(s.form);
      ADD_FAILURE();
    } catch (const platform::FileOpenError& e) {
      EXPECT_EQ(e.what(), "ファイル " + s.video + " は開けません");
    }
    held.reset();
    EXPECT_EQ(ReadFile(s.video), s.before);
    EXPECT_EQ(s.form.panels[0], kRestoring);
  }
}

TEST(TheRestore, bringsBackTheOriginalAfterAConversionAndAgainAfterThat) {
  TempDir dir;
  const std::string video = dir.File("映画 1.m2v");
  // Sparse, so the file takes little space; the header at 2147483648 puts its position past the
  // signed 32-bit range.
  MakeSparse(video, 2147483648ull + 4096);
  const std::vector<uint64_t> headers = {0, 1000, 10485760, 2147483648ull};
  for (uint64_t at : headers) PutBytes(video, at, SequenceHeader(4, 2));
  FakeMainWindow form;
  form.current_path = video;
  form.ChooseRate(6);
  ASSERT_EQ(ChangeFrameRate(form, video), ChangeOutcome::kConverted);
  for (uint64_t at : headers) EXPECT_EQ(GetBytes(video, at + 7, 1), Bytes{0x26}) << at;

  // The restore file is not consumed, so the second round reads it again; its positions then
  // already hold the old byte and are accepted, leaving the same bytes.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
    for (uint64_t at : headers) EXPECT_EQ(GetBytes(video, at, 8), SequenceHeader(4, 2)) << at;
    EXPECT_EQ(SizeOf(video), 2147483648ull + 4096);
  }
}

}  // namespace
}  // namespace tolva::test
