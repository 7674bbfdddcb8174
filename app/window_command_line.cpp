/*
 * Parses the desktop program's arguments in one pass. Help or version returns at once with its
 * text. The first unknown option is remembered and refused only after the loop. The first word
 * that is not an option, or any word after "--", becomes the file, and later files are ignored.
 */
#include "app/window_command_line.h"

#include "text/translation.h"
#include "text/version.h"

namespace tolva::app {

namespace {

bool IsOption(const std::string& word, SlashOptions slash_options) {
  if (word.size() < 2) return false;  // "-" alone names standard input's file, or a file "-"
  return word[0] == '-' || (slash_options == SlashOptions::kYes && word[0] == '/');
}

bool IsHelp(const std::string& word, SlashOptions slash_options) {
  return word == "--help" || word == "-h" || (slash_options == SlashOptions::kYes && word == "/?");
}

std::string HelpText() {
  return Tr(
      "使い方: tolva [FILE]\n"
      "\n"
      "Tolva のウィンドウを開きます。FILE を指定すると、ドロップしたときと"
      "同じく現在のファイルになります。\n"
      "\n"
      "  --help      この説明を表示して終了します\n"
      "  --version   バージョンを表示して終了します\n");
}

}  // namespace

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments,
                                         SlashOptions slash_options) {
  WindowCommandLine result;
  std::optional<std::string> unknown;
  bool options_ended = false;
  for (const std::string& word : arguments) {
    // Only the first "--" ends the options; a second one is then taken as a file name.
    if (!options_ended && word == "--") {
      options_ended = true;
    } else if (options_ended || !IsOption(word, slash_options)) {
      if (!result.file) result.file = word;
    } else if (IsHelp(word, slash_options)) {
      return {WindowCommandLine::Action::kHelp, std::nullopt, HelpText()};
    } else if (word == "--version") {
      return {WindowCommandLine::Action::kVersion, std::nullopt, "tolva " TOLVA_VERSION "\n"};
    } else if (!unknown) {
      unknown = word;
    }
  }
  // An unknown option wins over a named file. It does not win over --help or --version, even when
  // they stand after it.
  if (unknown) {
    return {WindowCommandLine::Action::kUsageError, std::nullopt,
            Format(Tr("不明なオプション '%s' です"), {*unknown})};
  }
  return result;
}

}  // namespace tolva::app
