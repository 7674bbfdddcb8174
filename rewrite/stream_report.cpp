/*
 * Scans an MPEG video, held in a file or in memory, for start codes and gathers a StreamReport.
 * The report covers the container kind, the MPEG version, the fields of the first sequence header,
 * counts of pictures and field flags, and every other sequence header grouped by its exact bytes.
 * AnalyseStream and AnalyseBytes cut the input into chunks that overlap by kOverlap bytes and pass
 * each one to StreamAnalyser::Feed, in order and starting at offset 0. Feed finds each start code
 * and passes it to Examine, which sends it on to SequenceHeader or Extension. Examine also checks
 * whether the start code right after the first header is a sequence extension, so the chunks must
 * arrive in file order. Finish turns the gathered state into bit rate, container and warnings.
 */
#include "rewrite/stream_report.h"

#include <algorithm>
#include <cstring>

#include "platform/exclusive_file.h"
#include "platform/large_buffer.h"
#include "platform/translation.h"
#include "rewrite/frame_rate_table.h"
#include "rewrite/main_window_operations.h"
#include "rewrite/sequence_scan.h"
#include "rewrite/start_code_search.h"

namespace tolva {

namespace {

constexpr uint8_t kPictureCode = 0x00;
constexpr uint8_t kSequenceHeaderCode = 0xB3;
constexpr uint8_t kExtensionCode = 0xB5;
constexpr uint8_t kPackHeaderCode = 0xBA;
// Start codes up to this one belong to the video layer (pictures, slices, headers, GOPs); those
// after it to systems layers (packs, PES packets).
constexpr uint8_t kLastVideoCode = 0xB8;
// Values of extension_start_code_identifier, which sits in the top four bits of the byte after an
// extension start code.
constexpr int kSequenceExtensionId = 1;
constexpr int kPictureCodingExtensionId = 8;
// Bytes from the start code on that each structure needs for the fields read from it.
constexpr size_t kStartCodeBytes = 4;
constexpr size_t kHeaderFieldBytes = 11;            // up to the end of bit_rate_value
constexpr size_t kSequenceExtensionBytes = 10;      // up to frame_rate_extension_d
constexpr size_t kPictureCodingExtensionBytes = 8;  // up to repeat_first_field
constexpr uint32_t kVariableBitRate = 0x3FFFF;      // MPEG-1's bit_rate_value for "variable"
// MPEG counts bit_rate in units of 400 bits per second.
constexpr uint64_t kBitRateUnit = 400;

// Every MPEG transport packet begins with this sync byte.
constexpr uint8_t kSyncByte = 0x47;
constexpr size_t kTransportPacket = 188;
constexpr size_t kM2tsPacket = 192;  // a 4-byte time code before each transport packet
constexpr size_t kPacketsChecked = 5;

// True when packets of `size` bytes, with their sync byte `offset` bytes in, fill the start of
// `bytes` (as many as it holds, up to kPacketsChecked, at least one).
bool HasPackets(std::span<const uint8_t> bytes, size_t size, size_t offset) {
  // Only whole packets that the buffer holds are checked. For example, 600 bytes with 188-byte
  // packets gives 3 packets, whose sync bytes are at 0, 188 and 376; with 192-byte packets and
  // offset 4 they are at 4, 196 and 388.
  const size_t packets = std::min(kPacketsChecked, bytes.size() / size);
  // A buffer shorter than one packet never counts as a transport stream.
  if (packets == 0) return false;
  for (size_t p = 0; p < packets; ++p) {
    if (bytes[p * size + offset] != kSyncByte) return false;
  }
  return true;
}

std::string ContainerWarning(Container container) {
  // Finish calls this only for program and transport streams, so any other value gets the
  // transport text.
  return container == Container::kProgram
             ? Tr("このファイルはプログラムストリームです。プレーヤーはコンテナのタイムスタンプで"
                  "再生するため、変換しても再生速度は変わりません")
             : Tr("このファイルはトランスポートストリームです。プレーヤーはコンテナのタイムスタンプ"
                  "で再生するため、変換しても再生速度は変わりません");
}

std::string PulldownWarning(uint64_t pictures) {
  return Format(Tr("%d枚のピクチャでrepeat_first_field(プルダウン)が使われています。変換後に"
                   "プレーヤーが示すフレームレートは選んだものになりません"),
                {std::to_string(pictures)});
}

std::string OtherHeadersWarning(uint64_t headers) {
  return Format(Tr("最初のものと異なるシーケンスヘッダが%d個あります。それらのフレームレートは"
                   "変換されません"),
                {std::to_string(headers)});
}

std::string FrameRateExtensionWarning(const FrameRateExtension& extension) {
  return Format(Tr("frame_rate_extensionが0ではありません(n=%d, d=%d)。実際のフレームレートは"
                   "frame_rate_codeの値と異なります"),
                {std::to_string(extension.n), std::to_string(extension.d)});
}

}  // namespace

const char* ContainerName(Container container) {
  switch (container) {
    case Container::kElementary:
      return "elementary";
    case Container::kProgram:
      return "program";
    case Container::kTransport:
      return "transport";
    case Container::kUnknown:
      break;
  }
  // Reached for kUnknown and for any value outside the enum.
  return "unknown";
}

StreamAnalyser::StreamAnalyser(uint64_t chunk_size) : chunk_size_(chunk_size) {}

// `bytes` starts at file offset `start`. A pass that is not final holds chunk_size_ bytes plus the
// overlap. A start code that begins at or after chunk_size_ is left to the next pass, so each
// start code is examined exactly once.
void StreamAnalyser::Feed(uint64_t start, std::span<const uint8_t> bytes, bool is_final) {
  // Only the first chunk can show the container, so detection runs once.
  if (start == 0) DetectContainer(bytes);
  // A buffer this short cannot hold a whole start code; on the final pass this also covers an
  // empty read.
  if (bytes.size() < kStartCodeBytes) return;
  // Windows that begin in this pass's chunk; the overlap's belong to the next pass.
  const size_t last_window =
      is_final ? bytes.size() - kStartCodeBytes
               : std::min<uint64_t>(chunk_size_ - 1, bytes.size() - kStartCodeBytes);
  // The vector search reads eight bytes from each window it tries; the last few windows of
  // the buffer are tried one by one.
  const size_t searched =
      bytes.size() >= kHeaderSize ? std::min(last_window, bytes.size() - kHeaderSize) : 0;
  // A buffer shorter than kHeaderSize skips the vector search, and all its windows are tried one
  // by one.
  size_t j =
      bytes.size() >= kHeaderSize ? NextAnyStartCode(bytes.data(), 0, searched) : kNoStartCode;
  // Every start code found is passed with the rest of the buffer, so Examine can read the fields
  // that follow the code.
  for (; j != kNoStartCode; j = NextAnyStartCode(bytes.data(), j + 1, searched)) {
    Examine(start + j, bytes.subspan(j));
  }
  // The one-by-one scan begins right after the last window the vector search covered. When that
  // search reached last_window already, the loop below does nothing. Example: with chunk_size_
  // 1024, a non-final pass has last_window 1023.
  const size_t tail = bytes.size() >= kHeaderSize ? searched + 1 : 0;
  for (size_t k = tail; k <= last_window; ++k) {
    // With k at most last_window, k + 3 is still inside the buffer, so these reads and rest[3] in
    // Examine stay in bounds.
    if (bytes[k] == 0x00 && bytes[k + 1] == 0x00 && bytes[k + 2] == 0x01) {
      Examine(start + k, bytes.subspan(k));
    }
  }
}

void StreamAnalyser::DetectContainer(std::span<const uint8_t> first_bytes) {
  // Both layouts are tried: plain 188-byte packets with the sync byte first, and 192-byte packets
  // whose sync byte follows a 4-byte time code. If neither matches and no pack header is found,
  // the container stays kUnknown for Finish to decide.
  if (HasPackets(first_bytes, kTransportPacket, 0) || HasPackets(first_bytes, kM2tsPacket, 4)) {
    report_.container = Container::kTransport;
  } else if (first_bytes.size() >= kStartCodeBytes && first_bytes[0] == 0x00 &&
             first_bytes[1] == 0x00 && first_bytes[2] == 0x01 &&
             first_bytes[3] == kPackHeaderCode) {
    report_.container = Container::kProgram;
  }
}

void StreamAnalyser::Examine(uint64_t position, std::span<const uint8_t> rest) {
  // `rest` begins at 00 00 01, so byte 3 is the start code value.
  const uint8_t code = rest[3];
  if (!first_code_seen_) {
    first_code_seen_ = true;
    // Only the first start code of the file decides whether a stream with no container counts as
    // elementary.
    first_code_is_video_ = code <= kLastVideoCode;
  }
  // This runs only for the start code right after the first sequence header. A sequence extension
  // there marks MPEG-2, and anything else marks MPEG-1, including a code so near the end that byte
  // 4 is missing.
  if (awaiting_sequence_extension_) {
    awaiting_sequence_extension_ = false;
    const bool is_extension = code == kExtensionCode && rest.size() > kStartCodeBytes &&
                              rest[4] >> 4 == kSequenceExtensionId;
    report_.mpeg = is_extension ? 2 : 1;
    // An extension too short for these fields still counts as MPEG-2, but its fields are left
    // unset.
    if (is_extension && rest.size() >= kSequenceExtensionBytes) {
      report_.progressive_sequence = ((rest[5] >> 3) & 1) != 0;
      // bit_rate_extension has 12 bits: the low five bits of byte 6 and the top seven bits of byte
      // 7. Finish places them above the 18 bits of bit_rate_value.
      bit_rate_extension_ = ((rest[6] & 0x1F) << 7) | (rest[7] >> 1);
      // frame_rate_extension_n is 2 bits and frame_rate_extension_d is 5 bits, both in byte 9.
      report_.frame_rate_extension = FrameRateExtension{(rest[9] >> 5) & 0x03, rest[9] & 0x1F};
    }
  }
  // This runs after the extension check, so the sequence extension also reaches Extension, which
  // ignores it.
  switch (code) {
    case kSequenceHeaderCode:
      SequenceHeader(position, rest);
      break;
    case kPictureCode:
      // Every picture start code is counted, under whichever sequence header it falls.
      ++report_.pictures;
      break;
    case kExtensionCode:
      Extension(rest);
      break;
    default:
      break;
  }
}

void StreamAnalyser::SequenceHeader(uint64_t position, std::span<const uint8_t> rest) {
  if (rest.size() < kHeaderSize) return;  // cut by the end of the file: not a header
  ++report_.sequence_headers;
  HeaderBytes bytes{};
  // The header's first kHeaderSize bytes are kept whole, so that repeats can be compared byte for
  // byte.
  std::copy_n(rest.begin(), kHeaderSize, bytes.begin());
  if (!report_.first_header) {
    FirstHeader first;
    first.offset = position;
    first.bytes = bytes;
    // Width and height are 12 bits each, across bytes 4 to 6. Example: 2D 01 E0 gives width 0x2D0
    // = 720 and height 0x1E0 = 480.
    first.width = (rest[4] << 4) | (rest[5] >> 4);
    first.height = ((rest[5] & 0x0F) << 8) | rest[6];
    first.aspect_code = rest[7] >> 4;
    first.rate_code = rest[7] & 0x0F;
    first.rate = RateName(first.rate_code);
    // bit_rate_value has 18 bits, from bytes 8 and 9 and the top two bits of byte 10. It stays
    // unset when the header is shorter than that.
    if (rest.size() >= kHeaderFieldBytes) {
      bit_rate_value_ = (uint32_t{rest[8]} << 10) | (uint32_t{rest[9]} << 2) | (rest[10] >> 6);
    }
    report_.first_header = first;
    // The first header is counted among the identical ones, so identical_headers is never less
    // than 1 once a header is found.
    ++report_.identical_headers;
    // The next start code decides MPEG-1 or MPEG-2; see Examine.
    awaiting_sequence_extension_ = true;
    return;
  }
  if (bytes == report_.first_header->bytes) {
    ++report_.identical_headers;
    return;
  }
  // Headers that differ from the first are grouped by their exact bytes. Lookup is a linear
  // search, and a new group starts with count 0, which the step below raises.
  auto group = std::find_if(report_.other_headers.begin(), report_.other_headers.end(),
                            [&](const HeaderGroup& g) { return g.bytes == bytes; });
  if (group == report_.other_headers.end()) {
    report_.other_headers.push_back({bytes, 0, bytes[kRateByte] & 0x0F});
    group = report_.other_headers.end() - 1;
  }
  ++group->count;
}

void StreamAnalyser::Extension(std::span<const uint8_t> rest) {
  // Only picture coding extensions count; any other extension, or one cut short by the end of the
  // input, is ignored.
  if (rest.size() < kPictureCodingExtensionBytes || rest[4] >> 4 != kPictureCodingExtensionId) {
    return;
  }
  // Byte 7 holds top_field_first in bit 7 and repeat_first_field in bit 1. The report counts
  // pictures with each flag set.
  if ((rest[7] >> 7) & 1) ++report_.top_field_first;
  if ((rest[7] >> 1) & 1) ++report_.repeat_first_field;
}

StreamReport StreamAnalyser::Finish(uint64_t size) {
  // Works on a copy, so the analyser's own state stays unchanged.
  StreamReport report = report_;
  report.size = size;
  // No pack header or transport packets were found at the start, but the first start code is a
  // video one, so the file is a bare elementary stream.
  if (report.container == Container::kUnknown && first_code_is_video_) {
    report.container = Container::kElementary;
  }
  if (report.first_header && !report.mpeg) report.mpeg = 1;  // the file ended after the header
  // In MPEG-2 the extension bits go above bit_rate_value. Example: value 24500 with extension 0
  // gives 24500 × 400 = 9,800,000 bit/s. In MPEG-1 the all-ones value means variable, and bit_rate
  // stays unset.
  if (report.first_header && bit_rate_value_) {
    if (report.mpeg == 2) {
      report.first_header->bit_rate =
          ((uint64_t{bit_rate_extension_} << 18) | *bit_rate_value_) * kBitRateUnit;
    } else if (*bit_rate_value_ != kVariableBitRate) {
      report.first_header->bit_rate = uint64_t{*bit_rate_value_} * kBitRateUnit;
    }
  }

  if (report.container == Container::kProgram || report.container == Container::kTransport) {
    report.warnings.push_back(ContainerWarning(report.container));
  }
  if (report.repeat_first_field > 0) {
    report.warnings.push_back(PulldownWarning(report.repeat_first_field));
  }
  uint64_t others = 0;
  // The warning counts headers, not groups: two groups of 3 and 4 give 7.
  for (const HeaderGroup& group : report.other_headers) others += group.count;
  if (others > 0) report.warnings.push_back(OtherHeadersWarning(others));
  // The warning is given only when n or d is nonzero.
  if (report.frame_rate_extension &&
      (report.frame_rate_extension->n != 0 || report.frame_rate_extension->d != 0)) {
    report.warnings.push_back(FrameRateExtensionWarning(*report.frame_rate_extension));
  }
  return report;
}

StreamReport AnalyseStream(MainWindowOperations& form, const std::string& path) {
  auto file = platform::ExclusiveFile::Open(path, platform::ExclusiveFile::Access::kRead);
  const uint64_t size = file.Size();
  // There are final_pass + 1 passes. The last pass reads size % kChunkSize bytes, which is zero
  // when the size is a whole number of chunks; Feed then returns at once.
  const uint64_t final_pass = size / kChunkSize;
  const size_t final_bytes = static_cast<size_t>(size % kChunkSize);
  // A file smaller than one chunk needs a buffer only as large as the file.
  platform::LargeBuffer buffer(size >= kChunkSize ? kChunkSize + kOverlap : final_bytes);
  StreamAnalyser analyser(kChunkSize);
  for (uint64_t pass = 0; pass <= final_pass; ++pass) {
    // Rises to 100 on the final pass. Example: a file of 2.5 chunks has final_pass 2 and shows 33,
    // 66 and 100.
    form.SetProgress(static_cast<int>((pass + 1) * 100 / (final_pass + 1)));
    // Lets the window handle its input between passes.
    form.ProcessMessages();
    const bool is_final = pass == final_pass;
    const size_t wanted = is_final ? final_bytes : kChunkSize + kOverlap;
    // Near the end of the file, a non-final pass may get fewer bytes than it asked for, so Feed is
    // given only what was read.
    const size_t got = file.ReadAt(pass * kChunkSize, buffer.First(wanted));
    analyser.Feed(pass * kChunkSize, std::span<const uint8_t>(buffer.data(), got), is_final);
  }
  return analyser.Finish(size);
}

StreamReport AnalyseBytes(std::span<const uint8_t> bytes, uint64_t chunk_size) {
  StreamAnalyser analyser(chunk_size);
  // Uses the same pass plan as AnalyseStream, with a chunk size the caller chooses.
  const uint64_t final_pass = bytes.size() / chunk_size;
  for (uint64_t pass = 0; pass <= final_pass; ++pass) {
    const uint64_t start = pass * chunk_size;
    const bool is_final = pass == final_pass;
    const uint64_t wanted = is_final ? bytes.size() - start : chunk_size + kOverlap;
    // Clamps the overlap so that the last passes do not run past the input.
    const size_t got = static_cast<size_t>(std::min<uint64_t>(wanted, bytes.size() - start));
    analyser.Feed(start, bytes.subspan(static_cast<size_t>(start), got), is_final);
  }
  return analyser.Finish(bytes.size());
}

}  // namespace tolva
