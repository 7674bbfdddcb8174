// Measures, on a page-cached file, a plain read in the scan's own passes (the limit a scan can
// reach), the scan itself through ChangeFrameRate, a whole `tolva-cli convert` against `cat` and
// `tolva-cli info` as processes, and the rewrite and restore per position.
//
//   tolva-bench [--file PATH] [--size-mib N] [--runs N] [--positions N] [--cli PATH]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/stream_reading.h"
#include "conversion/change_frame_rate.h"
#include "conversion/frame_rate_rewrite.h"
#include "conversion/main_window_operations.h"
#include "conversion/offset_list.h"
#include "conversion/restore.h"
#include "conversion/restore_file.h"
#include "conversion/sequence_scan.h"
#include "journal/journaled_operation.h"
#include "journal/pulldown_plan.h"
#include "platform/exclusive_file.h"
#include "platform/large_buffer.h"

namespace {

using Clock = std::chrono::steady_clock;
using tolva::mpeg::kChunkSize;
using tolva::mpeg::kOverlap;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kHeaderSpacing = 512 * 1024;
const std::vector<uint8_t> kHeader = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0, 0x34};

// A window that shows nothing and answers the options of a conversion to 23.976 fps.
class NullWindow : public tolva::OffsetListWindow {
 public:
  explicit NullWindow(std::string path = {}) : path_(std::move(path)) {}
  void SetPanelText(int, const std::string&) override {}
  void SetProgress(int) override {}
  void ShowMessage(const std::string&) override {}
  void ProcessMessages() override {}
  bool IsRateChecked(int code) const override { return code == 1; }
  bool IsCheckOnly() const override { return false; }
  std::string CurrentPath() const override { return path_; }

 private:
  std::string path_;
};

struct Options {
  std::string file;
  uint64_t size_mib = 1024;
  int runs = 11;
  int positions = 100000;
  std::string cli = TOLVA_CLI;  // the tolva-cli built beside the benchmark
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--file" && has_value) {
      options.file = argv[++i];
    } else if (arg == "--size-mib" && has_value) {
      options.size_mib = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--runs" && has_value) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--positions" && has_value) {
      options.positions = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--cli" && has_value) {
      options.cli = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: tolva-bench [--file PATH] [--size-mib N] [--runs N] "
                   "[--positions N]\n");
      std::exit(2);
    }
  }
  return options;
}

// Random payload, a header every 512 KiB, one exactly on a chunk boundary and one across one.
uint64_t MakeTestFile(const std::string& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<uint8_t> block(8 * kMiB);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t headers = 0;
  const uint64_t on_boundary = 3 * kChunkSize;
  const uint64_t across_boundary = 5 * kChunkSize - 3;
  for (uint64_t start = 0; start < size; start += block.size()) {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(block.size(), size - start));
    for (size_t i = 0; i + 8 <= length; i += 8) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      std::memcpy(&block[i], &state, 8);
    }
    const auto put = [&](uint64_t at) {
      if (at >= start && at + kHeader.size() <= start + length) {
        std::copy(kHeader.begin(), kHeader.end(), block.begin() + static_cast<long>(at - start));
        ++headers;
      }
    };
    for (uint64_t at = (start + kHeaderSpacing - 1) / kHeaderSpacing * kHeaderSpacing + 100;
         at < start + length; at += kHeaderSpacing) {
      put(at);
    }
    put(on_boundary);
    put(across_boundary);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(length));
  }
  return headers;
}

