// A regular file held open with no sharing: while it is open, no other open of it succeeds (on
// Windows none at all; on POSIX none by a process that takes flock locks, as this one does).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/native_handle.h"
#include "platform/random_access_source.h"

namespace tolva::platform {

// What tells one state of a file from another: the same file, the same length, not written since.
struct FileIdentity {
  uint64_t device = 0;  // the volume's serial number on Windows
  uint64_t inode = 0;   // the file index on Windows
  uint64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

class ExclusiveFile : public RandomAccessSource {
 public:
  enum class Access { kRead, kReadWrite };

  // Opens an existing regular file. Anything else (missing, a folder, a FIFO, a device, held by
  // another process, or - for kReadWrite - a read-only file) raises FileOpenError naming `path`.
  static ExclusiveFile Open(const std::string& path, Access access);

  ExclusiveFile(ExclusiveFile&& other) noexcept;
  ExclusiveFile& operator=(ExclusiveFile&& other) noexcept;
  ExclusiveFile(const ExclusiveFile&) = delete;
  ExclusiveFile& operator=(const ExclusiveFile&) = delete;
  ~ExclusiveFile() override;

  // Size in bytes, asked anew each time.
  uint64_t Size() const override;
  FileIdentity Identity() const;

  // Reads up to buffer.size() bytes at the absolute position `position`; gives the number read,
  // which is short only at the end of the file or when the read fails.
  size_t ReadAt(uint64_t position, std::span<uint8_t> buffer) const override;

  // Writes one byte at the absolute position `position`; false when the write failed.
  bool WriteByteAt(uint64_t position, uint8_t value);
  // Writes `bytes` at the absolute position `position`, past the end too. Raises IoError with
  // the system's code when the write fails.
  void WriteAt(uint64_t position, std::span<const uint8_t> bytes);
  // Cuts the file to `size` bytes. Raises IoError with the system's code when it fails.
  void Truncate(uint64_t size);

  // Puts every byte written so far on the disk, so that a power cut cannot take it back.
  // Raises IoError with the system's code when the disk does not confirm it.
  void Flush();

  void Close();
  bool IsOpen() const { return handle_ != kNoFile; }
  const std::string& Path() const { return path_; }

 private:
  ExclusiveFile(NativeHandle handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  // The whole file, for a simulated power cut's model of the disk.
  std::vector<uint8_t> Content() const;
  // The system's calls (each system's sibling file): 0, or the system's error code.
  int WriteWhole(uint64_t position, std::span<const uint8_t> bytes);
  int TruncateTo(uint64_t size);
  int FlushToDisk();

  NativeHandle handle_ = kNoFile;
  std::string path_;
};

}  // namespace tolva::platform
