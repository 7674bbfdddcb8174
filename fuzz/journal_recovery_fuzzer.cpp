// Arbitrary bytes as the undo journal of a small film, then an undo, an undo of all, a time-code
// rewrite or a pulldown on the film, as the first byte chooses. Whatever the journal says, the
// engine must never crash, and never write a byte of the film outside the fields of a header
// that an operation may change: sequence headers and extensions, GOP headers and picture
// coding extensions, found here by a scan of its own.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "journal/journaled_operation.h"
#include "journal/journaled_request.h"
#include "journal/undo_journal.h"
#include "operation/operation_host.h"
#include "platform/errors.h"

namespace {

// Two GOPs of three pictures at 23.976 fps, MPEG-2.
constexpr std::array<uint8_t, 200> kFilm = {
    0x00, 0x00, 0x01, 0xb3, 0x16, 0x00, 0xf0, 0x21, 0x04, 0xe2, 0x20, 0x00, 0x00, 0x00, 0x01, 0xb5,
    0x14, 0x8a, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xb8, 0x00, 0x08, 0x00, 0x40, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x0f, 0xff, 0xf8, 0x00, 0x00, 0x01, 0xb5, 0x8f, 0xff, 0xf3, 0x40, 0x80, 0x00,
    0x00, 0x01, 0x01, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x00, 0x00, 0x01, 0x00, 0x00, 0x57, 0xff,
    0xf8, 0x00, 0x00, 0x01, 0xb5, 0x8f, 0xff, 0xf3, 0x40, 0x80, 0x00, 0x00, 0x01, 0x01, 0x55, 0x55,
    0x55, 0x55, 0x55, 0x55, 0x00, 0x00, 0x01, 0x00, 0x00, 0x97, 0xff, 0xf8, 0x00, 0x00, 0x01, 0xb5,
    0x8f, 0xff, 0xf3, 0x40, 0x80, 0x00, 0x00, 0x01, 0x01, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x00,
    0x00, 0x01, 0xb8, 0x00, 0x08, 0x01, 0xc0, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0f, 0xff, 0xf8, 0x00,
    0x00, 0x01, 0xb5, 0x8f, 0xff, 0xf3, 0x40, 0x80, 0x00, 0x00, 0x01, 0x01, 0x55, 0x55, 0x55, 0x55,
    0x55, 0x55, 0x00, 0x00, 0x01, 0x00, 0x00, 0x57, 0xff, 0xf8, 0x00, 0x00, 0x01, 0xb5, 0x8f, 0xff,
    0xf3, 0x40, 0x80, 0x00, 0x00, 0x01, 0x01, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x97, 0xff, 0xf8, 0x00, 0x00, 0x01, 0xb5, 0x8f, 0xff, 0xf3, 0x40, 0x80, 0x00, 0x00,
    0x01, 0x01, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
};

// Which bytes of the film an operation may write: the fields after each header's start code.
std::array<bool, kFilm.size()> Writable() {
  std::array<bool, kFilm.size()> writable{};
  for (size_t i = 0; i + 4 < kFilm.size(); ++i) {
    if (kFilm[i] != 0 || kFilm[i + 1] != 0 || kFilm[i + 2] != 1) continue;
    size_t fields = 0;
    if (kFilm[i + 3] == 0xB3) fields = 8;                            // sequence header
    if (kFilm[i + 3] == 0xB8) fields = 4;                            // GOP header
    if (kFilm[i + 3] == 0xB5 && kFilm[i + 4] >> 4 == 1) fields = 6;  // sequence extension
    if (kFilm[i + 3] == 0xB5 && kFilm[i + 4] >> 4 == 8) fields = 5;  // picture coding extension
    for (size_t k = i + 4; k < i + 4 + fields && k < kFilm.size(); ++k) writable[k] = true;
  }
  return writable;
}

class QuietHost : public tolva::OperationHost {
 public:
  void SetStatus(const std::string&) override {}
  void SetProgress(int) override {}
  void ShowMessage(const std::string&) override {}
  void ProcessMessages() override {}
};

// A folder of its own in memory, where a flush costs nothing; gone when the fuzzer ends.
std::string Folder() {
  static char name[] = "/dev/shm/tolva-journal-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr) std::abort();
  std::atexit([] { std::filesystem::remove_all(name); });
  return name;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Run(uint8_t choice, const std::string& video) {
  QuietHost form;
  tolva::JournaledRequest request;
  switch (choice % 4) {
    case 0:
      tolva::UndoOperations(form, video, false);
      return;
    case 1:
      tolva::UndoOperations(form, video, true);
      return;
    case 2:
      request.kind = tolva::JournaledKind::kTimeCodes;
      request.time_codes.start = tolva::mpeg::TimeCode{false, 1, 0, 0, 0};
      break;
    default:
      request.to_code = 4;
      break;
  }
  tolva::RunJournaledOperation(form, video, tolva::OperationText(request),
                               tolva::PlannerOf(request));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = Folder();
  static const std::array<bool, kFilm.size()> writable = Writable();
  if (size == 0) return 0;
  const std::string video = folder + "/film.m2v";
  Write(video, kFilm.data(), kFilm.size());
  Write(tolva::UndoJournal::PathFor(video), data + 1, size - 1);
  try {
    Run(data[0], video);
  } catch (const tolva::platform::Error&) {
    // A refusal: what counts is what was written.
  }
  std::ifstream in(video, std::ios::binary);
  const std::vector<uint8_t> after{std::istreambuf_iterator<char>(in), {}};
  if (after.size() != kFilm.size()) std::abort();
  for (size_t i = 0; i < kFilm.size(); ++i) {
    if (after[i] != kFilm[i] && !writable[i]) std::abort();
  }
  return 0;
}