// An MPEG-2 elementary stream of 24 fps progressive film: GOPs of 12 pictures, each a
// picture header, its coding extension and a slice of bytes that hold no zero (so no start
// code), `picture_bytes` long in all. Returns the number of pictures.
uint64_t MakeFilmFile(const std::string& path, uint64_t size, size_t picture_bytes) {
  const std::vector<uint8_t> sequence = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x22,
                                         0x04, 0xE2, 0x20, 0x00, 0x00, 0x00, 0x01, 0xB5,
                                         0x14, 0x8A, 0x00, 0x01, 0x00, 0x00};
  const std::vector<uint8_t> gop = {0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x40};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<uint8_t> picture(picture_bytes, 0x55);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t written = 0;
  uint64_t pictures = 0;
  while (written + sequence.size() + gop.size() + 12 * picture_bytes <= size) {
    out.write(reinterpret_cast<const char*>(sequence.data()),
              static_cast<std::streamsize>(sequence.size()));
    out.write(reinterpret_cast<const char*>(gop.data()), static_cast<std::streamsize>(gop.size()));
    written += sequence.size() + gop.size();
    for (int reference = 0; reference < 12; ++reference, ++pictures) {
      const uint8_t header[] = {0x00,
                                0x00,
                                0x01,
                                0x00,
                                static_cast<uint8_t>(reference >> 2),
                                static_cast<uint8_t>((reference & 3) << 6 | 0x08),
                                0xFF,
                                0xF8};
      const uint8_t extension[] = {0x00, 0x00, 0x01, 0xB5, 0x8F, 0xFF, 0xF3, 0x40, 0x80};
      const uint8_t slice[] = {0x00, 0x00, 0x01, 0x01};
      std::copy(std::begin(header), std::end(header), picture.begin());
      std::copy(std::begin(extension), std::end(extension), picture.begin() + 8);
      std::copy(std::begin(slice), std::end(slice), picture.begin() + 17);
      for (size_t i = 21; i < picture.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        picture[i] = static_cast<uint8_t>(state | 1);
      }
      out.write(reinterpret_cast<const char*>(picture.data()),
                static_cast<std::streamsize>(picture.size()));
      written += picture.size();
    }
  }
  return pictures;
}

// Puts the file on the disk and drops it from the page cache, so that the next read brings it
// back in as it would read a video that has been on the disk a while. A file that is still
// cached from one large write sits in large page-cache folios, where this kernel takes some 5 us
// for each one-byte write instead of under 1 us, and a flush writes whole folios back.
void Settle(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
    std::abort();
  }
  ::close(fd);
}

void WriteSettledFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  Settle(path);
}

double PeakMib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MedianSeconds(int runs, const std::function<void()>& run) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) seconds.push_back(Seconds(run));
  return Median(seconds);
}

// The read a scan cannot avoid: every pass's bytes, into one reused buffer; use(bytes) after each.
template <typename Buffer, typename Use>
void PlainReadInto(const std::string& path, Buffer& buffer, Use use) {
  auto file =
      tolva::platform::ExclusiveFile::Open(path, tolva::platform::ExclusiveFile::Access::kRead);
  const uint64_t size = file.Size();
  for (uint64_t pass = 0; pass <= size / kChunkSize; ++pass) {
    const size_t wanted = pass == size / kChunkSize ? size % kChunkSize : kChunkSize + kOverlap;
    if (file.ReadAt(pass * kChunkSize, std::span(buffer.data(), wanted)) != wanted) std::abort();
    use(std::span<const uint8_t>(buffer.data(), wanted));
  }
}

void PlainRead(const std::string& path) {
  std::vector<uint8_t> buffer(kChunkSize + kOverlap);
  PlainReadInto(path, buffer, [](std::span<const uint8_t>) {});
}

void HugePageRead(const std::string& path) {
  tolva::platform::LargeBuffer buffer(kChunkSize + kOverlap);
  PlainReadInto(path, buffer, [](std::span<const uint8_t>) {});
}

// The read, then one pass over each buffer that only ORs its bytes together: what looking at
// every byte once more costs after the read, whatever the search does with them.
void ReadAndTouch(const std::string& path) {
  tolva::platform::LargeBuffer buffer(kChunkSize + kOverlap);
  uint64_t any = 0;
  PlainReadInto(path, buffer, [&](std::span<const uint8_t> bytes) {
    // Four independent 16-byte lanes, so that the loop is bound by loads, not by the ORs.
    using Lane = uint64_t __attribute__((vector_size(16)));
    const auto at = [&](size_t offset) {
      Lane lane;
      std::memcpy(&lane, bytes.data() + offset, sizeof lane);
      return lane;
    };
    Lane a{}, b{}, c{}, d{};
    size_t i = 0;
    for (; i + 64 <= bytes.size(); i += 64) {
      a |= at(i);
      b |= at(i + 16);
      c |= at(i + 32);
      d |= at(i + 48);
    }
    const Lane all = a | b | c | d;
    any |= all[0] | all[1];
    for (; i < bytes.size(); ++i) any |= bytes[i];
  });
  if (any == 0) std::printf("(the file is all zeros)\n");
}

