// Start-up: the command line, the application title, the main window, the hidden About and edit
// windows, the event loop. The one file that knows every window.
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
#include <vector>

#include "app/qt/Unit1.h"
#include "app/qt/Unit2.h"
#include "app/qt/edit_window.h"
#include "app/window_command_line.h"
#include "app/window_texts.h"
#include "operation/advice.h"
#include "text/language.h"

namespace {

std::vector<std::string> Words(const QStringList& arguments) {
  std::vector<std::string> words;
  for (qsizetype i = 1; i < arguments.size(); ++i) words.push_back(arguments[i].toStdString());
  return words;
}

std::vector<std::string> Words(int argc, char* argv[]) { return {argv + 1, argv + argc}; }

// --help and --version answer before any window exists (and without a display).
std::optional<int> AnswerWithoutWindow(const tolva::app::WindowCommandLine& command_line) {
  using Action = tolva::app::WindowCommandLine::Action;
  if (command_line.action != Action::kHelp && command_line.action != Action::kVersion) {
    return std::nullopt;
  }
  std::fputs(command_line.text.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  using tolva::app::ParseWindowCommandLine;
  using tolva::app::SlashOptions;
  if (const auto answered =
          AnswerWithoutWindow(ParseWindowCommandLine(Words(argc, argv), SlashOptions::kNo))) {
    return *answered;
  }
  QApplication application(argc, argv);
  // Qt has taken its own options out of the arguments by now.
  const tolva::app::WindowCommandLine command_line =
      ParseWindowCommandLine(Words(QApplication::arguments()), SlashOptions::kNo);
  if (command_line.action == tolva::app::WindowCommandLine::Action::kUsageError) {
    std::fprintf(stderr, "tolva: %s\n", command_line.text.c_str());
    return tolva::app::kExitUsage;
  }
  tolva::UseWording(tolva::Wording::kWindow);  // the engine's texts name the windows' controls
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

  Form1 = new tolva::qt::TForm1;
  Form2 = new tolva::qt::TForm2;
  // Attaches itself to the main window: its menu item, its current file, its operations.
  auto* edit_window = new tolva::qt::EditWindow(*Form1, *Form1);
  if (command_line.file) {
    // Made absolute, as a dropped file's path is, and the current file.
    Form1->SetCurrentFile(QFileInfo(QString::fromStdString(*command_line.file)).absoluteFilePath());
  }

  // Centred on the desktop at its first show.
  Form1->adjustSize();
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  Form1->move(desktop.center() - Form1->rect().center());
  Form1->show();

  const int result = QApplication::exec();
  delete edit_window;
  delete Form2;
  delete Form1;
  return result;
}
