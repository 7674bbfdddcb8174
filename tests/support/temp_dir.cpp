/*
 * Gives each test a uniquely named folder under the system temporary directory, removes it with
 * everything in it when the TempDir is destroyed, and reads and writes whole or partial files by
 * path. Every path goes through FsPath, so strings are taken as UTF-8 on each system. TempDir
 * keeps its path in generic UTF-8 form, so File can join names with '/'. Exists and the destructor
 * swallow errors, GetBytes returns fewer bytes rather than failing, and the other helpers throw.
 */
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace tolva::test {

namespace fs = std::filesystem;

namespace {
constexpr int kNameAttempts = 100;
}  // namespace

fs::path FsPath(const std::string& utf8) {
  // Built from a u8string, the bytes are read as UTF-8 rather than in the narrow system encoding.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

Bytes SequenceHeader(int rate_code, int aspect, int width, int height) {
  // For 720x480 with aspect 3: 720 is 0x2D0 and 480 is 0x1E0, giving bytes 0x2D, 0x01 and 0xE0,
  // then 0x30 plus the rate code in byte 7.
  return {0x00,
          0x00,
          0x01,
          0xB3,
          static_cast<uint8_t>(width >> 4),
          static_cast<uint8_t>(((width & 0x0F) << 4) | (height >> 8)),
          static_cast<uint8_t>(height & 0xFF),
          static_cast<uint8_t>((aspect << 4) | rate_code)};
}

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("tolva-test-" + std::to_string(random() % 1000000000));
    // create_directory is false when the name is taken: try another.
    if (fs::create_directory(candidate)) {
      const std::u8string utf8 = candidate.generic_u8string();
      path_.assign(utf8.begin(), utf8.end());
      return;
    }
  }
  // Reached only after 100 names were already taken.
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing.
  std::error_code ignored;
  // Files a test made read-only must not keep the folder from going.
  for (fs::recursive_directory_iterator entry(FsPath(path_), ignored), end; entry != end;
       entry.increment(ignored)) {
    fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(FsPath(path_), ignored);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
  WriteFile(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

void MakeSparse(const std::string& path, uint64_t size) {
  // resize_file needs an existing file, so a missing one is made empty first.
  if (!fs::exists(FsPath(path))) WriteFile(path, {});
  std::error_code error;
  fs::resize_file(FsPath(path), size, error);
  if (error) throw std::runtime_error("cannot size " + path);
}

void PutBytes(const std::string& path, uint64_t position, const Bytes& bytes) {
  // Opening with in and out together fails on a missing file, so an empty file is made first.
  if (!fs::exists(FsPath(path))) WriteFile(path, {});
  std::fstream file(FsPath(path), std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(position));
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The stream's failure state is sticky, so flush also reports a failed seek or write.
  if (!file.flush()) throw std::runtime_error("cannot patch " + path);
}

Bytes GetBytes(const std::string& path, uint64_t position, size_t count) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  in.seekg(static_cast<std::streamoff>(position));
  Bytes bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // Near the end of the file, fewer than count bytes come back.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // A path that cannot be reached reads as absent instead of throwing.
  return fs::exists(FsPath(path), ignored);
}

uint64_t SizeOf(const std::string& path) { return fs::file_size(FsPath(path)); }

void MakeReadOnly(const std::string& path) {
  // On Windows, taking away the write permission sets the read-only attribute.
  fs::permissions(FsPath(path),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

void Remove(const std::string& path) { fs::remove(FsPath(path)); }

}  // namespace tolva::test
