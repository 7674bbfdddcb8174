#include "cli/arguments.h"

#include <array>
#include <utility>

#include "analysis/time_code_counting.h"
#include "text/translation.h"
#include "text/version.h"

namespace tolva::cli {

namespace {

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

constexpr char kRateList[] = "23.976 24 25 29.97 30 50 59.94";

Command Only(Action action) {
  Command command;
  command.action = action;
  return command;
}

constexpr char kCommandList[] = "check, convert, restore, info, pulldown, timecodes, undo";

Action ActionOf(const std::string& word) {
  if (word == "check") return Action::kCheck;
  if (word == "convert") return Action::kConvert;
  if (word == "restore") return Action::kRestore;
  if (word == "info") return Action::kInfo;
  if (word == "pulldown") return Action::kPulldown;
  if (word == "timecodes") return Action::kTimecodes;
  if (word == "undo") return Action::kUndo;
  throw UsageError(Format(Tr("不明なコマンド '%s' です (%s のいずれか)"), {word, kCommandList}));
}

int RateOrRefuse(const std::string& option, const std::string& rate) {
  const int code = RateCodeOf(rate);
  if (code == 0) {
    throw UsageError(
        Format(Tr("%s: 不明なフレームレート '%s' です。次のいずれかを選んでください: %s"),
               {option, rate, kRateList}));
  }
  return code;
}

DropFrame DropFrameOf(const std::string& value) {
  if (value == "auto") return DropFrame::kAuto;
  if (value == "on") return DropFrame::kOn;
  if (value == "off") return DropFrame::kOff;
  throw UsageError(
      Format(Tr("--drop-frame の値 '%s' が正しくありません (auto, on, off のいずれか)"), {value}));
}

mpeg::TimeCode StartOf(const std::string& value) {
  const std::optional<mpeg::TimeCode> start = ParseTimeCodeText(value);
  if (!start) {
    throw UsageError(
        Format(Tr("--start の値 '%s' が正しくありません (HH:MM:SS:FF の形で)"), {value}));
  }
  return *start;
}

void RequireOnly(bool given, bool allowed, const char* option, const char* commands) {
  if (given && !allowed)
    throw UsageError(Format(Tr("%s は %s のオプションです"), {option, commands}));
}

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
  request.kind = command.action == Action::kTimecodes ? JournaledKind::kTimeCodes
                 : command.remove                     ? JournaledKind::kRemovePulldown
                                                      : JournaledKind::kApplyPulldown;
  request.to_code = command.to_code;
  request.from_code = command.from_code;
  request.top_field_first = command.top_field_first;
  request.time_codes = {command.drop_frame, command.start};
  request.stream = command.stream;
  return request;
}

// A stream_id or PID: hexadecimal with 0x, or decimal; PIDs run to 0x1FFF.
uint16_t StreamIdOf(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of(allowed) != std::string::npos ||
      std::stoul(digits, nullptr, hex ? 16 : 10) > 0x1FFF) {
    throw UsageError(Format(Tr("--stream の値 '%s' はストリーム ID (0xe0 など) でも PID (0x1011 "
                               "など) でもありません"),
                            {text}));
  }
  return static_cast<uint16_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
}

int RateCodeOf(const std::string& rate) {
  for (const RateSpelling& spelling : kRateSpellings) {
    if (rate == spelling.text) return spelling.code;
  }
  return 0;
}

