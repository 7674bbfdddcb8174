// The file layer's POSIX side: flock locks, files that are not regular, errno values.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>

#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "tests/support/expect_open_fails.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

using platform::ExclusiveFile;
using Access = ExclusiveFile::Access;

// The lock is held through a second descriptor in this same process. flock locks belong to the
// open file description, so ExclusiveFile's own open() still meets the lock and must refuse.
TEST(AnExclusiveFile, refusesAFileAnotherProcessHoldsWithFlock) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteText(video, "data");
  const int fd = ::open(video.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ExpectOpenFails(video, Access::kRead);
  ::close(fd);
}

// A FIFO, a folder, a character device and a missing file are each refused in both modes. A plain
// read-only open of a FIFO with no writer would wait for one, so this test finishing shows the
// open does not wait.
TEST(AnExclusiveFile, opensOnlyRegularFilesAndNeverBlocks) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path :
       {fifo, dir.path(), std::string("/dev/zero"), dir.File("missing")}) {
    SCOPED_TRACE(path);
    ExpectOpenFails(path, Access::kRead);
    ExpectOpenFails(path, Access::kReadWrite);
  }
}

// Several errno values fold into one program code each, such as ENOTDIR and ENAMETOOLONG both to
// 3. An errno with no mapping keeps its own number and gets the generic text with that number.
TEST(AnIoError, carriesTheCodeAndTextOfTheFailure) {
  struct Case {
    int err;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {ENOENT, 2, "ファイルが見つかりません"},
      {ENOTDIR, 3, "不正なファイル名です"},
      {ENAMETOOLONG, 3, "不正なファイル名です"},
      {EMFILE, 4, "オープンしたファイルが多すぎます"},
      {ENFILE, 4, "オープンしたファイルが多すぎます"},
      {EACCES, 5, "ファイルへのアクセスが拒否されました"},
      {EPERM, 5, "ファイルへのアクセスが拒否されました"},
      {EROFS, 5, "ファイルへのアクセスが拒否されました"},
      {ENOSPC, ENOSPC, "I/O エラー (28)"},
      {EIO, EIO, "I/O エラー (5)"},        // the OS's 5 is not "access denied"
      {EISCONN, 106, "I/O エラー (106)"},  // nor is its 106 "not a number"
  };
  for (const Case& c : cases) {
    const platform::IoError error = platform::IoErrorFromSystem(c.err);
    EXPECT_EQ(error.code(), c.code) << c.err;
    EXPECT_STREQ(error.what(), c.text) << c.err;
  }
  // These program codes have texts of their own, which no errno value reaches.
  EXPECT_STREQ(platform::IoError(platform::kIoInvalidNumber).what(), "入力値が数値ではありません");
  EXPECT_STREQ(platform::IoError(platform::kIoDiskFull).what(), "ディスクがいっぱいです");
  EXPECT_STREQ(platform::IoError(platform::kIoReadPastEnd).what(),
               "ファイルの末尾以降を読み込みました");
}

// Two shared readers open side by side. An exclusive flock held elsewhere makes a third throw. A
// missing file gives kIoFileNotFound.
TEST(ASharedReadFile, letsOtherReadersInButNotAWriterHoldingALock) {
  TempDir dir;
  const std::string path = dir.File("movie(fps).ini");
  WriteText(path, "20\r\n");
  platform::SharedReadFile one(path);
  EXPECT_NO_THROW(platform::SharedReadFile two(path));
  // Closed first so that no lock `one` may hold can make the flock below, which has no LOCK_NB,
  // wait.
  one.Close();
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_THROW(platform::SharedReadFile three(path), platform::IoError);
  ::close(fd);
  try {
    platform::SharedReadFile missing(dir.File("missing"));
    FAIL();
  } catch (const platform::IoError& e) {
    EXPECT_EQ(e.code(), platform::kIoFileNotFound);
  }
}

}  // namespace
}  // namespace tolva::test
