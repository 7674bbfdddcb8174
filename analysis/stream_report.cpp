/*
 * Finds the start codes in each pass, hands each to the layout collector and counts what the
 * report needs from it. Arrived searches only the windows already followed by a full lookahead;
 * Visit searches the rest of the pass and resets the per-pass state. The analyser detects the
 * container from the first pass unless it was told it reads a demultiplexed stream. Finish copies
 * the counts and works out the bit rate and the warnings. It maps stream positions to file
 * positions, checks GOP time codes and the field cadence against the layout, and checks each
 * sequence's header fields, adding DVD warnings for MPEG-2.
 */
#include "analysis/stream_report.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "analysis/field_cadence.h"
#include "analysis/frame_rate_table.h"
#include "analysis/memory_shortage.h"
#include "analysis/rate_fraction.h"
#include "analysis/time_code_counting.h"
#include "mpeg/pass_reader.h"
#include "mpeg/picture_coding_extension.h"
#include "mpeg/sequence_extension.h"
#include "mpeg/sequence_header.h"
#include "mpeg/start_code_search.h"
#include "mpeg/start_codes.h"
#include "operation/advice.h"
#include "operation/operation_host.h"
#include "operation/pass_progress.h"
#include "platform/exclusive_file.h"
#include "platform/random_access_source.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr uint8_t kSyncByte = 0x47;
constexpr size_t kTransportPacket = 188;
constexpr size_t kM2tsPacket = 192;  // a 4-byte time code before each transport packet
// Up to this many packets are checked; fewer are checked when the bytes hold fewer.
constexpr size_t kPacketsChecked = 5;

// True when packets of `size` bytes, with their sync byte `offset` bytes in, fill the start of
// `bytes` (as many as it holds, up to kPacketsChecked, at least one).
bool HasPackets(std::span<const uint8_t> bytes, size_t size, size_t offset) {
  // For example, 500 bytes of 188-byte packets give 2 packets, with sync bytes expected at 0 and
  // at 188.
  const size_t packets = std::min(kPacketsChecked, bytes.size() / size);
  if (packets == 0) return false;
  for (size_t p = 0; p < packets; ++p) {
    if (bytes[p * size + offset] != kSyncByte) return false;
  }
  return true;
}

// A generic form of the warning; StreamReading::Finish replaces it with one that names the rates.
Warning ContainerWarning(Container container) {
  return {
      "container_timestamps",
      {},
      container == Container::kProgram
          ? Tr("このファイルはプログラムストリームです。プレーヤーはコンテナのタイムスタンプで"
               "再生するため、変換しても再生速度は変わりません")
          : Tr("このファイルはトランスポートストリームです。プレーヤーはコンテナのタイムスタンプ"
               "で再生するため、変換しても再生速度は変わりません")};
}

Warning PulldownWarning(uint64_t pictures) {
  return {"pulldown",
          {{"pictures", static_cast<int64_t>(pictures)}},
          Format(Worded(N_("%d 枚のピクチャでrepeat_first_field(プルダウン)が使われています。"
                           "変換後にプレーヤーが示すフレームレートは選んだものになりません"),
                        N_("%d 枚のピクチャがフィールドを繰り返しています (プルダウン)。変換後に"
                           "プレーヤーが示すフレームレートは選んだものになりません")),
                 {std::to_string(pictures)})};
}

Warning OtherHeadersWarning(uint64_t headers) {
  return {"other_headers",
          {{"headers", static_cast<int64_t>(headers)}},
          Format(Tr("最初のものと異なるシーケンスヘッダが%d個あります。それらのフレームレートは"
                    "変換されません"),
                 {std::to_string(headers)})};
}

Warning FrameRateExtensionWarning(const FrameRateExtension& extension) {
  return {"frame_rate_extension",
          {{"n", extension.n}, {"d", extension.d}},
          Format(Worded(N_("frame_rate_extensionが0ではありません(n=%d, d=%d)。実際のフレーム"
                           "レートはframe_rate_codeの値と異なります"),
                        N_("宣言されたフレームレートは拡張で補正されています。実際のフレーム"
                           "レートは宣言されたものと異なります")),
                 {std::to_string(extension.n), std::to_string(extension.d)})};
}

Warning FieldsDifferWarning(uint64_t sequences) {
  return {"header_fields_differ",
          {{"sequences", static_cast<int64_t>(sequences)}},
          Format(Tr("%d 個のシーケンスが最初のものと異なるアスペクト比、表示サイズ、ビットレート、"
                    "VBV バッファか色を宣言しています"),
                 {std::to_string(sequences)})};
}

