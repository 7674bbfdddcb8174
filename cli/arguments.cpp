#include "cli/arguments.h"

#include <array>
#include <utility>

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

Action ActionOf(const std::string& word) {
  if (word == "check") return Action::kCheck;
  if (word == "convert") return Action::kConvert;
  if (word == "restore") return Action::kRestore;
  if (word == "info") return Action::kInfo;
  throw UsageError(
      Format(Tr("不明なコマンド '%s' です (check, convert, restore, info のいずれか)"), {word}));
}

void TakeRate(Command& command, const std::string& rate) {
  command.rate_code = RateCodeOf(rate);
  if (command.rate_code == 0) {
    throw UsageError(Format(Tr("不明なフレームレート '%s' です。次のいずれかを選んでください: %s"),
                            {rate, kRateList}));
  }
}

}  // namespace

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
    } else {
      throw UsageError(Format(Tr("不明なオプション '%s' です"), {arg}));
    }
  }

  if (!have_action) {
    throw UsageError(Tr("コマンドがありません (check, convert, restore, info のいずれか)"));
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
      "  tolva-cli --help | --version\n"
      "\n"
      "RATE: 23.976 24 25 29.97 30 50 59.94 (24000/1001, 30000/1001, 60000/1001 も使えます)\n"
      "movie.m2v の復元ファイルは、同じフォルダの movie(fps).ini です。\n"
      "\n"
      "オプション:\n"
      "  -r, --rate RATE   宣言するフレームレート (convert)\n"
      "  -q, --quiet       エラー、convert の警告、check のフレームレートと info の結果だけを"
      "表示します\n"
      "  --json            check, info: ファイルごとに 1 行の JSON を標準出力に書きます\n"
      "  --strict          convert: info が警告するファイルは変換しません (終了ステータス 1)\n"
      "  --                これより後の引数はすべて FILE です ('-' で始まるものも)\n"
      "\n"
      "終了ステータス:\n"
      "  0  すべてのファイルが正常に終わりました: 変換、すでにそのフレームレート、確認、復元、"
      "解析\n"
      "  1  失敗したファイルがあります: エラー、または拒否 (大きすぎる、読み取り専用、復元ファイル"
      "がない、シーケンスヘッダがない、--strict での警告)。ほかのファイルは処理しました\n"
      "  2  コマンドラインが正しくありません。何もしていません\n");
}

std::string VersionText() { return "tolva-cli " TOLVA_VERSION "\n"; }

}  // namespace tolva::cli
