// The file layer's Windows side: share modes, the read-only attribute, Windows' error codes,
// device names, long paths and names in any script.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "conversion/change_frame_rate.h"
#include "conversion/restore.h"
#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/exclusive_file.h"
#include "platform/file_attributes.h"
#include "platform/wide_path.h"
#include "tests/support/expect_open_fails.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

using platform::ExclusiveFile;
using platform::FilePathForApi;
using Access = ExclusiveFile::Access;

// A handle of "another program": Windows checks share modes per handle, not per process.
class OtherHandle {
 public:
  // Opens an existing file with the access and share mode given. On failure the handle is
  // INVALID_HANDLE_VALUE, which IsOpen reports. value() throws if the path has no API form.
  OtherHandle(const std::string& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(FilePathForApi(path).value().c_str(), access, share, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {}
  ~OtherHandle() { ::CloseHandle(handle_); }
  // Copying is deleted so that each handle is closed by one object only.
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The code of the IoError that opening `path` as a shared reader raises; 0 when it opens.
int SharedReadCode(const std::string& path) {
  // The reader is destroyed on leaving the try block, so it never holds the file beyond this call.
  try {
    platform::SharedReadFile file(path);
    return 0;
  } catch (const platform::IoError& e) {
    return e.code();
  }
}

// The folder of this test program, for the programs built beside it.
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the number of characters it copied, and the resize trims the buffer
  // to that length.
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  // The +1 keeps the trailing backslash, so callers append a name directly.
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

// Runs tolva-cli.exe with `arguments` as another process and gives its exit status.
DWORD RunCli(const std::wstring& arguments) {
  // The CLI is looked for one folder above this test program's folder. The path is quoted in case
  // it has spaces. data() gives the writable buffer CreateProcessW may modify.
  std::wstring command = L"\"" + ProgramFolder() + L"..\\tolva-cli.exe\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    ADD_FAILURE() << "cannot start tolva-cli.exe: " << ::GetLastError();
    // 0xFFFFFFFF differs from the statuses 0 and 1 the tests expect, so a failed start never
    // passes.
    return 0xFFFFFFFF;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return status;
}

// A trailing backslash is added unless the current folder already ends in one (as "C:\" does), so
// the relative case joins with exactly one separator.
TEST(AnApiPath, isAbsoluteAndLongFormOrNothingForADevice) {
  wchar_t current[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring here(current);
  if (here.back() != L'\\') here += L'\\';
  const std::vector<std::pair<std::string, std::optional<std::wstring>>> cases = {
      {"C:\\video\\movie.m2v", L"\\\\?\\C:\\video\\movie.m2v"},
      {"C:/video/../clips/./movie.m2v", L"\\\\?\\C:\\clips\\movie.m2v"},
      {"\\\\server\\share\\movie.m2v", L"\\\\?\\UNC\\server\\share\\movie.m2v"},
      {"\\\\?\\C:\\video\\movie.m2v", L"\\\\?\\C:\\video\\movie.m2v"},
      {"movie.m2v", L"\\\\?\\" + here + L"movie.m2v"},
      {"C:\\映画\\Фильм 🎬.m2v", L"\\\\?\\C:\\映画\\Фильм 🎬.m2v"},
      {"NUL", std::nullopt},
      {"con", std::nullopt},
      {"COM1", std::nullopt},
      {"\\\\.\\PhysicalDrive0", std::nullopt},
      {"\\\\?\\PhysicalDrive0", std::nullopt},
      {"//./C:", std::nullopt},
      {"", std::nullopt},
      {"\xff\xfe.m2v", std::nullopt},  // not UTF-8
  };
  for (const auto& [path, wanted] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FilePathForApi(path), wanted);
  }
}

// Each device name and the folder are refused in both modes. ChangeFrameRate throws FileOpenError
// for them, and FileExists is false for each.
TEST(AnExclusiveFile, opensNoDeviceAndNoFolder) {
  TempDir dir;
  for (const std::string& path :
       {std::string("NUL"), std::string("CON"), std::string("\\\\.\\PhysicalDrive0"),
        std::string("\\\\?\\PhysicalDrive0"), dir.path()}) {
    SCOPED_TRACE(path);
    ExpectOpenFails(path, Access::kRead);
    ExpectOpenFails(path, Access::kReadWrite);
    FakeMainWindow form;
    EXPECT_THROW(ChangeFrameRate(form, path), platform::FileOpenError);
    EXPECT_FALSE(platform::FileExists(path));
  }
}

// In each case another handle is open. Both exclusive modes fail beside it, and the shared reader
// gets in only beside the reader that shares everything.
TEST(AnExclusiveFile, sharesWithNobodyAndASharedReaderOnlyWithReaders) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteText(video, "data");
  struct Case {
    const char* what;
    DWORD access;
    DWORD share;
    int shared_read_code;  // what a shared reader gets meanwhile
  };
  const Case cases[] = {
      {"a reader sharing everything", GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0},
      {"a reader sharing nothing", GENERIC_READ, 0, ERROR_SHARING_VIOLATION},
      {"a writer sharing reads", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
       ERROR_SHARING_VIOLATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // `other` is destroyed at the end of each pass, so the cases do not overlap.
    const OtherHandle other(video, c.access, c.share);
    ASSERT_TRUE(other.IsOpen());
    ExpectOpenFails(video, Access::kRead);
    ExpectOpenFails(video, Access::kReadWrite);
    EXPECT_EQ(SharedReadCode(video), c.shared_read_code);
  }
  // And the other way round: while we hold it, nobody else opens it, not even to read.
  auto held = ExclusiveFile::Open(video, Access::kRead);
  // While we hold the file, even a handle that shares read and write is refused.
  EXPECT_FALSE(OtherHandle(video, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen());
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(SharedReadCode(video), ERROR_SHARING_VIOLATION);
}

// check, convert and restore each exit with 1 while the file is held, and the file is left
// unchanged. Once the hold is released, convert exits with 0 and the file becomes
// SequenceHeader(3).
TEST(AnExclusiveFile, keepsAnotherProcessOutWhileHeld) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteFile(video, SequenceHeader(4));
  // A restore file sits beside the video under the "(fps).ini" name, so restore has a record to
  // work from.
  WriteText(dir.File("movie(fps).ini"), "52\r\n7\r\n");
  const std::wstring quoted = L"\"" + platform::Utf8ToWide(video) + L"\"";
  {
    auto held = ExclusiveFile::Open(video, Access::kRead);
    EXPECT_EQ(RunCli(L"check " + quoted), 1u);
    EXPECT_EQ(RunCli(L"convert --rate 25 " + quoted), 1u);
    EXPECT_EQ(RunCli(L"restore " + quoted), 1u);
  }
  EXPECT_EQ(ReadFile(video), SequenceHeader(4));
  EXPECT_EQ(RunCli(L"convert --quiet --rate 25 " + quoted), 0u);
  EXPECT_EQ(ReadFile(video), SequenceHeader(3));
}

// The read-only attribute makes ChangeFrameRate return kReadOnly rather than throw, while
// RestoreFrameRate throws FileOpenError. The attribute is cleared at the end because Windows does
// not delete read-only files, so the folder could not be removed.
TEST(TheReadOnlyAttribute, refusesTheRewriteAndTheRestore) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteFile(video, SequenceHeader(4));
  WriteText(dir.File("movie(fps).ini"), "52\r\n7\r\n");
  ASSERT_TRUE(::SetFileAttributesW(FilePathForApi(video)->c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(platform::IsReadOnly(video));
  EXPECT_NO_THROW(ExclusiveFile::Open(video, Access::kRead));
  ExpectOpenFails(video, Access::kReadWrite);

  FakeMainWindow form;
  form.current_path = video;
  EXPECT_EQ(ChangeFrameRate(form, video), ChangeOutcome::kReadOnly);
  EXPECT_THROW(RestoreFrameRate(form), platform::FileOpenError);
  EXPECT_EQ(ReadFile(video), SequenceHeader(4));
  ::SetFileAttributesW(FilePathForApi(video)->c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Each code stays the Windows number. Mapped codes get their text, and the rest get the generic
// text with the number, even 100 and 106, which equal program codes that have texts of their own.
TEST(AWindowsErrorCode, isShownWithTheMessageOfItsNumber) {
  const std::pair<int, std::string> cases[] = {
      {ERROR_FILE_NOT_FOUND, "ファイルが見つかりません"},
      {ERROR_PATH_NOT_FOUND, "不正なファイル名です"},
      {ERROR_TOO_MANY_OPEN_FILES, "オープンしたファイルが多すぎます"},
      {ERROR_ACCESS_DENIED, "ファイルへのアクセスが拒否されました"},
      {ERROR_SHARING_VIOLATION, "I/O エラー (32)"},
      {ERROR_DISK_FULL, "I/O エラー (112)"},
      {ERROR_TOO_MANY_SEMAPHORES, "I/O エラー (100)"},  // Windows' 100 is not "read past the end"
      {ERROR_SEM_USER_LIMIT, "I/O エラー (106)"},       // nor is its 106 "not a number"
  };
  for (const auto& [code, text] : cases) {
    const platform::IoError error = platform::IoErrorFromSystem(code);
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(error.what(), text);
  }
  TempDir dir;
  // A missing file and a missing folder give different codes, and a folder opened as a file gives
  // ERROR_ACCESS_DENIED.
  EXPECT_EQ(SharedReadCode(dir.File("missing.ini")), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SharedReadCode(dir.File("missing\\movie.ini")), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(SharedReadCode(dir.path()), ERROR_ACCESS_DENIED);
}

// A folder chain far beyond 260 characters, named in several scripts at once.
TEST(ALongPathInAnyScript, isConvertedAndRestored) {
  TempDir dir;
  std::string folder = dir.path();
  for (const char* name : {"映画の保存フォルダ", "Фильмы и сериалы", "🎬 clips", "résumé"}) {
    for (int depth = 0; depth < 3; ++depth) {
      // Each of the 12 levels adds a name, a digit and 20 x's. The folders are created through the
      // long form, since plain paths stop at MAX_PATH.
      folder += "\\" + std::string(name) + std::to_string(depth) + std::string(20, 'x');
      ASSERT_TRUE(::CreateDirectoryW(FilePathForApi(folder)->c_str(), nullptr)) << folder;
    }
  }
  const std::string video = folder + "\\第1話 Серия 🎞.m2v";
  const std::string restore = folder + "\\第1話 Серия 🎞(fps).ini";
  ASSERT_GT(platform::Utf8ToWide(video).size(), 300u);
  const HANDLE file = ::CreateFileW(FilePathForApi(video)->c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Bytes bytes = SequenceHeader(4);
  // Padded to 100 bytes with 0x55. The size check after the restore then shows that the bytes past
  // the header were kept and the file was not cut.
  bytes.resize(100, 0x55);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);

  FakeMainWindow form;
  form.current_path = video;
  form.ChooseRate(3);
  EXPECT_EQ(ChangeFrameRate(form, video), ChangeOutcome::kConverted);
  EXPECT_TRUE(platform::FileExists(restore));
  auto converted = ExclusiveFile::Open(video, Access::kRead);
  uint8_t rate_byte = 0;
  ASSERT_EQ(converted.ReadAt(7, std::span(&rate_byte, 1)), 1u);
  // After ChooseRate(3) the rate byte at offset 7 reads 0x33, and after the restore it reads 0x34
  // again, the value SequenceHeader(4) wrote.
  EXPECT_EQ(rate_byte, 0x33);
  // Closed before restoring, since a held exclusive handle would make the restore's own open fail.
  converted.Close();

  EXPECT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  auto restored = ExclusiveFile::Open(video, Access::kRead);
  ASSERT_EQ(restored.ReadAt(7, std::span(&rate_byte, 1)), 1u);
  EXPECT_EQ(rate_byte, 0x34);
  EXPECT_EQ(restored.Size(), 100u);
}

}  // namespace
}  // namespace tolva::test