// The frame sizes of DVD-Video's MPEG-2.
bool IsDvdSize(int width, int height) {
  // Either 480 or 576 lines at a width of 720, 704 or 352, or 352 wide at 240 or 288 lines.
  const bool lines = height == 480 || height == 576;
  return (lines && (width == 720 || width == 704 || width == 352)) ||
         (width == 352 && (height == 240 || height == 288));
}

// What DVD authoring objects to in MPEG-2 of a DVD frame size: an aspect ratio other than 4:3
// and 16:9, a declared bit rate above 9.8 Mbit/s, a VBV buffer above 224 KiB.
void AddDvdWarnings(const HeaderFields& fields, std::vector<Warning>& warnings) {
  constexpr uint64_t kDvdBitRate = 9800000;
  constexpr uint64_t kDvdVbvKib = 224;
  if (!IsDvdSize(fields.width, fields.height)) return;
  // The message takes codes 2 and 3 as 4:3 and 16:9.
  if (fields.aspect_code != 2 && fields.aspect_code != 3) {
    warnings.push_back({"dvd_aspect",
                        {{"aspect_code", fields.aspect_code}},
                        Format(Worded(N_("アスペクト比コード %d は DVD では使えません (4:3 か "
                                         "16:9 のみ)。set --aspect 4:3 か --aspect 16:9 で直せ"
                                         "ます"),
                                      N_("アスペクト比コード %d は DVD では使えません (4:3 か "
                                         "16:9 のみ)。「ヘッダー」の「アスペクト比」を 4:3 か "
                                         "16:9 にすれば直せます")),
                               {std::to_string(fields.aspect_code)})});
  }
  // With no declared rate, as with MPEG-1's variable-rate value, no bit-rate warning is raised.
  if (fields.bit_rate && *fields.bit_rate > kDvdBitRate) {
    warnings.push_back({"dvd_bit_rate",
                        {{"bit_rate", static_cast<int64_t>(*fields.bit_rate)}},
                        Format(Worded(N_("宣言されたビットレート %d bit/s は DVD の上限 9800000 "
                                         "を超えています。set --bit-rate 9800k で直せます"),
                                      N_("宣言されたビットレート %d bit/s は DVD の上限 9800000 "
                                         "を超えています。「ヘッダー」の「ビットレート (kbit/s)」"
                                         "を 9800 にすれば直せます")),
                               {std::to_string(*fields.bit_rate)})});
  }
  // Compared in bytes but reported in whole KiB, rounded down.
  if (fields.vbv_bytes && *fields.vbv_bytes > kDvdVbvKib * 1024) {
    warnings.push_back({"dvd_vbv",
                        {{"vbv_kib", static_cast<int64_t>(*fields.vbv_bytes / 1024)}},
                        Format(Worded(N_("VBV バッファ %d KiB は DVD の上限 224 KiB を超えて"
                                         "います。set --vbv-buffer-size 224 で直せます"),
                                      N_("VBV バッファ %d KiB は DVD の上限 224 KiB を超えて"
                                         "います。「ヘッダー」の「VBV バッファ (KiB)」を 224 に"
                                         "すれば直せます")),
                               {std::to_string(*fields.vbv_bytes / 1024)})});
  }
}

Warning TimeCodeWarning(const TimeCodeBreak& at) {
  return {
      "time_codes",
      {{"gop", static_cast<int64_t>(at.gop)}, {"position", static_cast<int64_t>(at.position)}},
      Format(Tr("GOPのタイムコードが宣言されたフレームレートで連続していません: GOP %d (位置 %d)"
                "は %s ですが、%s のはずです"),
             {std::to_string(at.gop), std::to_string(at.position), TimeCodeText(at.found),
              TimeCodeText(at.expected)})};
}

