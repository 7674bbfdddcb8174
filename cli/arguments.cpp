/*
 * Turns tolva-cli's argument list into a Command, and supplies the help and version text.
 * ParseArguments walks the arguments once. It takes the first plain word as the action and later
 * plain words as files, and hands each option's value to a small parser that throws UsageError on
 * bad input. The option groups seen are checked against the chosen action only after the loop, so
 * options may come before or after the command word. RequestOf then maps a parsed pulldown,
 * timecodes or set command to the request it journals.
 */
#include "cli/arguments.h"

#include <array>
#include <utility>

#include "analysis/header_fields.h"
#include "analysis/time_code_counting.h"
#include "text/translation.h"
#include "text/version.h"

namespace tolva::cli {

namespace {

// One accepted spelling of a frame rate and the frame_rate_code it stands for; several spellings
// share a code.
struct RateSpelling {
  const char* text;
  int code;
};

// Each rate by its decimal name, and the three NTSC rates by their exact fractions too.
constexpr std::array<RateSpelling, 10> kRateSpellings = {{
    {"23.976", 1},
    {"24000/1001", 1},
    {"24", 2},
    {"25", 3},
    {"29.97", 4},
    {"30000/1001", 4},
    {"30", 5},
    {"50", 6},
    {"59.94", 7},
    {"60000/1001", 7},
}};

// Only the decimal names, shown in error messages; RateCodeOf also accepts the fractions in
// kRateSpellings.
constexpr char kRateList[] = "23.976 24 25 29.97 30 50 59.94";

// A Command with every field at its default except the action, so that --help and --version drop
// whatever else was parsed.
Command Only(Action action) {
  Command command;
  command.action = action;
  return command;
}

// Named in the messages for an unknown or missing command word.
constexpr char kCommandList[] = "check, convert, restore, info, pulldown, timecodes, set, undo";

// Matches the word exactly and case-sensitively, so "Check" or "conv" raise UsageError listing the
// accepted words.
Action ActionOf(const std::string& word) {
  if (word == "check") return Action::kCheck;
  if (word == "convert") return Action::kConvert;
  if (word == "restore") return Action::kRestore;
  if (word == "info") return Action::kInfo;
  if (word == "pulldown") return Action::kPulldown;
  if (word == "timecodes") return Action::kTimecodes;
  if (word == "undo") return Action::kUndo;
  if (word == "set") return Action::kSet;
  throw UsageError(Format(Tr("不明なコマンド '%s' です (%s のいずれか)"), {word, kCommandList}));
}

// Used for --to and --from: the same lookup as RateCodeOf, but a 0 result becomes a UsageError
// whose text begins with the option name.
int RateOrRefuse(const std::string& option, const std::string& rate) {
  const int code = RateCodeOf(rate);
  if (code == 0) {
    throw UsageError(
        Format(Tr("%s: 不明なフレームレート '%s' です。次のいずれかを選んでください: %s"),
               {option, rate, kRateList}));
  }
  return code;
}

// Only the exact lower-case words auto, on and off are accepted.
DropFrame DropFrameOf(const std::string& value) {
  if (value == "auto") return DropFrame::kAuto;
  if (value == "on") return DropFrame::kOn;
  if (value == "off") return DropFrame::kOff;
  throw UsageError(
      Format(Tr("--drop-frame の値 '%s' が正しくありません (auto, on, off のいずれか)"), {value}));
}

// An empty result from ParseTimeCodeText is reported together with the expected HH:MM:SS:FF form.
mpeg::TimeCode StartOf(const std::string& value) {
  const std::optional<mpeg::TimeCode> start = ParseTimeCodeText(value);
  if (!start) {
    throw UsageError(
        Format(Tr("--start の値 '%s' が正しくありません (HH:MM:SS:FF の形で)"), {value}));
  }
  return *start;
}

// Throws only when the option group was given and the action does not allow it; options that are
// absent never fail here.
void RequireOnly(bool given, bool allowed, const char* option, const char* commands) {
  if (given && !allowed)
    throw UsageError(Format(Tr("%s は %s のオプションです"), {option, commands}));
}

// Stores one set option's parsed value in the matching HeaderFieldOptions member, leaving the
// others as they are, so a repeated option overwrites only its own field. The caller passes only
// the five set option names, so the final else is --colour.
void TakeField(HeaderFieldOptions& fields, const std::string& option, const std::string& value) {
  if (option == "--aspect") {
    // An empty result is refused with the list of accepted ratios.
    fields.aspect = DisplayRatioOf(value);
    if (!fields.aspect) {
      throw UsageError(
          Format(Tr("--aspect の値 '%s' が正しくありません (4:3, 16:9, 2.21:1, 1:1 のいずれか)"),
                 {value}));
    }
  } else if (option == "--display-size") {
    const auto [width, height] = DisplaySizeOf(value);
    fields.display_width = width;
    fields.display_height = height;
  } else if (option == "--bit-rate") {
    fields.bit_rate = BitRateOf(value);
    // "variable" gives no bit rate, which turns the variable flag on; any number turns it off.
    fields.variable_bit_rate = !fields.bit_rate;
  } else if (option == "--vbv-buffer-size") {
    // One to six decimal digits, so the value is at most 999999 and std::stoull cannot fail;
    // signs, spaces and units are refused.
    if (value.empty() || value.size() > 6 ||
        value.find_first_not_of("0123456789") != std::string::npos) {
      throw UsageError(
          Format(Tr("--vbv-buffer-size の値 '%s' が正しくありません (KiB の整数)"), {value}));
    }
    fields.vbv_kib = std::stoull(value);
  } else {
    fields.colour = ColourOf(value);
  }
}

// Used for --rate: stores the code in command.rate_code and refuses an unmatched spelling.
// ParseArguments keeps rate_given separately to enforce that convert, and only convert, gets
// --rate.
void TakeRate(Command& command, const std::string& rate) {
  command.rate_code = RateCodeOf(rate);
  if (command.rate_code == 0) {
    throw UsageError(Format(Tr("不明なフレームレート '%s' です。次のいずれかを選んでください: %s"),
                            {rate, kRateList}));
  }
}

}  // namespace

JournaledRequest RequestOf(const Command& command) {
  JournaledRequest request;
  // set and timecodes are chosen by action; every other action falls to the pulldown kinds, where
  // --remove picks removal. E.g. pulldown --remove gives kRemovePulldown, and pulldown --to 29.97
  // gives kApplyPulldown.
  request.kind = command.action == Action::kSet         ? JournaledKind::kSetFields
                 : command.action == Action::kTimecodes ? JournaledKind::kTimeCodes
                 : command.remove                       ? JournaledKind::kRemovePulldown
                                                        : JournaledKind::kApplyPulldown;
  request.fields = command.fields;
  request.to_code = command.to_code;
  request.from_code = command.from_code;
  request.top_field_first = command.top_field_first;
  // The drop-frame choice and the start time code are brace-initialised together into
  // request.time_codes.
  request.time_codes = {command.drop_frame, command.start};
  request.stream = command.stream;
  return request;
}

// Parses a decimal with an optional k (×1000) or M (×1000000) suffix into bits per second, or
// nothing for "variable". The digits are joined without the point into an integer mantissa, which
// is divided by 10 to the power of the fraction length, rounding up: "9.8M" gives mantissa 98 and
// scale 10, so (98*1000000+9)/10 = 9800000.
std::optional<uint64_t> BitRateOf(const std::string& text) {
  if (text == "variable") return std::nullopt;
  const auto bad = [&] {
    return UsageError(Format(
        Tr("--bit-rate の値 '%s' が正しくありません (9800000、9800k、9.8M か variable)"), {text}));
  };
  uint64_t multiplier = 1;
  std::string number = text;
  // Only lower-case k and upper-case M count as suffixes; the suffix is removed before the digits
  // are checked.
  if (!number.empty() && (number.back() == 'k' || number.back() == 'M')) {
    multiplier = number.back() == 'k' ? 1000 : 1000 * 1000;
    number.pop_back();
  }
  const size_t point = number.find('.');
  const std::string whole = number.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
  const auto digits = [](const std::string& d) {
    return d.find_first_not_of("0123456789") == std::string::npos;
  };
  // Refuses an empty or over-ten-digit whole part, non-digits, more than six fraction digits, and
  // a trailing point such as "9."; a leading point like ".5" fails as an empty whole part.
  if (whole.empty() || whole.size() > 10 || !digits(whole) || !digits(fraction) ||
      fraction.size() > 6 || (point != std::string::npos && fraction.empty())) {
    throw bad();
  }
  uint64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  // With no point, scale stays 1 and the result is mantissa times multiplier. "1.2345" gives
  // mantissa 12345 and scale 10000, and (12345+9999)/10000 rounds up to 2.
  const uint64_t mantissa = std::stoull(whole + fraction);
  // Bits per second, rounded up where the fraction reaches below one.
  return (mantissa * multiplier + scale - 1) / scale;
}

// Splits "WxH" at the first lower-case x, so "720x480" gives (720, 480). Each side must be one to
// five digits, which keeps std::stoi in range. A missing x leaves the height empty and is refused,
// as is "720X480".
std::pair<int, int> DisplaySizeOf(const std::string& text) {
  const size_t x = text.find('x');
  const std::string width = text.substr(0, x);
  const std::string height = x == std::string::npos ? "" : text.substr(x + 1);
  const auto number = [](const std::string& d) {
    return !d.empty() && d.size() <= 5 && d.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!number(width) || !number(height)) {
    throw UsageError(
        Format(Tr("--display-size の値 '%s' が正しくありません (720x480 の形で)"), {text}));
  }
  return {std::stoi(width), std::stoi(height)};
}

// Reads three comma-separated parts as primaries, transfer and matrix, each through its own
// lookup. Fewer than two commas leaves all three empty, and an empty result from any lookup raises
// UsageError. Everything after the second comma, further commas included, goes to MatrixCode.
mpeg::ColourDescription ColourOf(const std::string& text) {
  const size_t first = text.find(',');
  const size_t second = first == std::string::npos ? first : text.find(',', first + 1);
  std::optional<int> primaries, transfer, matrix;
  if (second != std::string::npos) {
    primaries = ColourPrimariesCode(text.substr(0, first));
    transfer = TransferCode(text.substr(first + 1, second - first - 1));
    matrix = MatrixCode(text.substr(second + 1));
  }
  if (!primaries || !transfer || !matrix) {
    throw UsageError(Format(Tr("--colour の値 '%s' が正しくありません (色域,伝達特性,行列 を "
                               "bt709,bt709,bt709 や 6,6,6 の形で)"),
                            {text}));
  }
  return {*primaries, *transfer, *matrix};
}

// A stream_id or PID: hexadecimal with 0x, or decimal; PIDs run to 0x1FFF.
uint16_t StreamIdOf(const std::string& text) {
  // A bare "0x" is not taken as hexadecimal, so it reaches the decimal digit check and is refused.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  // The five-digit cap keeps std::stoul clear of out-of-range input before the 0x1FFF bound
  // applies: "0x1FFF" and "8191" pass, "0x2000" and "8192" do not.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of(allowed) != std::string::npos ||
      std::stoul(digits, nullptr, hex ? 16 : 10) > 0x1FFF) {
    throw UsageError(Format(Tr("--stream の値 '%s' はストリーム ID (0xe0 など) でも PID (0x1011 "
                               "など) でもありません"),
                            {text}));
  }
  // The same conversion again; the check above guarantees it fits in 16 bits.
  return static_cast<uint16_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
}

