/*
 * Formats the results of info, check and each other command, either as padded "name: value" lines
 * for a terminal or as single-line JSON objects. ReportText and ReportJson both read one
 * StreamReport and one FileHistory. The JSON side builds nested objects through small helpers that
 * turn each empty optional into null, while the text side joins Field lines and leaves out what is
 * absent. Byte sequences appear in both as lowercase hex. Every public function returns text that
 * ends in a newline, ready for the caller to print.
 */
#include "cli/report_format.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "analysis/field_cadence.h"
#include "analysis/frame_rate_table.h"
#include "analysis/header_fields.h"
#include "analysis/rate_fraction.h"
#include "analysis/time_code_counting.h"
#include "journal/journaled_request.h"
#include "text/translation.h"

namespace tolva::cli {

namespace {

using Json = nlohmann::ordered_json;  // keys in the order they are documented

// Column at which every value of the text report starts; a name that reaches it with its colon is
// followed by a single blank instead.
constexpr size_t kNameWidth = 22;

// Two lowercase hex digits per byte, in order: bytes 0x00 0x00 0x01 0xb3 give "000001b3". The
// three-char buffer leaves room for snprintf's terminating NUL.
std::string Hex(const HeaderBytes& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

// The JSON text of a value; invalid UTF-8 in a file name is replaced rather than refused.
std::string Line(const Json& json) {
  // Indent -1 gives compact output on a single line, and ensure_ascii false leaves non-ASCII text
  // as UTF-8; the added newline ends one JSON Lines record.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// An empty optional becomes JSON null, a present one its value.
template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Null when the stream had no sequence header; bit_rate inside is null when the header gives none.
Json FirstHeaderJson(const std::optional<FirstHeader>& first) {
  if (!first) return nullptr;
  return Json{{"offset", first->offset},
              {"bytes", Hex(first->bytes)},
              {"width", first->width},
              {"height", first->height},
              {"aspect_code", first->aspect_code},
              {"rate_code", first->rate_code},
              {"rate", first->rate},
              {"bit_rate", OrNull(first->bit_rate)}};
}

// Columns a text takes on a terminal: two for each character of a CJK script (a three-byte
// UTF-8 sequence), one for any other.
size_t Columns(std::string_view text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte alone decides how far to step, so continuation bytes are skipped, never
    // counted. Example: "サイズ:" has three three-byte characters and a colon, giving 2+2+2+1 = 7
    // columns.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    columns += length == 3 ? 2 : 1;
    i += length;
  }
  return columns;
}

// "name:" padded to the same column for every name, then the value.
std::string Field(const char* name, const std::string& value) {
  std::string line = std::string(name) + ":";
  const size_t columns = Columns(line);
  // Pads to kNameWidth columns: "サイズ:" takes 7, so 15 blanks follow and the value starts at column
  // 22. A name of 22 columns or more gets one blank, so name and value never touch.
  line.append(columns < kNameWidth ? kNameWidth - columns : 1, ' ');
  return line + value + "\n";
}

std::string Number(uint64_t value) { return std::to_string(value); }

// An unknown value prints as "-", as an unknown MPEG version does.
std::string YesNo(const std::optional<bool>& value) {
  if (!value) return "-";
  return *value ? Tr("はい") : Tr("いいえ");
}

// Null when no GOP gave a time code.
Json TimeCodeJson(const std::optional<mpeg::TimeCode>& label) {
  if (!label) return nullptr;
  return Json{{"text", TimeCodeText(*label)}, {"drop_frame", label->drop_frame}};
}

// The offset is the byte position of the break; found and expected are the two time codes as text.
Json TimeCodeBreakJson(const std::optional<TimeCodeBreak>& at) {
  if (!at) return nullptr;
  return Json{{"gop", at->gop},
              {"offset", at->position},
              {"found", TimeCodeText(at->found)},
              {"expected", TimeCodeText(at->expected)}};
}

// Shared by timestamps_rate and plays_at: the measured frames per second with the name of the
// nearest rate.
Json PlaysAtJson(const std::optional<double>& frames_per_second) {
  if (!frames_per_second) return nullptr;
  return Json{{"fps", *frames_per_second}, {"rate", RateNameNear(*frames_per_second)}};
}

Json RateChangesJson(const std::vector<RateChange>& changes) {
  Json list = Json::array();
  for (const RateChange& change : changes) {
    list.push_back(Json{
        {"offset", change.position}, {"from_code", change.from_code}, {"to_code", change.to_code}});
  }
  return list;
}

// A warning's figures go between its code and its message as keys of their own, and ordered_json
// keeps that insertion order, so code is always first and message last.
Json WarningsJson(const std::vector<Warning>& warnings) {
  Json list = Json::array();
  for (const Warning& warning : warnings) {
    Json item{{"code", warning.code}};
    for (const auto& [name, value] : warning.figures) item[name] = value;
    item["message"] = warning.message;
    list.push_back(item);
  }
  return list;
}

// The conversion's warnings, then the fields'.
std::vector<Warning> AllWarnings(const StreamReport& report) {
  // Used by the text report only; JSON keeps the two lists under separate keys.
  std::vector<Warning> all = report.warnings;
  all.insert(all.end(), report.field_warnings.begin(), report.field_warnings.end());
  return all;
}

Json HeaderFieldsJson(const std::optional<HeaderFields>& fields, bool mpeg2) {
  if (!fields) return nullptr;
  Json colour = nullptr;
  if (fields->colour) {
    colour = Json{{"primaries", ColourPrimariesName(fields->colour->colour_primaries)},
                  {"transfer", TransferName(fields->colour->transfer_characteristics)},
                  {"matrix", MatrixName(fields->colour->matrix_coefficients)}};
  }
  Json display = nullptr;
  // display_height is read on the strength of display_width alone, so the two are expected to be
  // set together.
  if (fields->display_width) {
    display = Json{{"width", *fields->display_width}, {"height", *fields->display_height}};
  }
  Json vbv = nullptr;
  // Integer division to whole KiB: 229376 bytes give 224. The text report divides the same way.
  if (fields->vbv_bytes) vbv = *fields->vbv_bytes / 1024;
  // mpeg2 chooses how AspectMeaning reads the code, since aspect_ratio_information means different
  // things in MPEG-1 and MPEG-2.
  return Json{{"aspect_code", fields->aspect_code},
              {"aspect", AspectMeaning(fields->aspect_code, mpeg2)},
              {"bit_rate", OrNull(fields->bit_rate)},
              {"variable_bit_rate", fields->variable_bit_rate},
              {"vbv_buffer_kib", vbv},
              {"display_size", display},
              {"colour", colour}};
}

Json StreamsJson(const std::vector<demux::ContainerStream>& streams) {
  Json list = Json::array();
  for (const demux::ContainerStream& stream : streams) {
    list.push_back(Json{{"id", StreamText(stream.id)},
                        {"type", demux::StreamTypeName(stream.type)},
                        {"stream_type", stream.stream_type},
                        {"packets", stream.packets},
                        {"edited", stream.is_edited}});
  }
  return list;
}

// cut_at_end is null unless the file ends inside a packet; then it holds that packet's position.
Json AnomaliesJson(const demux::DemuxAnomalies& anomalies) {
  return Json{{"continuity_breaks", anomalies.continuity_breaks},
              {"sync_losses", anomalies.sync_losses},
              {"skipped_video_bytes", anomalies.skipped_video_bytes},
              {"cut_at_end", OrNull(anomalies.cut_at_end)}};
}

}  // namespace

std::string ReportJson(const std::string& file, const StreamReport& report,
                       const FileHistory& history) {
  Json others = Json::array();
  // One entry per group of differing sequence headers, with how many headers share those bytes and
  // their frame rate code.
  for (const HeaderGroup& group : report.other_headers) {
    others.push_back(
        Json{{"bytes", Hex(group.bytes)}, {"count", group.count}, {"rate_code", group.rate_code}});
  }
  Json extension = nullptr;
  if (report.frame_rate_extension) {
    extension = Json{{"n", report.frame_rate_extension->n}, {"d", report.frame_rate_extension->d}};
  }
  // Keys appear in exactly this order. "mpeg" is null when the version is unknown, and comparing
  // that empty optional with 2 yields false, so header_fields is then read with mpeg2 false.
  // undo_journal is null for a damaged journal, otherwise an array that is empty when nothing can
  // be undone.
  const Json json{
      {"file", file},
      {"size", report.size},
      {"container", ContainerName(report.container)},
      {"container_kind", demux::ContainerKindName(report.container_kind)},
      {"streams", StreamsJson(report.streams)},
      {"split_structures", report.split_structures},
      {"split_sequence_headers", report.split_sequence_headers},
      {"timestamps_rate", PlaysAtJson(report.timestamps_rate)},
      {"container_anomalies", AnomaliesJson(report.anomalies)},
      {"mpeg", OrNull(report.mpeg)},
      {"first_header", FirstHeaderJson(report.first_header)},
      {"header_fields", HeaderFieldsJson(report.fields, report.mpeg == 2)},
      {"sequences_with_other_fields", report.sequences_with_other_fields},
      {"sequence_headers", report.sequence_headers},
      {"identical_headers", report.identical_headers},
      {"other_headers", others},
      {"frame_rate_extension", extension},
      {"progressive_sequence", OrNull(report.progressive_sequence)},
      {"pictures", report.pictures},
      {"repeat_first_field", report.repeat_first_field},
      {"top_field_first", report.top_field_first},
      {"gops", report.gops},
      {"first_time_code", TimeCodeJson(report.first_time_code)},
      {"time_codes_continuous", OrNull(report.time_codes_continuous)},
      {"time_code_break", TimeCodeBreakJson(report.time_code_break)},
      {"rate_changes", RateChangesJson(report.rate_changes)},
      {"cadence", report.cadence},
      {"cadence_in_frames", report.cadence_in_frames},
      {"plays_at", PlaysAtJson(report.plays_at)},
      {"restore_file", OrNull(history.restore_file)},
      {"undo_journal", history.undo_journal_damaged ? Json(nullptr) : Json(history.undo_journal)},
      {"warnings", WarningsJson(report.warnings)},
      {"field_warnings", WarningsJson(report.field_warnings)}};
  return Line(json);
}

std::string CheckJson(const std::string& file, const std::string& rate) {
  return Line(Json{{"file", file}, {"rate", rate}});
}

std::string OutcomeJson(const FileOutcome& outcome) {
  // Indexed by the kind's integer value, so these names must follow the order of FileOutcomeKind's
  // enumerators.
  constexpr const char* kNames[] = {"done", "unchanged", "refused", "failed"};
  return Line(Json{{"file", outcome.path},
                   {"outcome", kNames[static_cast<int>(outcome.kind)]},
                   {"message", outcome.text}});
}

namespace {

// The VBV buffer, the display size and the colour of the first sequence, where it has them.
std::string FieldsText(const std::optional<HeaderFields>& fields) {
  // No fields give no lines; otherwise each field that is present gets its own line.
  if (!fields) return "";
  std::string text;
  if (fields->vbv_bytes) {
    text += Field(Tr("VBV バッファ"), Format(Tr("%d KiB"), {Number(*fields->vbv_bytes / 1024)}));
  }
  if (fields->display_width) {
    text += Field(Tr("表示サイズ"), Number(static_cast<uint64_t>(*fields->display_width)) + "x" +
                                        Number(static_cast<uint64_t>(*fields->display_height)));
  }
  if (fields->colour) {
    text += Field(Tr("色"), ColourPrimariesName(fields->colour->colour_primaries) + "/" +
                                TransferName(fields->colour->transfer_characteristics) + "/" +
                                MatrixName(fields->colour->matrix_coefficients));
  }
  return text;
}

}  // namespace

std::string ReportText(const std::string& file, const StreamReport& report,
                       const FileHistory& history) {
  // Lines come in a fixed order: file, size, container and streams, the packet details for a
  // multiplexed file only, then the first header, the header counts, pictures and time codes, the
  // field order, the file's history, and the warnings last.
  std::string text = Field(TrIn("info", "ファイル"), file);
  text += Field(Tr("サイズ"), Format(Tr("%d バイト"), {Number(report.size)}));
  // A multiplexed file is named by its kind of container, any other by the container that was
  // detected.
  text += Field(TrIn("info", "コンテナ"), demux::IsMultiplexed(report.container_kind)
                                              ? demux::ContainerKindName(report.container_kind)
                                              : ContainerName(report.container));
  for (const demux::ContainerStream& stream : report.streams) {
    text += Field(
        Tr("ストリーム"),
        Format(
            stream.is_edited ? Tr("%s %s (パケット %d) 編集の対象") : Tr("%s %s (パケット %d)"),
            {StreamText(stream.id), demux::StreamTypeName(stream.type), Number(stream.packets)}));
  }
  if (demux::IsMultiplexed(report.container_kind)) {
    text += Field(Tr("パケットで分かれた構造"),
                  Format(Tr("%d (うちシーケンスヘッダ %d)"),
                         {Number(report.split_structures), Number(report.split_sequence_headers)}));
    const demux::DemuxAnomalies& anomalies = report.anomalies;
    // The break and cut lines appear only when there is something to tell; a clean file gets
    // neither.
    if (anomalies.continuity_breaks > 0 || anomalies.sync_losses > 0) {
      text += Field(Tr("映像の途切れ"),
                    Format(Tr("連続性の乱れ %d、同期の喪失 %d"),
                           {Number(anomalies.continuity_breaks), Number(anomalies.sync_losses)}));
    }
    if (anomalies.cut_at_end) {
      text += Field(Tr("ファイルの終わり"), Format(Tr("位置 %d のパケットの途中で切れています"),
                                                   {Number(*anomalies.cut_at_end)}));
    }
    if (report.timestamps_rate) {
      text += Field(Tr("タイムスタンプのレート"), RateNameNear(*report.timestamps_rate));
    }
  }
  text += Field("MPEG", report.mpeg ? Number(static_cast<uint64_t>(*report.mpeg)) : "-");
  if (const auto& first = report.first_header) {
    text += Field(Tr("最初のヘッダ"),
                  Format(Tr("位置 %d: %s"), {Number(first->offset), Hex(first->bytes)}));
    text += Field(Tr("画像サイズ"), Number(static_cast<uint64_t>(first->width)) + "x" +
                                        Number(static_cast<uint64_t>(first->height)));
    text += Field(Tr("アスペクト比コード"),
                  Number(static_cast<uint64_t>(first->aspect_code)) + " (" +
                      AspectMeaning(first->aspect_code, report.mpeg == 2) + ")");
    text += Field(TrIn("info", "フレームレート"),
                  Format(Tr("%s (コード %d)"),
                         {first->rate, Number(static_cast<uint64_t>(first->rate_code))}));
    // A header without a bit rate reads as variable or unknown.
    text += Field(Tr("ビットレート"), first->bit_rate
                                          ? Format(Tr("%d ビット/秒"), {Number(*first->bit_rate)})
                                          : std::string(Tr("可変または不明")));
    // The VBV, display and colour lines are listed only when there is a first header.
    text += FieldsText(report.fields);
  } else {
    text += Field(Tr("最初のヘッダ"), Tr("なし"));
  }
  text += Field(Tr("シーケンスヘッダ"), Number(report.sequence_headers));
  text += Field(Tr("同一のヘッダ"),
                Format(Tr("%d (変換で書き換わるもの)"), {Number(report.identical_headers)}));
  for (const HeaderGroup& group : report.other_headers) {
    text += Field(Tr("異なるヘッダ"), Format(Tr("%s が %d 個 (フレームレートコード %d)"),
                                             {Hex(group.bytes), Number(group.count),
                                              Number(static_cast<uint64_t>(group.rate_code))}));
  }
  if (const auto& extension = report.frame_rate_extension) {
    text += Field("frame_rate_extension", "n=" + Number(static_cast<uint64_t>(extension->n)) +
                                              " d=" + Number(static_cast<uint64_t>(extension->d)));
  }
  text += Field("progressive_sequence", YesNo(report.progressive_sequence));
  text += Field(Tr("ピクチャ"), Number(report.pictures));
  text += Field("repeat_first_field", Number(report.repeat_first_field));
  text += Field("top_field_first", Number(report.top_field_first));
  text += Field(Tr("GOP"), Number(report.gops));
  if (report.first_time_code) {
    text += Field(Tr("最初のタイムコード"),
                  TimeCodeText(*report.first_time_code) +
                      (report.first_time_code->drop_frame ? Tr(" (ドロップフレーム)") : ""));
  }
  // When the time codes are not continuous, time_code_break is read as present. The text gives the
  // expected time code before the found one, while the JSON gives found first.
  if (report.time_codes_continuous) {
    text += Field(TrIn("info", "タイムコード"),
                  *report.time_codes_continuous
                      ? std::string(Tr("宣言されたフレームレートで連続"))
                      : Format(Tr("GOP %d で途切れます (%s のところ %s)"),
                               {Number(report.time_code_break->gop),
                                TimeCodeText(report.time_code_break->expected),
                                TimeCodeText(report.time_code_break->found)}));
  }
  for (const RateChange& change : report.rate_changes) {
    text += Field(
        Tr("フレームレートの変化"),
        Format(Tr("位置 %d で %s から %s"),
               {Number(change.position), RateName(change.from_code), RateName(change.to_code)}));
  }
  text += Field(Tr("フィールドの並び"), CadenceText(report.cadence, report.cadence_in_frames));
  if (report.plays_at) text += Field(Tr("再生されるレート"), RateNameNear(*report.plays_at));
  // The line always appears; without a restore file it carries the translated text for none.
  text += Field(Tr("復元ファイル"), history.restore_file.value_or(Tr("なし")));
  // A damaged journal gives one line saying so and an empty one a single line for none. Otherwise
  // the loop below gives each operation its own line.
  if (history.undo_journal_damaged) {
    text += Field(Tr("取り消せる操作"), Tr("取り消し記録が壊れています"));
  } else if (history.undo_journal.empty()) {
    text += Field(Tr("取り消せる操作"), Tr("なし"));
  }
  for (const std::string& operation : history.undo_journal) {
    text += Field(Tr("取り消せる操作"), operation);
  }
  // Warnings come last, those of the conversion before those of the fields, as messages only; the
  // JSON also gives each warning's code and figures.
  for (const Warning& warning : AllWarnings(report)) text += Field(Tr("警告"), warning.message);
  return text;
}

}  // namespace tolva::cli