// Counts the GOPs' time codes at the declared rate from the first one: each GOP's label should
// be the first's plus the frames shown before it (fields / 2, as players count them).
void CheckTimeCodes(const StreamLayout& layout, int rate_code, StreamReport& report) {
  // The number of GOPs is reported even when the check below is skipped.
  report.gops = layout.gops.size();
  if (layout.gops.empty()) return;
  const mpeg::TimeCode first = layout.gops.front().header.time_code;
  report.first_time_code = first;
  // At a rate that cannot be chosen, only the first time code is reported and
  // time_codes_continuous keeps its default.
  if (!IsChoosableRate(rate_code)) return;
  const TimeCodeCounting counting{NominalFramesPerSecond(rate_code),
                                  first.drop_frame && AllowsDropFrame(rate_code)};
  const std::optional<uint64_t> base = FrameOfTimeCode(first, counting);
  if (!base) return;
  std::vector<uint64_t> fields_in_gop(layout.gops.size(), 0);
  const std::vector<uint8_t> fields = layout.FieldsShown();
  for (size_t i = 0; i < layout.pictures.size(); ++i) {
    // Pictures before the first GOP have no GOP and add to no GOP's fields.
    if (layout.pictures[i].gop != kNoGop) fields_in_gop[layout.pictures[i].gop] += fields[i];
  }
  uint64_t fields_before = 0;
  report.time_codes_continuous = true;
  for (size_t g = 0; g < layout.gops.size(); ++g) {
    // Halving the running total of fields keeps half frames from adding up across GOPs. For
    // example, at 30 frames a second, non-drop, from 00:00:00:00, a first GOP of 12 two-field and
    // 3 three-field pictures shows 33 fields, so the second GOP should read 00:00:00:16.
    mpeg::TimeCode expected = TimeCodeOfFrame(*base + fields_before / 2, counting);
    const mpeg::TimeCode found = layout.gops[g].header.time_code;
    // The flag is taken from the first GOP, so a GOP that changes its drop_frame flag counts as a
    // break.
    expected.drop_frame = first.drop_frame;
    if (!(found == expected)) {
      report.time_codes_continuous = false;
      report.time_code_break = TimeCodeBreak{g, layout.gops[g].stored.position, found, expected};
      // Only the first break is kept.
      return;
    }
    fields_before += fields_in_gop[g];
  }
}

// The cadence of the pictures' flags in display order, and the rate the pictures play at.
void CheckCadence(const StreamLayout& layout, int rate_code, StreamReport& report) {
  if (layout.pictures.empty()) return;
  const std::vector<uint8_t> fields = layout.FieldsShown();
  const std::vector<size_t> order = layout.DisplayOrder();
  // A progressive sequence repeats whole frames: its counts are told in frames.
  const bool frames = layout.progressive_sequence();
  // Both from the first picture a decoder shows.
  const size_t leading = layout.LeadingUndecodable(order);
  std::vector<uint8_t> shown;
  double pictures = 0;
  uint64_t all_fields = 0;
  // Pictures no decoder can show are left out of both the cadence and the rate.
  for (size_t d = leading; d < order.size(); ++d) {
    const uint8_t f = fields[order[d]];
    // In frames, 2, 4 and 6 fields become 1, 2 and 3.
    shown.push_back(frames ? static_cast<uint8_t>(f / 2) : f);
    // A field picture is half a picture.
    pictures += f == 1 ? 0.5 : 1.0;
    all_fields += f;
  }
  report.cadence = CadenceName(shown, frames ? 1 : 2);
  report.cadence_in_frames = frames;
  // plays_at is left unset at a rate that cannot be chosen, after any rate change, and when no
  // fields are shown.
  if (!IsChoosableRate(rate_code) || !report.rate_changes.empty() || all_fields == 0) return;
  // The declared rate is scaled by pictures per field pair. For example, at 29.97 a 3:2 run of 4
  // pictures shows 3+2+3+2 = 10 fields, which gives 29.97 × 4 × 2 / 10 ≈ 23.976.
  report.plays_at = FramesPerSecond(rate_code) * pictures * 2 / static_cast<double>(all_fields);
}

}  // namespace

std::vector<std::string> Messages(const std::vector<Warning>& warnings) {
  std::vector<std::string> messages;
  for (const Warning& warning : warnings) messages.push_back(warning.message);
  return messages;
}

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
  return "unknown";
}

bool StreamAnalyser::Arrived(const mpeg::Pass& part) {
  // Only windows with a full lookahead after them are searched now, and never past the pass's own
  // chunk; the remaining windows wait for Visit.
  if (part.bytes.size() >= mpeg::kLookahead) {
    Search(part, std::min(LastWindow(part), part.bytes.size() - mpeg::kLookahead));
  }
  return true;
}

bool StreamAnalyser::Visit(const mpeg::Pass& pass) {
  Search(pass, LastWindow(pass));
  // The next pass starts its search at window 0 and calls BeginPass again.
  next_window_ = 0;
  pass_begun_ = false;
  return true;
}

