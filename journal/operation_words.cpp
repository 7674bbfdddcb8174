/*
 * Turns a journal's command-line text back into a JournaledRequest and, in the window's wording,
 * names the operation and lists its choices in parentheses. RequestOfText splits the text on
 * single spaces and reads the command word. ReadOption then consumes each option, either alone or
 * with the word after it. The parsed request is kept only if OperationText writes exactly the same
 * text back, so any other text is returned unchanged. ChoicesOf turns the kept request into
 * translated phrases, and OperationWords joins them after NameOf's name.
 */
#include "journal/operation_words.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/frame_rate_table.h"
#include "analysis/time_code_counting.h"
#include "journal/journaled_request.h"
#include "operation/advice.h"
#include "text/translation.h"

namespace tolva {

namespace {

// The whole text must be one number in `base`: empty text, an overflow or trailing characters give
// nothing, so "12x" is refused rather than read as 12.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text, int base = 10) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

// Scans every code from kFirstRateCode to kLastRateCode for one whose RateWord matches exactly;
// nothing when none does.
std::optional<int> RateCodeOf(std::string_view word) {
  for (int code = kFirstRateCode; code <= kLastRateCode; ++code) {
    if (RateWord(code) == word) return code;
  }
  return std::nullopt;
}

// Reads "primaries,transfer,matrix" as three decimal numbers, so "1,6,6" gives {1, 6, 6}; a fourth
// comma leaves "6,6" as the matrix, which NumberOf refuses.
std::optional<mpeg::ColourDescription> ColourOf(std::string_view text) {
  const size_t first = text.find(',');
  // With no first comma, the search starts at npos and finds nothing, so the text is refused at
  // the next line.
  const size_t second = text.find(',', first == std::string_view::npos ? first : first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto primaries = NumberOf<int>(text.substr(0, first));
  const auto transfer = NumberOf<int>(text.substr(first + 1, second - first - 1));
  const auto matrix = NumberOf<int>(text.substr(second + 1));
  if (!primaries || !transfer || !matrix) return std::nullopt;
  return mpeg::ColourDescription{*primaries, *transfer, *matrix};
}

// Reads one option of `words` from `at` into `request`; false for one it does not know, or a
// value it cannot read.
bool ReadOption(const std::vector<std::string_view>& words, size_t& at, JournaledRequest& request) {
  // The two flags take no value; every other option consumes the next word as its value, and a
  // missing value is refused.
  const std::string_view option = words[at++];
  if (option == "--remove") {
    request.kind = JournaledKind::kRemovePulldown;
    return true;
  }
  if (option == "--bottom-field-first") {
    request.top_field_first = false;
    return true;
  }
  if (at == words.size()) return false;
  const std::string_view value = words[at++];
  HeaderFieldOptions& fields = request.fields;
  // Each assignment returns whether the value parsed; a refused value leaves a half-filled
  // request, which RequestOfText then discards.
  if (option == "--to") return (request.to_code = RateCodeOf(value)).has_value();
  if (option == "--from") return (request.from_code = RateCodeOf(value)).has_value();
  if (option == "--drop-frame") {
    // Any word but "on" is stored as off, but only "on" and "off" are accepted.
    request.time_codes.drop_frame = value == "on" ? DropFrame::kOn : DropFrame::kOff;
    return value == "on" || value == "off";
  }
  if (option == "--start") {
    return (request.time_codes.start = ParseTimeCodeText(std::string(value))).has_value();
  }
  if (option == "--stream") {
    // The stream must be written as hex with "0x", e.g. "0x1e0" gives 480; a value past 0xFFFF
    // overflows uint16_t and is refused.
    if (!value.starts_with("0x")) return false;
    return (request.stream = NumberOf<uint16_t>(value.substr(2), 16)).has_value();
  }
  if (option == "--aspect") return (fields.aspect = DisplayRatioOf(std::string(value))).has_value();
  if (option == "--display-size") {
    const size_t x = value.find('x');
    if (x == std::string_view::npos) return false;
    // "720x480" gives width 720 and height 480; both must be numbers for the option to be
    // accepted.
    fields.display_width = NumberOf<int>(value.substr(0, x));
    fields.display_height = NumberOf<int>(value.substr(x + 1));
    return fields.display_width && fields.display_height;
  }
  // "variable" is tried before the number, which NumberOf would refuse.
  if (option == "--bit-rate" && value == "variable") {
    fields.variable_bit_rate = true;
    return true;
  }
  if (option == "--bit-rate") return (fields.bit_rate = NumberOf<uint64_t>(value)).has_value();
  if (option == "--vbv-buffer-size") {
    return (fields.vbv_kib = NumberOf<uint64_t>(value)).has_value();
  }
  if (option == "--colour") return (fields.colour = ColourOf(value)).has_value();
  return false;
}

// The request whose journal text `text` is, exactly as OperationText writes it; nothing for
// any other text.
std::optional<JournaledRequest> RequestOfText(const std::string& text) {
  std::vector<std::string_view> words;
  // `<=` makes an empty text one empty word, so words[0] always exists. Doubled or trailing spaces
  // give empty words, which ReadOption refuses. "set --to 24": words "set", "--to", "24", stopping
  // once start passes the end.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  JournaledRequest request;
  if (words[0] == "timecodes") {
    request.kind = JournaledKind::kTimeCodes;
  } else if (words[0] == "set") {
    request.kind = JournaledKind::kSetFields;
  } else if (words[0] != "pulldown") {
    return std::nullopt;
  }
  for (size_t at = 1; at < words.size();) {
    if (!ReadOption(words, at, request)) return std::nullopt;
  }
  // An option the command does not take, or one given twice or out of order, is not Tolva's.
  if (OperationText(request) != text) return std::nullopt;
  return request;
}

// The choices of the window that made `request`, each as "元のフレームレート 24fps".
std::vector<std::string> ChoicesOf(const JournaledRequest& request) {
  std::vector<std::string> choices;
  if (request.kind == JournaledKind::kSetFields) {
    // Only header-changing requests list their fields; a missing bit rate is passed as 0.
    choices = HeaderFieldTexts(request.fields, false, request.fields.bit_rate.value_or(0));
  }
  if (request.to_code) {
    // When applying pulldown, the target rate is shown bare; for the other kinds it is labelled as
    // the rate to declare.
    choices.push_back(request.kind == JournaledKind::kApplyPulldown
                          ? RateName(*request.to_code)
                          : Format(Tr("宣言するレート %s"), {RateName(*request.to_code)}));
  }
  if (request.from_code) {
    choices.push_back(Format(Tr("元のフレームレート %s"), {RateName(*request.from_code)}));
  }
  // Only a bottom-first order is listed, and only when applying pulldown; the default top-first
  // order adds no choice.
  if (request.kind == JournaledKind::kApplyPulldown && !request.top_field_first) {
    choices.push_back(Tr("フィールド順 ボトムが先"));
  }
  if (request.time_codes.drop_frame != DropFrame::kAuto) {
    choices.push_back(request.time_codes.drop_frame == DropFrame::kOn
                          ? Tr("ドロップフレーム オン")
                          : Tr("ドロップフレーム オフ"));
  }
  if (request.time_codes.start) {
    choices.push_back(Format(Tr("開始 %s"), {TimeCodeText(*request.time_codes.start)}));
  }
  if (request.stream) {
    choices.push_back(Format(Tr("映像ストリーム %s"), {StreamText(*request.stream)}));
  }
  return choices;
}

// kSetFields breaks out of the switch, so it and any value not listed take the header-changing
// name.
const char* NameOf(JournaledKind kind) {
  switch (kind) {
    case JournaledKind::kApplyPulldown:
      return Tr("プルダウンを付ける");
    case JournaledKind::kRemovePulldown:
      return Tr("プルダウンを外す");
    case JournaledKind::kTimeCodes:
      return Tr("タイムコードを書き直す");
    case JournaledKind::kSetFields:
      break;
  }
  return Tr("ヘッダーを変える");
}

}  // namespace

std::string OperationWords(const std::string& journal_text) {
  // The command line's wording returns the stored text without parsing it.
  if (CurrentWording() == Wording::kCommandLine) return journal_text;
  const std::optional<JournaledRequest> request = RequestOfText(journal_text);
  if (!request) return journal_text;
  std::string words = NameOf(request->kind);
  const std::vector<std::string> choices = ChoicesOf(*request);
  for (size_t i = 0; i < choices.size(); ++i) {
    // The first choice opens " (" and each later one follows the translated list comma, e.g.
    // "プルダウンを付ける (29.97fps、ドロップフレーム オン)".
    words += (i == 0 ? " (" : Tr("、")) + choices[i];
  }
  if (!choices.empty()) words += ")";
  return words;
}

}  // namespace tolva
