// Start-up: the application title, the main window, the hidden About window, the event loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTranslator>

#include "app/qt/Unit1.h"
#include "app/qt/Unit2.h"
#include "app/window_texts.h"
#include "platform/language.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);  // the program reads no arguments of its own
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