void StreamAnalyser::Search(const mpeg::Pass& pass, size_t last) {
  if (!pass_begun_) {
    BeginPass(pass);
    pass_begun_ = true;
  }
  // Starts at next_window_, so windows already searched in Arrived are not searched twice.
  mpeg::ForEachAnyStartCode(
      pass.bytes, last,
      [&](size_t j) {
        TakeStartCode(pass, j);
        return true;
      },
      next_window_);
  // Taking the maximum keeps a later call with a smaller `last` from moving the start back.
  next_window_ = std::max(next_window_, last + 1);
}

void StreamAnalyser::BeginPass(const mpeg::Pass& pass) {
  // Only the pass at the start of the file is used. A demultiplexed analyser skips detection,
  // since its pass at 0 holds stream bytes, not the file's first bytes.
  if (pass.start == 0 && !demultiplexed_) DetectContainer(pass.bytes);
}

void StreamAnalyser::ReadFrom(std::shared_ptr<const ContainerLayout> container, Container kind) {
  layout_.SetContainer(std::move(container));
  report_.container = kind;
  demultiplexed_ = true;
}

size_t StreamAnalyser::LastWindow(const mpeg::Pass& pass) {
  // Windows that begin in this pass's chunk; the overlap's belong to the next pass.
  return pass.is_final ? pass.bytes.size() : pass.chunk - 1;
}

void StreamAnalyser::TakeStartCode(const mpeg::Pass& pass, size_t j) {
  // The rest runs to the end of the pass, overlap included, so a structure that crosses the
  // chunk's end can still be parsed whole.
  Examine(pass.start + j, pass.bytes.subspan(j));
}

void StreamAnalyser::DetectContainer(std::span<const uint8_t> first_bytes) {
  // Transport packets are checked before the pack start code, and M2TS has its sync byte 4 bytes
  // into each packet.
  if (HasPackets(first_bytes, kTransportPacket, 0) || HasPackets(first_bytes, kM2tsPacket, 4)) {
    report_.container = Container::kTransport;
  } else if (mpeg::StartsWithCode(first_bytes, mpeg::kPackStartCode)) {
    report_.container = Container::kProgram;
  }
}

void StreamAnalyser::Examine(uint64_t position, std::span<const uint8_t> rest) {
  // Each start code handed over begins with the three-byte prefix, so its fourth byte is the code.
  const uint8_t code = rest[3];
  layout_.Take(position, rest);
  // Only the first start code of the stream is judged; Finish then calls the stream elementary if
  // that code is a video code.
  if (!first_code_seen_) {
    first_code_seen_ = true;
    first_code_is_video_ = code <= mpeg::kLastVideoStartCode;
  }
  // Set only by the first sequence header, so only the start code that follows it decides between
  // MPEG-1 and MPEG-2.
  if (awaiting_sequence_extension_) {
    awaiting_sequence_extension_ = false;
    report_.mpeg = mpeg::StartsWithExtension(rest, mpeg::kSequenceExtensionId) ? 2 : 1;
    if (const auto extension = mpeg::ParseSequenceExtension(rest)) {
      report_.progressive_sequence = extension->progressive_sequence;
      bit_rate_extension_ = extension->bit_rate_extension;
      report_.frame_rate_extension =
          FrameRateExtension{extension->frame_rate_extension_n, extension->frame_rate_extension_d};
    }
  }
  switch (code) {
    case mpeg::kSequenceHeaderCode:
      SequenceHeader(position, rest);
      break;
    case mpeg::kPictureStartCode:
      // Every picture start code counts, including one whose header is cut.
      ++report_.pictures;
      break;
    case mpeg::kExtensionStartCode:
      Extension(rest);
      break;
    default:
      break;
  }
}

void StreamAnalyser::SequenceHeader(uint64_t position, std::span<const uint8_t> rest) {
  // Cut by the end of the file: not a header.
  const std::optional<mpeg::SequenceHeader> header = mpeg::ParseSequenceHeader(rest);
  // A cut header is neither counted nor grouped.
  if (!header) return;
  ++report_.sequence_headers;
  HeaderBytes bytes{};
  std::copy_n(rest.begin(), bytes.size(), bytes.begin());
  if (!report_.first_header) {
    FirstHeader first;
    first.offset = position;
    first.bytes = bytes;
    first.width = header->horizontal_size;
    first.height = header->vertical_size;
    first.aspect_code = header->aspect_ratio_information;
    first.rate_code = header->frame_rate_code;
    first.rate = RateName(first.rate_code);
    bit_rate_value_ = header->bit_rate_value;
    report_.first_header = first;
    ++report_.identical_headers;
    awaiting_sequence_extension_ = true;
    return;
  }
  // Headers are grouped by exactly these bytes, and the first header counts among the identical
  // ones.
  if (bytes == report_.first_header->bytes) {
    ++report_.identical_headers;
    return;
  }
  auto group = std::find_if(report_.other_headers.begin(), report_.other_headers.end(),
                            [&](const HeaderGroup& g) { return g.bytes == bytes; });
  if (group == report_.other_headers.end()) {
    // A group starts at 0 and is counted below, keeping the rate code of the first header with its
    // bytes.
    report_.other_headers.push_back({bytes, 0, header->frame_rate_code});
    group = report_.other_headers.end() - 1;
  }
  ++group->count;
}