// A linear scan for an exact match, so "23.98", "24.0" or " 25" all give 0.
int RateCodeOf(const std::string& rate) {
  for (const RateSpelling& spelling : kRateSpellings) {
    if (rate == spelling.text) return spelling.code;
  }
  return 0;
}

// Single pass over the arguments. The *_given flags record which option groups appeared, so the
// checks after the loop can refuse them for the wrong action. A repeated option keeps its last
// value.
Command ParseArguments(const std::vector<std::string>& arguments) {
  Command command;
  bool have_action = false;
  bool options_ended = false;
  bool rate_given = false;
  bool pulldown_given = false;
  bool field_order_given = false;
  bool timing_given = false;
  bool fields_given = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // A lone "-" is not an option, and after "--" nothing is; such words become the action or a
    // file.
    const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (!is_option) {
      // Only the first plain word before "--" is the command. If "--" comes first, every later
      // word is a file and the missing-command error follows.
      if (!have_action && !options_ended) {
        command.action = ActionOf(arg);
        have_action = true;
      } else {
        command.files.push_back(arg);
      }
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returns at once, so later arguments are not read and none of the checks below apply, not
      // even the need for a FILE.
      return Only(Action::kHelp);
    } else if (arg == "--version") {
      return Only(Action::kVersion);
    } else if (arg == "--quiet" || arg == "-q") {
      command.quiet = true;
    } else if (arg == "--json") {
      command.json = true;
    } else if (arg == "--recursive" || arg == "-R") {
      command.recursive = true;
    } else if (arg == "--strict") {
      command.strict = true;
    } else if (arg == "--rate" || arg == "-r") {
      // With no following argument, the error lists the accepted rates.
      if (i + 1 == arguments.size())
        throw UsageError(Format(Tr("--rate には値が必要です: %s"), {kRateList}));
      TakeRate(command, arguments[++i]);
      rate_given = true;
    } else if (arg.rfind("--rate=", 0) == 0) {
      TakeRate(command, arg.substr(7));
      rate_given = true;
    } else if (arg == "--to" || arg == "--from" || arg == "--drop-frame" || arg == "--start") {
      // The value is always the next argument, even one that starts with '-'.
      if (i + 1 == arguments.size()) throw UsageError(Format(Tr("%s には値が必要です"), {arg}));
      const std::string& value = arguments[++i];
      if (arg == "--to") command.to_code = RateOrRefuse(arg, value);
      if (arg == "--from") command.from_code = RateOrRefuse(arg, value);
      if (arg == "--drop-frame") command.drop_frame = DropFrameOf(value);
      if (arg == "--start") command.start = StartOf(value);
      // --drop-frame and --start count as timing options, which timecodes may also use; --to and
      // --from count as pulldown options.
      timing_given |= arg == "--drop-frame" || arg == "--start";
      pulldown_given |= arg == "--to" || arg == "--from";
    } else if (arg == "--remove") {
      command.remove = true;
      pulldown_given = true;
    } else if (arg == "--top-field-first" || arg == "--bottom-field-first") {
      command.top_field_first = arg == "--top-field-first";
      field_order_given = true;
    } else if (arg == "--all") {
      command.all = true;
    } else if (arg == "--aspect" || arg == "--display-size" || arg == "--bit-rate" ||
               arg == "--vbv-buffer-size" || arg == "--colour") {
      if (i + 1 == arguments.size()) throw UsageError(Format(Tr("%s には値が必要です"), {arg}));
      TakeField(command.fields, arg, arguments[++i]);
      fields_given = true;
    } else if (arg == "--stream") {
      if (i + 1 == arguments.size()) throw UsageError(Format(Tr("%s には値が必要です"), {arg}));
      command.stream = StreamIdOf(arguments[++i]);
    } else {
      throw UsageError(Format(Tr("不明なオプション '%s' です"), {arg}));
    }
  }

  if (!have_action) {
    throw UsageError(Format(Tr("コマンドがありません (%s のいずれか)"), {kCommandList}));
  }
  // The action checks run in this order, so the first one violated is the one reported.
  const bool pulldown = command.action == Action::kPulldown;
  RequireOnly(pulldown_given || field_order_given, pulldown,
              "--to, --from, --remove, --top-field-first, --bottom-field-first", "pulldown");
  RequireOnly(timing_given, pulldown || command.action == Action::kTimecodes,
              "--drop-frame, --start", "pulldown, timecodes");
  RequireOnly(command.all, command.action == Action::kUndo, "--all", "undo");
  RequireOnly(fields_given, command.action == Action::kSet,
              "--aspect, --display-size, --bit-rate, --vbv-buffer-size, --colour", "set");
  if (command.action == Action::kSet && !command.fields.Any()) {
    throw UsageError(
        Tr("set には --aspect, --display-size, --bit-rate, --vbv-buffer-size, "
           "--colour のどれかが必要です"));
  }
  RequireOnly(command.stream.has_value(),
              pulldown || command.action == Action::kTimecodes || command.action == Action::kInfo ||
                  command.action == Action::kSet,
              "--stream", "info, pulldown, timecodes, set");
  // pulldown needs --to unless it removes; --remove together with --to passes this check.
  if (pulldown && !command.remove && !command.to_code) {
    throw UsageError(Format(Tr("pulldown には --to RATE (または --remove) が必要です。RATE は次の"
                               "いずれか: %s"),
                            {kRateList}));
  }
  // Removal takes neither a source rate nor a field order, so --from or either field-order flag is
  // refused with --remove.
  if (pulldown && command.remove && (command.from_code || field_order_given)) {
    throw UsageError(
        Tr("--remove には --from も --top-field-first, --bottom-field-first も"
           "使えません"));
  }
  // rate_given is tested rather than rate_code; TakeRate has already refused unknown rates.
  if (command.action == Action::kConvert && !rate_given) {
    throw UsageError(
        Format(Tr("convert には --rate RATE が必要です。RATE は次のいずれか: %s"), {kRateList}));
  }
  if (command.action != Action::kConvert && rate_given) {
    throw UsageError(Tr("--rate は convert のオプションです"));
  }
  if (command.strict && command.action != Action::kConvert) {
    throw UsageError(Tr("--strict は convert のオプションです"));
  }
  // Checked last: every action except help and version, which returned early, needs at least one
  // FILE.
  if (command.files.empty()) throw UsageError(Tr("FILE がありません"));
  return command;
}

