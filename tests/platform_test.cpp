// The file layer as every system has it: the same behaviour through the same interface.
#include <gtest/gtest.h>

#include <filesystem>

#include "operation/error_report.h"
#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "platform/file_attributes.h"
#include "platform/new_file.h"
#include "tests/support/expect_open_fails.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

using platform::ExclusiveFile;
using Access = ExclusiveFile::Access;

// While the file is held, both modes are refused. After Close a read-write open succeeds, so Close
// releases the hold.
TEST(AnExclusiveFile, refusesASecondOpenWhileHeld) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteText(video, "data");
  auto held = ExclusiveFile::Open(video, Access::kRead);
  ExpectOpenFails(video, Access::kRead);
  ExpectOpenFails(video, Access::kReadWrite);
  held.Close();
  EXPECT_NO_THROW(ExclusiveFile::Open(video, Access::kReadWrite));
}

// The read-only mark must stop the read-write open even where permission checks would not, as for
// root. A read-only open still works.
TEST(AnExclusiveFile, refusesWritingAReadOnlyFileEvenForRoot) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteText(video, "data");
  MakeReadOnly(video);
  EXPECT_TRUE(platform::IsReadOnly(video));
  EXPECT_NO_THROW(ExclusiveFile::Open(video, Access::kRead));
  ExpectOpenFails(video, Access::kReadWrite);
}

// The positions sit on both sides of 2^31 and 2^32, where 32-bit signed and unsigned offsets
// overflow. The size 2^32 + 1 makes 4294967296 the last byte. A sparse file means no 4 GiB is ever
// written.
TEST(AnExclusiveFile, readsAndWritesPastTwoAndFourGibibytesExactly) {
  TempDir dir;
  const std::string video = dir.File("big.m2v");
  const uint64_t positions[] = {2147483647ull, 2147483648ull, 4294967295ull, 4294967296ull};
  MakeSparse(video, 4294967297ull);
  auto file = ExclusiveFile::Open(video, Access::kReadWrite);
  EXPECT_EQ(file.Size(), 4294967297ull);
  for (uint64_t position : positions) {
    ASSERT_TRUE(file.WriteByteAt(position, 0xA5));
    uint8_t byte = 0;
    ASSERT_EQ(file.ReadAt(position, std::span(&byte, 1)), 1u);
    EXPECT_EQ(byte, 0xA5) << position;
  }
  file.Close();
  // The four bytes from 2147483646 are the untouched byte before, the bytes written at 2^31 − 1
  // and 2^31, and the byte after. This shows each write landed at its exact offset.
  EXPECT_EQ(GetBytes(video, 2147483646ull, 4), (Bytes{0, 0xA5, 0xA5, 0}));
  EXPECT_EQ(SizeOf(video), 4294967297ull);
}

// A missing file counts as read-only. FileExists is false for a folder, while FolderExists is
// true.
TEST(AFileAttributeQuery, takesAMissingFileAsReadOnly) {
  TempDir dir;
  EXPECT_TRUE(platform::IsReadOnly(dir.File("missing")));
  EXPECT_FALSE(platform::FileExists(dir.path()));
  EXPECT_TRUE(platform::FolderExists(dir.path()));
}

// Text ending in a letter, digit or Japanese gets a full stop. Text ending in ")", "." or "," is
// left alone, and empty text stays empty.
TEST(TheErrorReport, addsAFullStopAfterLettersDigitsAndJapaneseOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"ファイル /a.m2v は開けません", "ファイル /a.m2v は開けません."},
      {"I/O エラー (28)", "I/O エラー (28)"},
      {"ends.", "ends."},
      {"abc", "abc."},
      {"7", "7."},
      {"", ""},
      {"a,", "a,"},  // "," comes before "."
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorReportText(message), shown);
}

// A NewFile destroyed without Commit leaves nothing behind. A second commit to the same name
// returns kAlreadyExists and keeps the first file's content.
TEST(ANewFile, appearsOnlyOnCommitAndNeverReplacesAFile) {
  TempDir dir;
  const std::string path = dir.File("movie(fps).ini");
  {
    platform::NewFile abandoned(path);
    abandoned.Write("20\r\n");
  }
  EXPECT_FALSE(Exists(path));

  platform::NewFile first(path);
  first.Write("20\r\n");
  EXPECT_EQ(first.Commit(), platform::NewFile::CommitResult::kCreated);
  platform::NewFile second(path);
  second.Write("99\r\n");
  EXPECT_EQ(second.Commit(), platform::NewFile::CommitResult::kAlreadyExists);
  EXPECT_EQ(ReadText(path), "20\r\n");
  // Nothing else is left in the folder: no temporary file survives.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FsPath(dir.path())), {}), 1);
}

// Committing onto a folder's name throws kIoAccessDenied. The folder stays, and the folder is the
// only entry left, so no temporary file survives.
TEST(ANewFile, cannotTakeTheNameOfAFolder) {
  TempDir dir;
  const std::string path = dir.File("movie(fps).ini");
  std::filesystem::create_directory(FsPath(path));
  platform::NewFile file(path);
  file.Write("20\r\n");
  try {
    file.Commit();
    ADD_FAILURE() << "committed over a folder";
  } catch (const platform::IoError& e) {
    EXPECT_EQ(e.code(), platform::kIoAccessDenied);
  }
  EXPECT_TRUE(platform::FolderExists(path));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FsPath(dir.path())), {}), 1);
}

}  // namespace
}  // namespace tolva::test
