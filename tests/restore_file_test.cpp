/*
 * Checks how a video's restore file is named and what it holds: the name drops only the last
 * extension of the file name, the contents list the old byte and then each changed position, and a
 * second write under the same name leaves the first file as it was.
 */
#include <gtest/gtest.h>

#include "conversion/change_frame_rate.h"
#include "conversion/restore_file.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

TEST(TheRestoreFilePath, dropsTheExtensionOnlyFromTheFileName) {
  // Only the part after the last dot of the last path component goes, so a dot in a folder name
  // stays, a trailing dot goes and a bare extension leaves an empty stem; both separators work.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\video\\movie.m2v", "C:\\video\\movie(fps).ini"},
      {"C:\\video\\movie.part1.mpg", "C:\\video\\movie.part1(fps).ini"},
      {"C:\\video\\movie.", "C:\\video\\movie(fps).ini"},
      {"C:\\clips.old\\movie", "C:\\clips.old\\movie(fps).ini"},
      {"C:\\video\\.mpg", "C:\\video\\(fps).ini"},
      {"C:movie", "C:movie(fps).ini"},
      {"/home/a.b/movie", "/home/a.b/movie(fps).ini"},
      {"/home/user/movie.m2v", "/home/user/movie(fps).ini"},
      {"/動画/映画.表.m2v", "/動画/映画.表(fps).ini"},
      {"movie", "movie(fps).ini"},
  };
  for (const auto& [video, restore] : cases) EXPECT_EQ(RestoreFilePath(video), restore);
}

TEST(TheRestoreFile, holdsTheOldByteThenEachPositionWithCrLf) {
  TempDir dir;
  const std::string path = dir.File("movie.m2v");
  MakeSparse(path, 2000);
  // The headers at 0 and 900 put their byte 7 at 7 and 907, the positions listed after the old
  // byte.
  PutBytes(path, 0, SequenceHeader(4, 1));  // old byte 0x14
  PutBytes(path, 900, SequenceHeader(4, 1));
  FakeMainWindow form;
  ASSERT_EQ(ChangeFrameRate(form, path), ChangeOutcome::kConverted);
  EXPECT_EQ(ReadFile(dir.File("movie(fps).ini")),
            (Bytes{0x32, 0x30, 0x0D, 0x0A, 0x37, 0x0D, 0x0A, 0x39, 0x30, 0x37, 0x0D, 0x0A}));
}

TEST(TheRestoreFile, isWrittenOncePerNameWhateverTheExtension) {
  TempDir dir;
  FakeMainWindow form;
  form.offsets.Add("20");
  EXPECT_EQ(WriteRestoreFile(form, dir.File("movie.m2v")), RestoreFileWrite::kWritten);
  form.offsets.Add("7");
  // Both videos map to movie(fps).ini, so the second call finds it, and the 7 added since is never
  // written.
  EXPECT_EQ(WriteRestoreFile(form, dir.File("movie.mpv")), RestoreFileWrite::kAlreadyThere);
  EXPECT_EQ(ReadText(dir.File("movie(fps).ini")), "20\r\n");
}

}  // namespace
}  // namespace tolva::test