void StreamAnalyser::Extension(std::span<const uint8_t> rest) {
  const auto extension = mpeg::ParsePictureCodingExtension(rest);
  if (!extension) return;
  if (extension->top_field_first) ++report_.top_field_first;
  if (extension->repeat_first_field) ++report_.repeat_first_field;
}

StreamReport StreamAnalyser::Finish(uint64_t size) const {
  StreamReport report = report_;
  report.size = size;
  // A container that was never detected is taken as elementary when the stream's first start code
  // is a video code.
  if (report.container == Container::kUnknown && first_code_is_video_) {
    report.container = Container::kElementary;
  }
  // The report's MPEG version stays unset when no sequence header was found.
  if (report.first_header && !report.mpeg) report.mpeg = 1;  // the file ended after the header
  if (report.first_header && bit_rate_value_) {
    if (report.mpeg == 2) {
      // In MPEG-2 the extension bits sit above the value's bits; with an extension of 0, a value
      // of v gives v × kBitRateUnit.
      report.first_header->bit_rate =
          ((uint64_t{bit_rate_extension_} << mpeg::sequence_header::kBitRateValue.width) |
           *bit_rate_value_) *
          mpeg::kBitRateUnit;
    } else if (*bit_rate_value_ != mpeg::kVariableBitRate) {
      // In MPEG-1 the variable-rate value leaves bit_rate unset.
      report.first_header->bit_rate = uint64_t{*bit_rate_value_} * mpeg::kBitRateUnit;
    }
  }

  if (report.container == Container::kProgram || report.container == Container::kTransport) {
    report.warnings.push_back(ContainerWarning(report.container));
  }
  if (report.repeat_first_field > 0) {
    report.warnings.push_back(PulldownWarning(report.repeat_first_field));
  }
  uint64_t others = 0;
  for (const HeaderGroup& group : report.other_headers) others += group.count;
  if (others > 0) report.warnings.push_back(OtherHeadersWarning(others));
  if (report.frame_rate_extension &&
      (report.frame_rate_extension->n != 0 || report.frame_rate_extension->d != 0)) {
    report.warnings.push_back(FrameRateExtensionWarning(*report.frame_rate_extension));
  }
  const int rate_code = report.first_header ? report.first_header->rate_code : 0;
  // The layout works in stream positions, so every position the report gives is converted to a
  // file position here.
  report.rate_changes = layout().RateChanges();
  for (RateChange& change : report.rate_changes) change.position = FilePosition(change.position);
  if (report.first_header) report.first_header->offset = FilePosition(report.first_header->offset);
  // Time codes are checked only when the positions can be mapped and the rate never changes,
  // because they are counted at the first header's rate.
  if ((report.container == Container::kElementary || demultiplexed_) &&
      report.rate_changes.empty()) {
    CheckTimeCodes(layout(), rate_code, report);
    if (report.time_code_break) {
      report.time_code_break->position = FilePosition(report.time_code_break->position);
    }
  }
  // The cadence is always worked out; its rate is skipped inside CheckCadence after a rate change.
  CheckCadence(layout(), rate_code, report);
  if (report.time_code_break) report.warnings.push_back(TimeCodeWarning(*report.time_code_break));
  const std::vector<HeaderFields> fields = SequenceFields(layout());
  if (!fields.empty()) {
    report.fields = fields.front();
    // Counts the sequences whose fields differ from the first sequence's.
    report.sequences_with_other_fields = static_cast<uint64_t>(std::count_if(
        fields.begin(), fields.end(), [&](const HeaderFields& f) { return f != fields.front(); }));
    if (report.sequences_with_other_fields > 0) {
      report.field_warnings.push_back(FieldsDifferWarning(report.sequences_with_other_fields));
    }
    // DVD checks run only for MPEG-2 and look only at the first sequence's fields.
    if (report.mpeg == 2) AddDvdWarnings(fields.front(), report.field_warnings);
  }
  return report;
}

}  // namespace tolva