Command ParseArguments(const std::vector<std::string>& arguments) {
  Command command;
  bool have_action = false;
  bool options_ended = false;
  bool rate_given = false;
  bool pulldown_given = false;
  bool field_order_given = false;
  bool timing_given = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (!is_option) {
      if (!have_action && !options_ended) {
        command.action = ActionOf(arg);
        have_action = true;
      } else {
        command.files.push_back(arg);
      }
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      return Only(Action::kHelp);
    } else if (arg == "--version") {
      return Only(Action::kVersion);
    } else if (arg == "--quiet" || arg == "-q") {
      command.quiet = true;
    } else if (arg == "--json") {
      command.json = true;
    } else if (arg == "--strict") {
      command.strict = true;
    } else if (arg == "--rate" || arg == "-r") {
      if (i + 1 == arguments.size())
        throw UsageError(Format(Tr("--rate には値が必要です: %s"), {kRateList}));
      TakeRate(command, arguments[++i]);
      rate_given = true;
    } else if (arg.rfind("--rate=", 0) == 0) {
      TakeRate(command, arg.substr(7));
      rate_given = true;
    } else if (arg == "--to" || arg == "--from" || arg == "--drop-frame" || arg == "--start") {
      if (i + 1 == arguments.size()) throw UsageError(Format(Tr("%s には値が必要です"), {arg}));
      const std::string& value = arguments[++i];
      if (arg == "--to") command.to_code = RateOrRefuse(arg, value);
      if (arg == "--from") command.from_code = RateOrRefuse(arg, value);
      if (arg == "--drop-frame") command.drop_frame = DropFrameOf(value);
      if (arg == "--start") command.start = StartOf(value);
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
  const bool pulldown = command.action == Action::kPulldown;
  RequireOnly(pulldown_given || field_order_given, pulldown,
              "--to, --from, --remove, --top-field-first, --bottom-field-first", "pulldown");
  RequireOnly(timing_given, pulldown || command.action == Action::kTimecodes,
              "--drop-frame, --start", "pulldown, timecodes");
  RequireOnly(command.all, command.action == Action::kUndo, "--all", "undo");
  RequireOnly(command.stream.has_value(),
              pulldown || command.action == Action::kTimecodes || command.action == Action::kInfo,
              "--stream", "info, pulldown, timecodes");
  if (pulldown && !command.remove && !command.to_code) {
    throw UsageError(Format(Tr("pulldown には --to RATE (または --remove) が必要です。RATE は次の"
                               "いずれか: %s"),
                            {kRateList}));
  }
  if (pulldown && command.remove && (command.from_code || field_order_given)) {
    throw UsageError(
        Tr("--remove には --from も --top-field-first, --bottom-field-first も"
           "使えません"));
  }
  if (command.action == Action::kConvert && !rate_given) {
    throw UsageError(
        Format(Tr("convert には --rate RATE が必要です。RATE は次のいずれか: %s"), {kRateList}));
  }
  if (command.action != Action::kConvert && rate_given) {
    throw UsageError(Tr("--rate は convert のオプションです"));
  }
  if (command.json && command.action != Action::kCheck && command.action != Action::kInfo) {
    throw UsageError(Tr("--json は check と info のオプションです"));
  }
  if (command.strict && command.action != Action::kConvert) {
    throw UsageError(Tr("--strict は convert のオプションです"));
  }
  if (command.files.empty()) throw UsageError(Tr("FILE がありません"));
  return command;
}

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
      "  tolva-cli undo [--all] FILE...          pulldown と timecodes の最後の操作 (--all: すべて)"
      "を取り消します\n"
      "  tolva-cli --help | --version\n"
      "\n"
      "RATE: 23.976 24 25 29.97 30 50 59.94 (24000/1001, 30000/1001, 60000/1001 も使えます)\n"
      "movie.m2v の復元ファイルは、同じフォルダの movie(fps).ini です。pulldown と timecodes は"
      "変更をすべて movie.m2v.tolva-undo に記録してから書き込み、undo はそれを元に戻します。\n"
      "\n"
      "オプション:\n"
      "  -r, --rate RATE   宣言するフレームレート (convert)\n"
      "  -q, --quiet       エラー、convert の警告、check のフレームレートと info の結果だけを"
      "表示します\n"
      "  --json            check, info: ファイルごとに 1 行の JSON を標準出力に書きます\n"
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
      "  --stream ID       info, pulldown, timecodes: "
      "プログラムストリームやトランスポートストリーム"
      "で、最初のものでない映像\n"
      "                    ストリーム (ストリーム ID 0xe1 や PID 0x1011 など)\n"
      "  --                これより後の引数はすべて FILE です ('-' で始まるものも)\n"
      "\n"
      "終了ステータス:\n"
      "  0  すべてのファイルが正常に終わりました: 変換、すでにそのフレームレート、確認、復元、"
      "解析、変更するところがない、取り消し\n"
      "  1  失敗したファイルがあります: エラー、または拒否 (大きすぎる、読み取り専用、復元ファイル"
      "がない、シーケンスヘッダがない、--strict での警告、pulldown や timecodes が扱えない"
      "ストリーム、取り消す操作がない)。ほかのファイルは処理しました\n"
      "  2  コマンドラインが正しくありません。何もしていません\n");
}

std::string VersionText() { return "tolva-cli " TOLVA_VERSION "\n"; }

}  // namespace tolva::cli