// The scan of a conversion: the file is read-only, so the conversion ends after its scan.
size_t Scan(const std::string& path) {
  NullWindow window;
  const tolva::ChangeOutcome outcome = tolva::ChangeFrameRate(window, path);
  if (outcome != tolva::ChangeOutcome::kReadOnly) {
    std::fprintf(stderr, "the scan of %s ended as %d\n", path.c_str(), static_cast<int>(outcome));
    std::abort();
  }
  return static_cast<size_t>(window.offsets.Count());
}

// The analysis of tolva-cli info: every start code, not only the sequence header's.
tolva::StreamReport Info(const std::string& path) {
  NullWindow window;
  return tolva::AnalyseStream(window, path);
}

// Runs a program to its end with its output thrown away, as `PROGRAM ARGS > /dev/null` would,
// and checks its exit status.
void RunQuietly(const std::vector<std::string>& words, int expected_status = 0) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_status) {
    std::string command;
    for (const std::string& word : words) command += word + " ";
    std::fprintf(stderr, "%sfailed\n", command.c_str());
    std::abort();
  }
}

void Print(const char* what, double seconds, const std::string& detail) {
  std::printf("%-8s %9.4f s  %s\n", what, seconds, detail.c_str());
}

std::string Rate(uint64_t bytes, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f GB/s", static_cast<double>(bytes) / seconds / 1e9);
  return text;
}

std::string PerPosition(double seconds, int positions) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f us/position (%d positions)", seconds * 1e6 / positions,
                positions);
  return text;
}

}  // namespace

// set of the aspect ratio on the film against info of it, and against ffmpeg's copy of it
// through its MPEG-2 metadata filter, which does the same to a new file.
void SetBench(const Options& options, const std::string& film, const std::filesystem::path& folder);

bool HasProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

void SetBench(const Options& options, const std::string& film,
              const std::filesystem::path& folder) {
  const std::string copy = (folder / "copy.m2v").string();
  const bool ffmpeg = HasProgram("ffmpeg");
  std::vector<double> infos, sets, copies, set_ratios, copy_ratios;
  for (int round = 0; round < options.runs; ++round) {
    infos.push_back(Seconds([&] { RunQuietly({options.cli, "info", "--quiet", film}); }));
    sets.push_back(Seconds([&] {
      RunQuietly({options.cli, "set", "--quiet", "--aspect", "16:9", film});
    }));
    RunQuietly({options.cli, "undo", "--quiet", film});
    set_ratios.push_back(sets.back() / infos.back());
    if (!ffmpeg) continue;
    copies.push_back(Seconds([&] {
      RunQuietly({"ffmpeg", "-y", "-i", film, "-c", "copy", "-bsf:v",
                  "mpeg2_metadata=display_aspect_ratio=16/9", "-f", "mpeg2video", copy});
    }));
    std::filesystem::remove(copy);
    copy_ratios.push_back(copies.back() / sets.back());
  }
  Print("info:", Median(infos), "tolva-cli info of the film");
  Print("set:", Median(sets), "tolva-cli set --aspect 16:9 of the film, the journal included");
  if (ffmpeg) {
    Print("ffmpeg:", Median(copies), "ffmpeg -c copy -bsf:v mpeg2_metadata of the film");
    std::printf("set/info ratio: %.2f, ffmpeg metadata copy/set %.1f\n", Median(set_ratios),
                Median(copy_ratios));
  } else {
    std::printf("set/info ratio: %.2f\n", Median(set_ratios));
  }
}

