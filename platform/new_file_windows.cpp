#include <windows.h>

#include <optional>
#include <random>
#include <utility>

#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/new_file.h"
#include "platform/power_cut.h"
#include "platform/wide_path.h"

namespace tolva::platform {

namespace {

constexpr int kNameAttempts = 100;

HANDLE Win(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }

std::wstring ApiPathOrThrow(const std::string& path) {
  std::optional<std::wstring> api_path = FilePathForApi(path);
  if (!api_path) throw IoErrorFromSystem(ERROR_ACCESS_DENIED);
  return std::move(*api_path);
}

bool IsTakenName(DWORD err) { return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS; }

// A name beside `path` that nobody uses; CREATE_NEW never opens an existing file.
HANDLE CreateTempBeside(const std::string& path, std::string& temp_path) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp_path = path + ".tmp-" + std::to_string(random() % 1000000000);
    // Readers may look in; nobody may write or delete it while it is being written.
    const HANDLE file =
        ::CreateFileW(ApiPathOrThrow(temp_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || !IsTakenName(::GetLastError())) return file;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

NewFile::NewFile(std::string path) : path_(std::move(path)) {
  if (const int err = InjectedFault(FileCall::kCreate)) throw IoErrorFromSystem(err);
  const HANDLE file = CreateTempBeside(path_, temp_path_);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    temp_path_.clear();  // nothing was created under it
    throw IoErrorFromSystem(static_cast<int>(err));
  }
  handle_ = reinterpret_cast<NativeHandle>(file);
  buffer_.reserve(kNewFileBuffer);
}

void NewFile::Flush() {
  if (const int err = InjectedFault(FileCall::kWrite)) throw IoErrorFromSystem(err);
  size_t done = 0;
  while (done < buffer_.size()) {
    DWORD written = 0;
    if (!::WriteFile(Win(handle_), buffer_.data() + done, static_cast<DWORD>(buffer_.size() - done),
                     &written, nullptr)) {
      throw IoErrorFromSystem(static_cast<int>(::GetLastError()));
    }
    done += written;
  }
  buffer_.clear();
}

NewFile::CommitResult NewFile::Commit() {
  SimulateCommit();
  Flush();
  if (const int err = InjectedFault(FileCall::kSync)) throw IoErrorFromSystem(err);
  if (!::FlushFileBuffers(Win(handle_))) {
    throw IoErrorFromSystem(static_cast<int>(::GetLastError()));
  }
  // A file cannot be renamed while it is open without delete sharing.
  ::CloseHandle(Win(std::exchange(handle_, kNoFile)));

  const int err = MoveToName();
  if (err != 0) {
    const DWORD attributes = ::GetFileAttributesW(ApiPathOrThrow(path_).c_str());
    const bool taken_by_file = IsTakenName(static_cast<DWORD>(err)) &&
                               attributes != INVALID_FILE_ATTRIBUTES &&
                               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    Discard();
    if (taken_by_file) return CommitResult::kAlreadyExists;
    // A folder of that name cannot be replaced by a file: access is denied.
    throw IoErrorFromSystem(IsTakenName(static_cast<DWORD>(err)) ? ERROR_ACCESS_DENIED : err);
  }
  temp_path_.clear();  // the file now lives under its own name
  return CommitResult::kCreated;
}

int NewFile::MoveToName() {
  if (const int err = InjectedFault(FileCall::kLink)) return err;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken; with
  // MOVEFILE_WRITE_THROUGH it returns only once the new name is on the disk.
  const bool moved = ::MoveFileExW(ApiPathOrThrow(temp_path_).c_str(),
                                   ApiPathOrThrow(path_).c_str(), MOVEFILE_WRITE_THROUGH);
  return moved ? 0 : static_cast<int>(::GetLastError());
}

void NewFile::Discard() {
  if (handle_ != kNoFile) ::CloseHandle(Win(std::exchange(handle_, kNoFile)));
  if (!temp_path_.empty()) {
    const std::optional<std::wstring> api_path =
        FilePathForApi(std::exchange(temp_path_, std::string()));
    if (api_path) ::DeleteFileW(api_path->c_str());
  }
}

}  // namespace tolva::platform
