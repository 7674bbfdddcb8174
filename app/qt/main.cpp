// Start-up: the command line, the application title, the main window, the hidden About window,
// the event loop.
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTranslator>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/qt/Unit1.h"
#include "app/qt/Unit2.h"
#include "app/window_texts.h"
#include "text/language.h"
#include "text/translation.h"
#include "text/version.h"

namespace {

constexpr int kExitUsage = 2;

// --help and --version answer before any window exists (and without a display); an unknown
// option is refused. Nothing when the window is to open.
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(tolva::Tr("使い方: tolva [FILE]\n"
                           "\n"
                           "Tolva のウィンドウを開きます。FILE を指定すると、ドロップしたときと"
                           "同じく現在のファイルになります。\n"
                           "\n"
                           "  --help      この説明を表示して終了します\n"
                           "  --version   バージョンを表示して終了します\n"),
                 stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs("tolva " TOLVA_VERSION "\n", stdout);
      return 0;
    }
  }
  return std::nullopt;
}

// The file named on the command line, made absolute as a dropped one is; the first of them.
// Qt has taken its own options out of the arguments by now.
std::optional<QString> FileArgument(const QStringList& arguments) {
  bool options_ended = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (!options_ended && arg == QStringLiteral("--")) {
      options_ended = true;
    } else if (options_ended || !arg.startsWith(QLatin1Char('-'))) {
      return QFileInfo(arg).absoluteFilePath();
    }
  }
  return std::nullopt;
}

// The first option that is not Qt's nor the program's, if any.
std::optional<QString> UnknownOption(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QStringLiteral("--")) break;
    if (arguments[i].startsWith(QLatin1Char('-')) && arguments[i] != QStringLiteral("-")) {
      return arguments[i];
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv)) return *answered;
  QApplication application(argc, argv);
  if (const std::optional<QString> option = UnknownOption(QApplication::arguments())) {
    const std::string text =
        tolva::Format(tolva::Tr("不明なオプション '%s' です"), {option->toStdString()});
    std::fprintf(stderr, "tolva: %s\n", text.c_str());
    return kExitUsage;
  }
  QApplication::setApplicationName(QString::fromUtf8(tolva::app::kApplicationTitle));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tolva.xpm")));
  // Qt's own texts (the file dialog, the message boxes' buttons) in the language of Tolva's:
  // its Japanese catalogue from Debian's qt6-translations-l10n; English is Qt's own.
  QTranslator qt_texts;
  if (tolva::CurrentLanguage() == tolva::Language::kJapanese &&
      qt_texts.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }

  Form1 = new TForm1;
  Form2 = new TForm2;
  if (const std::optional<QString> file = FileArgument(QApplication::arguments())) {
    Form1->Label1->setText(*file);  // as a drop would make it the current file
  }

  // Centred on the desktop at its first show.
  Form1->adjustSize();
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  Form1->move(desktop.center() - Form1->rect().center());
  Form1->show();

  const int result = QApplication::exec();
  delete Form2;
  delete Form1;
  return result;
}