// The film in a program stream and in a transport stream, with an audio track, as ffmpeg muxes
// them: cat, tolva-cli info, and pulldown in place (undone after each round, untimed), against
// what a copy-based workflow costs at least, one ffmpeg copy of the file.
void ContainerBench(const Options& options, const std::string& film,
                    const std::filesystem::path& folder) {
  if (!HasProgram("ffmpeg")) {
    std::printf("containers: skipped, ffmpeg is not installed\n");
    return;
  }
  struct Kind {
    const char* extension;
    const char* format;
  };
  for (const Kind& kind : {Kind{"vob", "vob"}, Kind{"ts", "mpegts"}}) {
    const std::string file = (folder / (std::string("film.") + kind.extension)).string();
    const std::string copy = (folder / (std::string("copy.") + kind.extension)).string();
    // ffmpeg gives the raw stream's pictures their times at 24 fps, and the file an audio track.
    const std::vector<std::string> mux = {"ffmpeg",    "-y",
                                          "-fflags",   "+genpts",
                                          "-r",        "24",
                                          "-f",        "mpegvideo",
                                          "-i",        film,
                                          "-f",        "lavfi",
                                          "-i",        "sine=frequency=440:sample_rate=48000",
                                          "-map",      "0:v",
                                          "-map",      "1:a",
                                          "-c:v",      "copy",
                                          "-c:a",      "mp2",
                                          "-shortest", "-f",
                                          kind.format, file};
    RunQuietly(mux);
    Settle(file);
    PlainRead(file);
    const uint64_t bytes = std::filesystem::file_size(file);
    std::vector<double> cats, infos, pulldowns, copies;
    std::vector<double> info_ratios, pulldown_ratios, copy_ratios;
    for (int round = 0; round < options.runs; ++round) {
      cats.push_back(Seconds([&] { RunQuietly({"cat", file}); }));
      infos.push_back(Seconds([&] { RunQuietly({options.cli, "info", "--quiet", file}); }));
      pulldowns.push_back(Seconds([&] {
        RunQuietly({options.cli, "pulldown", "--quiet", "--to", "30", file});
      }));
      RunQuietly({options.cli, "undo", "--quiet", file});
      copies.push_back(Seconds([&] {
        RunQuietly({"ffmpeg", "-y", "-i", file, "-c", "copy", copy});
      }));
      std::filesystem::remove(copy);
      info_ratios.push_back(infos.back() / cats.back());
      pulldown_ratios.push_back(pulldowns.back() / infos.back());
      copy_ratios.push_back(copies.back() / pulldowns.back());
    }
    const std::string name = kind.extension;
    Print("cat:", Median(cats), Rate(bytes, Median(cats)) + ", " + name);
    Print("info:", Median(infos), "tolva-cli info of the " + name);
    Print("pulldown:", Median(pulldowns), "tolva-cli pulldown --to 30 of the " + name);
    Print("ffmpeg:", Median(copies), "ffmpeg -i IN -c copy OUT of the " + name);
    std::printf("%s: info/cat ratio %.2f, pulldown/info ratio %.2f, ffmpeg copy/pulldown %.1f\n",
                name.c_str(), Median(info_ratios), Median(pulldown_ratios), Median(copy_ratios));
    std::filesystem::remove(file);
    std::filesystem::remove(file + ".tolva-undo");
  }
}

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tolva-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  std::string path = options.file;
  if (path.empty()) {
    path = (folder / "bench.m2v").string();
    const uint64_t headers = MakeTestFile(path, options.size_mib * kMiB);
    Settle(path);
    std::printf("file:    %s (%llu MiB, %llu headers)\n", path.c_str(),
                static_cast<unsigned long long>(options.size_mib),
                static_cast<unsigned long long>(headers));
  }
  const mode_t mode = std::filesystem::status(path).permissions() == std::filesystem::perms::none
                          ? 0644
                          : static_cast<mode_t>(std::filesystem::status(path).permissions());
  ::chmod(path.c_str(), mode & ~0222);  // read-only: the conversion stops after the scan
  const uint64_t size = std::filesystem::file_size(path);

  PlainRead(path);  // warm the page cache
  // The three are timed in turn within each round, so that drift in the machine's speed
  // touches them alike; the ratio is the median of the rounds' ratios.
  std::vector<double> reads, huge_reads, touches, scans, infos, touch_ratios, ratios, info_ratios;
  size_t found = 0;
  tolva::StreamReport report;
  for (int round = 0; round < options.runs; ++round) {
    reads.push_back(Seconds([&] { PlainRead(path); }));
    huge_reads.push_back(Seconds([&] { HugePageRead(path); }));
    touches.push_back(Seconds([&] { ReadAndTouch(path); }));
    scans.push_back(Seconds([&] { found = Scan(path); }));
    infos.push_back(Seconds([&] { report = Info(path); }));
    touch_ratios.push_back(touches.back() / reads.back());
    ratios.push_back(scans.back() / reads.back());
    info_ratios.push_back(infos.back() / scans.back());
  }
  ::chmod(path.c_str(), mode);

  // Whole processes, as a user runs them, each reading the page-cached file once: cat; the
  // report alone; a conversion of the read-only file, which reads, reports and is refused just
  // before it would write; and a whole conversion (to 24 and 25 fps in turn, so that each one
  // writes; the first makes the restore file, which later ones keep), whose flush of the
  // written bytes costs what the disk takes for them.
  std::vector<double> cats, cli_infos, reads_of_convert, converts;
  std::vector<double> convert_cat_ratios, convert_info_ratios;
  for (int round = 0; round < options.runs; ++round) {
    const char* rate = round % 2 == 0 ? "24" : "25";
    cats.push_back(Seconds([&] { RunQuietly({"cat", path}); }));
    cli_infos.push_back(Seconds([&] { RunQuietly({options.cli, "info", "--quiet", path}); }));
    ::chmod(path.c_str(), mode & ~0222);
    reads_of_convert.push_back(Seconds([&] {
      RunQuietly({options.cli, "convert", "--quiet", "--rate", rate, path}, 1);
    }));
    ::chmod(path.c_str(), mode);
    converts.push_back(Seconds([&] {
      RunQuietly({options.cli, "convert", "--quiet", "--rate", rate, path});
    }));
    convert_cat_ratios.push_back(reads_of_convert.back() / cats.back());
    convert_info_ratios.push_back(reads_of_convert.back() / cli_infos.back());
  }
  RunQuietly({options.cli, "restore", "--quiet", path});
  std::filesystem::remove(tolva::RestoreFilePath(path));

  const double read = Median(reads);
  const double huge_read = Median(huge_reads);
  const double touch = Median(touches);
  const double scan = Median(scans);
  Print("read:", read, Rate(size, read) + ", into an ordinary buffer");
  Print("read:", huge_read, Rate(size, huge_read) + ", into the scan's huge-page buffer");
  Print("touch:", touch, Rate(size, touch) + ", the read and one more look at every byte");
  Print("scan:", scan, Rate(size, scan) + ", " + std::to_string(found) + " lines");
  const double info = Median(infos);
  Print("info:", info,
        Rate(size, info) + ", " + std::to_string(report.identical_headers) + " headers alike, " +
            std::to_string(report.sequence_headers) + " in all");

  const double cat = Median(cats);
  Print("cat:", cat, Rate(size, cat) + ", cat FILE > /dev/null");
  Print("info:", Median(cli_infos), "tolva-cli info, the whole process");
  Print("convert:", Median(reads_of_convert),
        "tolva-cli convert of the read-only file: the read, the report, no write");
  Print("convert:", Median(converts), "tolva-cli convert, the whole process, flush included");

  // Peak memory is monotonic: read now, it covers the reads and scans alone.
  const double scan_peak_mib = PeakMib();

  // Rewrite and restore: one positioning and one single-byte write per listed position.
  const std::string small = (folder / "positions.m2v").string();
  std::vector<uint8_t> small_bytes(static_cast<size_t>(options.positions) * 64, 0x55);
  for (size_t i = 0; i < small_bytes.size(); i += 64) {
    std::copy(kHeader.begin(), kHeader.end(), small_bytes.begin() + static_cast<long>(i));
  }
  NullWindow window(small);
  std::vector<double> rewrites;
  for (int run = 0; run < options.runs; ++run) {
    // Each run from the original file and a fresh scan, both untimed.
    WriteSettledFile(small, small_bytes);
    std::filesystem::remove(tolva::RestoreFilePath(small));
    window.ClearOffsetList();
    const tolva::ScanResult scanned = tolva::ScanSequenceHeaders(window, small);
    rewrites.push_back(Seconds([&] { tolva::RewriteFrameRate(window, scanned); }));
  }
  const double rewrite = Median(rewrites);
  tolva::OffsetList positions;  // as listed, without line 0, the old byte
  for (int i = 1; i < window.offsets.Count(); ++i) positions.Add(window.offsets.Get(i));
  const double restore = MedianSeconds(options.runs, [&] { tolva::RestoreFrameRate(window); });
  // The floor under both: the same single-byte writes with nothing around them.
  const double floor = MedianSeconds(options.runs, [&] {
    auto file = tolva::platform::ExclusiveFile::Open(
        small, tolva::platform::ExclusiveFile::Access::kReadWrite);
    for (int i = 0; i < positions.Count(); ++i) {
      file.WriteByteAt(std::stoull(positions.Get(i)), 0x34);
    }
  });
  // Pulldown applied to a film of the same size, against the scan of that film: one read, the
  // flags of each picture and the GOP time codes written, the journal first, both flushed. Each
  // round is undone, untimed.
  // On a RAM file system where there is one, so that the flushes, which wait for the disk to
  // take every changed page, do not hide what the operation itself costs.
  const std::filesystem::path film_folder =
      std::filesystem::is_directory("/dev/shm")
          ? std::filesystem::path("/dev/shm") / folder.filename()
          : folder;
  std::filesystem::create_directories(film_folder);
  const std::string film = (film_folder / "film.m2v").string();
  const uint64_t film_pictures = MakeFilmFile(film, options.size_mib * kMiB, 40 * 1024);
  Settle(film);
  PlainRead(film);
  const mode_t film_mode = static_cast<mode_t>(std::filesystem::status(film).permissions());
  std::vector<double> film_scans, pulldowns, pulldown_ratios;
  NullWindow film_window(film);
  for (int round = 0; round < options.runs; ++round) {
    ::chmod(film.c_str(), film_mode & ~0222);
    film_scans.push_back(Seconds([&] { Scan(film); }));
    ::chmod(film.c_str(), film_mode);
    pulldowns.push_back(Seconds([&] {
      tolva::PulldownOptions to_thirty;
      to_thirty.to_code = 5;
      const auto end = tolva::RunJournaledOperation(
          film_window, film, "pulldown --to 30",
          [&](const tolva::StreamReport& report, const tolva::StreamLayout& layout) {
            return tolva::PlanPulldown(report, layout, to_thirty);
          });
      if (end != tolva::JournaledEnd::kDone) std::abort();
    }));
    pulldown_ratios.push_back(pulldowns.back() / film_scans.back());
    tolva::UndoOperations(film_window, film, false);
  }
  Print("scan:", Median(film_scans), "of the film, " + std::to_string(film_pictures) + " pictures");
  Print("pulldown:", Median(pulldowns),
        "24 to 30 in place, the journal included, on " + film_folder.parent_path().string());
  SetBench(options, film, film_folder);
  ContainerBench(options, film, film_folder);
  std::filesystem::remove_all(film_folder);

  Print("writes:", floor, PerPosition(floor, options.positions) + ", bare pwrite, for reference");
  Print("rewrite:", rewrite, PerPosition(rewrite, options.positions));
  Print("restore:", restore, PerPosition(restore, options.positions));

  std::printf("peak RSS: %.1f MiB while reading and scanning, %.1f MiB in all\n", scan_peak_mib,
              PeakMib());
  std::printf("touch/read ratio: %.2f, the least a scan after the read can cost\n",
              Median(touch_ratios));
  std::printf("info/scan ratio: %.2f\n", Median(info_ratios));
  std::printf("convert/info ratio: %.2f, the conversion's read against the report's\n",
              Median(convert_info_ratios));
  std::printf("convert/cat ratio: %.2f, the conversion's read against cat's\n",
              Median(convert_cat_ratios));
  std::printf("pulldown/scan ratio: %.2f\n", Median(pulldown_ratios));
  std::printf("scan/read ratio: %.2f\n", Median(ratios));

  std::filesystem::remove_all(folder);
  return 0;
}