// The whole usage text goes through Tr as a single string.
std::string HelpText() {
  return Tr(
      "使い方:\n"
      "  tolva-cli check [--json] FILE...        最初のシーケンスヘッダが宣言するフレームレートを"
      "表示します\n"
      "  tolva-cli convert [--strict] --rate RATE FILE...\n"
      "                                          宣言されたフレームレートをその場で書き換えます"
      "(それぞれの横に復元ファイル)\n"
      "  tolva-cli restore FILE...               復元ファイルから元のバイトを書き戻します\n"
      "  tolva-cli info [--json] FILE...         ファイルが宣言している内容と、変換で変わるもの・"
      "変わらないものを表示します\n"
      "  tolva-cli pulldown --to RATE [--from RATE] [--top-field-first | --bottom-field-first]\n"
      "                     [--drop-frame auto|on|off] [--start HH:MM:SS:FF] FILE...\n"
      "                                          プログレッシブの MPEG-2 映像にソフトプルダウンを"
      "付け、RATE を宣言します\n"
      "  tolva-cli pulldown --remove [--to RATE] [--drop-frame ...] [--start ...] FILE...\n"
      "                                          プルダウンを外し、フィールドの数が示すフレーム"
      "レートを宣言します\n"
      "  tolva-cli timecodes [--drop-frame auto|on|off] [--start HH:MM:SS:FF] FILE...\n"
      "                                          GOP のタイムコードを宣言されたフレームレートで"
      "数え直します\n"
      "  tolva-cli set [--aspect 4:3|16:9|2.21:1|1:1] [--display-size WxH] [--bit-rate RATE]\n"
      "                [--vbv-buffer-size KIB] [--colour PRIMARIES,TRANSFER,MATRIX] FILE...\n"
      "                                          すべてのシーケンスヘッダとその拡張の値を"
      "書き換えます\n"
      "  tolva-cli undo [--all] FILE...          pulldown, timecodes, set の最後の操作 "
      "(--all: すべて)を取り消します\n"
      "  tolva-cli --help | --version\n"
      "\n"
      "RATE: 23.976 24 25 29.97 30 50 59.94 (24000/1001, 30000/1001, 60000/1001 も使えます)\n"
      "movie.m2v の復元ファイルは、同じフォルダの movie(fps).ini です。pulldown, timecodes, set は"
      "変更をすべて movie.m2v.tolva-undo に記録してから書き込み、undo はそれを元に戻します。\n"
      "FILE はフォルダでもかまいません: その中の動画ファイル (.m2v .m1v .mpv .m2p .mpg .mpeg .vob "
      ".ts .m2ts、大文字でも) を名前の順に処理します。-R ではサブフォルダも (フォルダへのリンクは"
      "たどりません)。動画ファイルのないフォルダは拒否します。ファイルが 2 つ以上なら、最後に"
      "変更、変更なし、拒否、失敗の数と、拒否・失敗したファイルとその理由をまとめます (--quiet, "
      "--json では省きます)。\n"
      "\n"
      "オプション:\n"
      "  -r, --rate RATE   宣言するフレームレート (convert)\n"
      "  -q, --quiet       エラー、convert の警告、check のフレームレートと info の結果だけを"
      "表示します\n"
      "  -R, --recursive   FILE のフォルダのサブフォルダの動画ファイルも処理します\n"
      "  --json            ファイルごとに 1 行の JSON を標準出力に書きます: check, info "
      "はその結果、"
      "ほかのコマンドは\n"
      "                    {\"file\", \"outcome\": done|unchanged|refused|failed, \"message\"}\n"
      "  --strict          convert: info が警告するファイルは変換しません (終了ステータス 1)\n"
      "  --to RATE         pulldown: 宣言するフレームレート\n"
      "  --from RATE       pulldown: ピクチャ本来のフレームレート (省略時は宣言されているもの)\n"
      "  --top-field-first, --bottom-field-first\n"
      "                    pulldown: 最初のピクチャの最初のフィールド (省略時はトップ)\n"
      "  --remove          pulldown: repeat_first_field をすべて外します\n"
      "  --drop-frame auto|on|off\n"
      "                    ドロップフレームのタイムコード (auto: レートが変わらなければ今の"
      "数え方、\n"
      "                    変わるなら 29.97 と 59.94 のときだけ)\n"
      "  --start HH:MM:SS:FF\n"
      "                    最初の GOP のタイムコード (省略時は今のもの)\n"
      "  --all             undo: 記録されている操作をすべて取り消します\n"
      "  --stream ID       info, pulldown, timecodes, set: プログラムストリームや"
      "トランスポートストリームで、\n"
      "                    最初のものでない映像ストリーム (ストリーム ID 0xe1 や PID 0x1011 "
      "など)\n"
      "  --aspect 4:3|16:9|2.21:1|1:1\n"
      "                    set: 表示のアスペクト比 (1:1 は正方形の画素。MPEG-1 では画素の縦横比を"
      "選びます)\n"
      "  --display-size WxH\n"
      "                    set: シーケンスディスプレイ拡張の表示サイズ\n"
      "  --bit-rate RATE   set: ビットレート (9800000, 9800k, 9.8M。400 bit/s の倍数に切り上げ。"
      "MPEG-1 は variable も)\n"
      "  --vbv-buffer-size KIB\n"
      "                    set: VBV バッファの大きさ (KiB、2 の倍数。DVD は 224 まで)\n"
      "  --colour PRIMARIES,TRANSFER,MATRIX\n"
      "                    set: 色の情報 (bt709, bt470bg, smpte170m, smpte240m などか番号)\n"
      "  --                これより後の引数はすべて FILE です ('-' で始まるものも)\n"
      "\n"
      "終了ステータス:\n"
      "  0  すべてのファイルが正常に終わりました: 変換、すでにそのフレームレート、確認、復元、"
      "解析、変更するところがない、取り消し\n"
      "  1  失敗したファイルがあります: エラー、または拒否 (大きすぎる、読み取り専用、復元ファイル"
      "がない、シーケンスヘッダがない、--strict での警告、pulldown, timecodes, set が扱えない"
      "ストリーム、取り消す操作がない、動画ファイルのないフォルダ)。ほかのファイルは処理しました\n"
      "  2  コマンドラインが正しくありません。何もしていません\n");
}

// TOLVA_VERSION is joined by string-literal concatenation, so it must expand to a string literal.
std::string VersionText() { return "tolva-cli " TOLVA_VERSION "\n"; }

}  // namespace tolva::cli
