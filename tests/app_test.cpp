/*
 * Drives the application's main window (TForm1), its about window (TForm2) and its edit window
 * through simulated clicks, key presses and file drops, then checks captions, status texts, layout
 * and the bytes left in the video files. QtTest calls init before each test slot and cleanup after
 * it. Each test therefore gets fresh Form1 and Form2 globals, which the application code also
 * reads. The edit window is made lazily by OpenEditWindow and deleted in cleanup. Modal message
 * boxes and file dialogs would block a test, so a ModalCloser polls for them, records each box and
 * closes it, while the operation that opened it is still inside its call.
 */
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <functional>

#include "app/qt/Unit1.h"
#include "app/qt/Unit2.h"
#include "app/qt/edit_window.h"
#include "app/qt/gauge.h"
#include "app/qt/timeline_strip.h"
#include "app/stream_timeline.h"
#include "app/window_texts.h"
#include "operation/advice.h"
#include "tests/support/stream_builder.h"
#include "tests/support/temp_dir.h"
#include "text/language.h"

using tolva::qt::EditWindow;
using tolva::qt::TForm1;
using tolva::qt::TForm2;
using tolva::qt::TGauge;
using tolva::test::Bytes;
using tolva::test::TempDir;

namespace {

// One message box as the closer found it, kept so a test can check its caption, wording, severity
// and button count after the box is gone.
struct Shown {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  // Number of standard buttons on the box; the tests expect 1, an OK that Esc also closes.
  int buttons;
};

// Closes every modal window as soon as it opens, recording message boxes; file dialogs are
// answered by `on_file_dialog` (cancelled when it is empty).
class ModalCloser : public QObject {
 public:
  // Boxes in the order they opened. Tests compare its size to count how many messages an operation
  // produced.
  std::vector<Shown> shown;
  // Called on every tick while a file dialog is the active modal widget. It must accept or reject
  // the dialog, or it runs again on the next tick.
  std::function<void(QFileDialog&)> on_file_dialog;
  // Runs while a message box is up (its operation still running), before the box is closed.
  std::function<void()> on_message;

  // The 5 ms timer keeps firing inside the nested event loop a modal box or dialog runs. That lets
  // the closer act while the test's click or trigger call has not yet returned.
  ModalCloser() {
    connect(&timer_, &QTimer::timeout, this, [this] { CloseActive(); });
    timer_.start(5);
  }

 private:
  // Acts only on a QMessageBox or a QFileDialog; any other modal window is left open.
  void CloseActive() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      shown.push_back(
          {box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size())});
      // Runs before the box closes, so the hook sees the windows as they are mid-operation, with
      // the operation's call still on the stack below the box.
      if (on_message) on_message();
      // Esc closes every box, as its single button is also the cancel button.
      QTest::keyClick(box, Qt::Key_Escape);
      // Fallback in case Esc left the box up, so no box can hold the test forever.
      if (box->isVisible()) box->done(QMessageBox::Ok);
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (on_file_dialog) {
        on_file_dialog(*dialog);
      } else {
        // Rejecting gives the caller no file, as a user's Cancel would.
        dialog->reject();
      }
    }
  }
  // Declared last, so it is destroyed first and no tick can reach the callbacks after they are
  // gone. The closer's scope therefore bounds when boxes are closed.
  QTimer timer_;
};

// A 1000-byte file of filler with the same generated sequence header copied at offsets 0 and 500.
// The rate-only check reads it as 29.97fps. A conversion is expected to change byte 7 of each
// copy, that is offsets 7 and 507.
Bytes Video() {
  Bytes bytes(1000, 0x55);
  for (size_t at : {0u, 500u}) {
    const Bytes header = tolva::test::SequenceHeader(4, 2);
    // The header must be shorter than 500 bytes, or the second copy would overlap the first. The
    // cast is needed because iterator arithmetic takes a signed offset.
    std::copy(header.begin(), header.end(), bytes.begin() + static_cast<long>(at));
  }
  return bytes;
}

// The edit window of the test's main window, made on first use as start-up makes it.
EditWindow* edit_window = nullptr;

// The edit window of the main window made in init, opened from the menu as a user would.
EditWindow& OpenEditWindow() {
  // Made at most once per test; cleanup deletes it and resets the pointer, so the next test gets a
  // new window.
  if (edit_window == nullptr) edit_window = new EditWindow(*Form1, *Form1);
  // The menu action fires on every call, so a repeated call brings the existing window forward
  // rather than making another, as opensOneEditWindowFromTheMenu checks.
  Form1->PulldownTimeCodes->trigger();
  return *edit_window;
}

// A small generated stream that the edit window reads as 29.97fps and can pull down. It gives
// tests a file to run on without a fixture.
Bytes Film() {
  tolva::test::StreamBuilder film;
  film.Sequence(1).Film(2, 6);
  return film.bytes();
}

// A click where a radio button takes it whatever its caption's length: on its circle.
void Click(QAbstractButton* button) {
  // x = 6 lands on the indicator at the left edge, and y is the button's middle. A wide caption
  // therefore cannot move the click onto a spot that some style ignores.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The part is treated as UTF-8, so the Japanese phrases in the tests compare as text.
bool Contains(const QString& text, const char* part) {
  return text.contains(QString::fromUtf8(part));
}

// Sends the enter and drop events synchronously, as a drag from a file manager would deliver them.
// If the enter is not accepted, a real drag would never deliver the drop, so the enter is checked
// first.
void Drop(QWidget& form, const QList<QUrl>& urls) {
  QMimeData mime;
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
}

}  // namespace

// QtTest runs these private slots in declaration order, calling init before each one and cleanup
// after it; initTestCase runs once before all of them.
class AppTest : public QObject {
  Q_OBJECT

 private slots:
  // The windows speak to their user in the window's words, as start-up has them.
  void initTestCase() { tolva::UseWording(tolva::Wording::kWindow); }
  // Only the main window is shown; the about window stays hidden until About is triggered.
  void init() {
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form1->show();
  }
  // The edit window is deleted before Form1, which it was made with. The globals are then reset to
  // null so no test sees a deleted window.
  void cleanup() {
    delete edit_window;
    edit_window = nullptr;
    delete Form2;
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
  }

  void startsWithTheDesignedState() {
    QCOMPARE(Form1->windowTitle(), QString("Tolva"));
    // The status bar sits outside the central widget, so the two heights are added before
    // comparing against the designed 434x207 client area.
    QCOMPARE(Form1->centralWidget()->size() + QSize(0, Form1->StatusBar1->height()),
             QSize(434, 207));
    QVERIFY(Form1->RadioButton1->isChecked());
    // RadioButton1 is checked by default, so rate codes 2 through 7 must all read unchecked.
    for (int code = 2; code <= 7; ++code) QVERIFY(!Form1->IsRateChecked(code));
    QVERIFY(!Form1->IsCheckOnly());
    QCOMPARE(Form1->CurrentPath(), std::string());
    QCOMPARE(Form1->Gauge1->Progress(), 0);
    QCOMPARE(Form1->Button1->text(), QString("参照"));
    QCOMPARE(Form1->Button2->text(), QString("実行"));
    QCOMPARE(Form1->Button3->text(), QString("復元"));
    QCOMPARE(Form1->RadioButton4->text(), QString("29.97(30000/1001)"));
    QCOMPARE(Form1->CheckBox1->text(), QString("フレームレート確認のみ"));
    QCOMPARE(Form1->About1->text(), QString("バージョン情報"));
    QVERIFY(Form1->acceptDrops());
    QVERIFY(!Form2->isVisible());
  }

  void offersTheOperationsTheEngineCalls() {
    // Out-of-range progress is clamped: 150 shows as 100 and "100%", and -5 shows as "0%".
    Form1->SetProgress(150);
    QCOMPARE(Form1->Gauge1->Progress(), 100);
    QCOMPARE(Form1->Gauge1->Text(), QString("100%"));
    Form1->SetProgress(-5);
    QCOMPARE(Form1->Gauge1->Text(), QString("0%"));

    Form1->AddOffsetLine("7");
    Form1->AddOffsetLine("907");
    Form1->InsertOffsetLine(0, "20");
    QCOMPARE(Form1->OffsetLineCount(), 3);
    QCOMPARE(Form1->GetOffsetLine(0), std::string("20"));
    QCOMPARE(Form1->GetOffsetLine(2), std::string("907"));

    QTest::mouseClick(Form1->RadioButton5, Qt::LeftButton);
    // After RadioButton5 is clicked, code 5 is the only one reported checked, so rate codes follow
    // the radio buttons' numbers 1 to 7.
    for (int code = 1; code <= 7; ++code) QCOMPARE(Form1->IsRateChecked(code), code == 5);

    Form1->SetPanelText(1, "25fps");
    QCOMPARE(Form1->PanelText(1), QString("25fps"));
  }

  // The expected texts show the message's CRLF turned into LF, and a period added to the first
  // error report but not the second. A plain message has no icon; an error report is Critical.
  void showsMessagesAndErrorsCaptionedTolva() {
    ModalCloser closer;
    Form1->ShowMessage("読み取り専用になっています\r\n解除してください");
    Form1->ShowErrorReport("ファイル /a.m2v は開けません");
    Form1->ShowErrorReport("I/O エラー (28)");
    QCOMPARE(closer.shown.size(), 3u);
    QCOMPARE(closer.shown[0].title, QString("Tolva"));
    QCOMPARE(closer.shown[0].text, QString("読み取り専用になっています\n解除してください"));
    QCOMPARE(closer.shown[0].icon, QMessageBox::NoIcon);
    QCOMPARE(closer.shown[0].buttons, 1);
    QCOMPARE(closer.shown[1].title, QString("Tolva"));
    QCOMPARE(closer.shown[1].text, QString("ファイル /a.m2v は開けません."));
    QCOMPARE(closer.shown[1].icon, QMessageBox::Critical);
    QCOMPARE(closer.shown[1].buttons, 1);
    QCOMPARE(closer.shown[2].text, QString("I/O エラー (28)"));
  }

  // With no file chosen, Run clears the offset list and both status panels but leaves the gauge at
  // 37, and shows no message.
  void runWithoutACurrentFileOnlyClears() {
    ModalCloser closer;
    Form1->AddOffsetLine("7");
    Form1->SetPanelText(0, "前");
    Form1->SetPanelText(1, "後");
    Form1->SetProgress(37);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QCOMPARE(Form1->OffsetLineCount(), 0);
    QCOMPARE(Form1->PanelText(0), QString());
    QCOMPARE(Form1->PanelText(1), QString());
    QCOMPARE(Form1->Gauge1->Progress(), 37);
    QVERIFY(closer.shown.empty());
  }

  // Of several dropped items only the first is taken. The paths are never written, so a dropped
  // path is taken whether or not the file exists; a folder is taken as well.
  void takesTheFirstDroppedItemFileOrFolder() {
    TempDir dir;
    Drop(*Form1, {QUrl::fromLocalFile(QString::fromStdString(dir.File("a.m2v"))),
                  QUrl::fromLocalFile(QString::fromStdString(dir.File("b.m2v"))),
                  QUrl::fromLocalFile(QString::fromStdString(dir.File("c.m2v")))});
    QCOMPARE(Form1->CurrentPath(), dir.File("a.m2v"));
    Drop(*Form1, {QUrl::fromLocalFile(QString::fromStdString(dir.path()))});
    QCOMPARE(Form1->CurrentPath(), dir.path());
  }

  // The first browse selects a file. The second, cancelled, must leave that choice in Label1 and
  // must have opened with it already selected.
  void browseKeepsTheFileWhenCancelledAndOffersTheLastChoice() {
    TempDir dir;
    tolva::test::WriteText(dir.File("movie.m2v"), "x");
    const QString chosen = QString::fromStdString(dir.File("movie.m2v"));
    ModalCloser closer;
    closer.on_file_dialog = [&](QFileDialog& dialog) {
      // As a user would: type the path into the name box and press Enter.
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      name->setText(chosen);
      QTest::keyClick(name, Qt::Key_Return);
    };
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QCOMPARE(Form1->Label1->text(), chosen);

    QStringList offered;
    closer.on_file_dialog = [&](QFileDialog& dialog) {
      // Read before rejecting: these are the files the dialog opened with, i.e. the last choice.
      offered = dialog.selectedFiles();
      dialog.reject();
    };
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QCOMPARE(Form1->Label1->text(), chosen);
    QCOMPARE(offered, QStringList{chosen});
  }

  void convertsAndRestoresThroughTheWindow() {
    TempDir dir;
    // A Japanese name with a space checks that the path survives the trip from URL to std::string
    // to file access.
    const std::string video = dir.File("映画 movie.m2v");
    const Bytes before = Video();
    tolva::test::WriteFile(video, before);
    ModalCloser closer;
    Drop(*Form1, {QUrl::fromLocalFile(QString::fromStdString(video))});
    // RadioButton5 is the 30fps choice, as the expected status "29.97fpsを30fpsに変換しました" shows.
    QTest::mouseClick(Form1->RadioButton5, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);

    Bytes after = before;
    // 507 is 500 + 7: the same byte in the second header copy Video places at offset 500.
    after[7] = after[507] = 0x25;
    QCOMPARE(tolva::test::ReadFile(video), after);
    QCOMPARE(Form1->PanelText(0), QString("29.97fpsを30fpsに変換しました"));
    QCOMPARE(Form1->Gauge1->Progress(), 100);
    // A conversion shows exactly one box, the completion message; anything more would be an error
    // report.
    QCOMPARE(closer.shown.size(), 1u);
    QCOMPARE(closer.shown[0].text, QString("終わりました"));
    QVERIFY(Form1->Button2->isEnabled());

    // Restore must return every byte to what was written before the conversion.
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QCOMPARE(tolva::test::ReadFile(video), before);
    QCOMPARE(Form1->PanelText(0), QString("復元終了"));
  }

  void convertsARealStreamAndRestoresIt() {
    TempDir dir;
    const std::string video = dir.File("real.m2v");
    const Bytes before =
        tolva::test::ReadFile(std::string(TOLVA_FIXTURES) + "/mpeg2_720x480_2997_16x9.m2v");
    tolva::test::WriteFile(video, before);
    ModalCloser closer;
    Form1->Label1->setText(QString::fromStdString(video));
    // RadioButton3 is the 25fps choice.
    QTest::mouseClick(Form1->RadioButton3, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QCOMPARE(Form1->PanelText(0), QString("29.97fpsを25fpsに変換しました"));
    QCOMPARE(Form1->GetOffsetLine(0), std::string("52"));  // 16:9 and 29.97: 0x34
    const Bytes after = tolva::test::ReadFile(video);
    QCOMPARE(after.size(), before.size());
    for (int i = 1; i < Form1->OffsetLineCount(); ++i) {
      const size_t position = std::stoul(Form1->GetOffsetLine(i));
      QCOMPARE(after[position], uint8_t{0x33});
    }
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QCOMPARE(tolva::test::ReadFile(video), before);
  }

  // The windows made for a user whose locale is English: every caption, status text and message
  // in English, and the same conversion.
  void speakEnglishToAnEnglishUser() {
    // The destructor sets Japanese back even when a failed QCOMPARE returns early from the test,
    // so later tests see the default wording.
    struct BackToJapanese {
      ~BackToJapanese() { tolva::SetLanguage(tolva::Language::kJapanese); }
    } back;
    tolva::SetLanguage(tolva::Language::kEnglish);
    // Captions are set when the windows are made, so the windows are rebuilt after switching
    // language. The framework's own cleanup still runs afterwards and deletes these new ones.
    cleanup();
    init();
    QCOMPARE(Form1->Button1->text(), QString("Browse..."));
    QCOMPARE(Form1->Button2->text(), QString("Run"));
    QCOMPARE(Form1->Button3->text(), QString("Restore"));
    QCOMPARE(Form1->GroupBox1->title(), QString("Frame rate"));
    QCOMPARE(Form1->CheckBox1->text(), QString("Check the rate only"));
    QCOMPARE(Form1->About1->text(), QString("About"));
    QCOMPARE(Form2->windowTitle(), QString("About"));
    QCOMPARE(Form2->Label2->text(), QString("The Tolva team"));
    // Every caption whole in its control with the fonts the machine has: the text, and the
    // room a button's frame or a check box's box takes.
    const std::pair<QAbstractButton*, int> captions[] = {
        {Form1->Button1, 8}, {Form1->Button2, 8}, {Form1->Button3, 8}, {Form1->CheckBox1, 22}};
    // On failure the message names the clipped caption.
    for (const auto& [button, room] : captions) {
      QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + room <= button->width(),
               qPrintable(button->text()));
    }

    TempDir dir;
    const std::string video = dir.File("real.m2v");
    tolva::test::WriteFile(
        video, tolva::test::ReadFile(std::string(TOLVA_FIXTURES) + "/mpeg2_720x480_2997_16x9.m2v"));
    ModalCloser closer;
    Form1->Label1->setText(QString::fromStdString(video));
    QTest::mouseClick(Form1->RadioButton3, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QCOMPARE(Form1->PanelText(0), QString("Converted 29.97fps to 25fps"));
    QCOMPARE(closer.shown.size(), 1u);
    QCOMPARE(closer.shown[0].text, QString("Done."));
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QCOMPARE(Form1->PanelText(0), QString("Restored"));
  }

  // Clicks and key presses on Run and Restore that waited while the operation handled no
  // events start nothing when it ends; one made afterwards does.
  void dropsInputQueuedOnRunAndRestoreDuringAnOperation() {
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    tolva::test::WriteFile(video, Video());
    Form1->Label1->setText(QString::fromStdString(video));
    ModalCloser closer;
    closer.on_message = [&] {
      // While the operation runs, Run and Restore are disabled but the rate choices stay enabled.
      QVERIFY(!Form1->Button2->isEnabled());
      QVERIFY(!Form1->Button3->isEnabled());
      QVERIFY(Form1->RadioButton5->isEnabled());
      for (QPushButton* button : {Form1->Button2, Form1->Button3}) {
        const QPointF centre = QRectF(button->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
          // Posted rather than sent, so the input waits in the queue as a user's clicks would
          // while the operation handles no events.
          QCoreApplication::postEvent(
              button,
              new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier));
        }
        QCoreApplication::postEvent(
            button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(
            button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
      }
    };
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    // Cleared before the queue is processed, so handling the posted input cannot post yet more.
    closer.on_message = nullptr;
    // Delivers whatever posted input is still queued. None of it may start a run or a restore,
    // which the single message and unchanged status confirm.
    QCoreApplication::processEvents();
    QCOMPARE(closer.shown.size(), 1u);  // 終わりました, and nothing after it
    // With the default RadioButton1 checked, the run converts to 23.976fps.
    QCOMPARE(Form1->PanelText(0), QString("29.97fpsを23.976fpsに変換しました"));
    QVERIFY(Form1->Button2->isEnabled());

    QTest::mouseClick(Form1->Button3, Qt::LeftButton);  // a click now does restore
    QCOMPARE(Form1->PanelText(0), QString("復元終了"));
    // Restore brings the file back to the bytes Video produces.
    QCOMPARE(tolva::test::ReadFile(video), Video());
  }

  // Closing the window while an operation runs keeps both windows up until it has ended, its
  // messages shown; then the window closes.
  void closesOnlyOnceTheRunningOperationHasEnded() {
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    tolva::test::WriteFile(video, Video());
    Form1->Label1->setText(QString::fromStdString(video));
    // The about window is opened first so the test can check that it, too, stays up while the
    // operation runs.
    Form1->About1->trigger();
    ModalCloser closer;
    closer.on_message = [&] {
      // The close request arrives mid-operation; both windows must still be visible straight after
      // it.
      Form1->close();
      QVERIFY(Form1->isVisible());
      QVERIFY(Form2->isVisible());
    };
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QCOMPARE(closer.shown.size(), 1u);
    QCOMPARE(closer.shown[0].text, QString("終わりました"));
    // Once the operation has ended and its box is gone, the deferred close has taken effect.
    QVERIFY(!Form1->isVisible());
    QCOMPARE(tolva::test::GetBytes(video, 7, 1), Bytes{0x21});  // converted all the way
  }

  void answersEveryDropAsACopy() {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/videos/movie.m2v")});
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(10, 10), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    // A Shift-drag proposes a move. The window must answer every drop as a copy, so the source
    // never deletes the file.
    enter.setDropAction(Qt::MoveAction);  // what a Shift-drag proposes
    QApplication::sendEvent(Form1, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(10, 10), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(Form1, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(Form1->CurrentPath(), std::string("/videos/movie.m2v"));

    // A source offering only MoveAction leaves no copy to answer with.
    QDropEvent move_only(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form1, &move_only);
    QVERIFY(!move_only.isAccepted());  // a source that can only move is refused
  }

  void givesTheFocusBackToTheButtonThatStartedTheOperation() {
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    tolva::test::WriteFile(video, Video());
    Form1->Label1->setText(QString::fromStdString(video));
    // Focus is only tracked in the active window, so the test waits until the main window is
    // active before checking where focus returns.
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    ModalCloser closer;
    Form1->Button2->setFocus();
    QTest::keyClick(Form1->Button2, Qt::Key_Space);
    QCOMPARE(Form1->focusWidget(), static_cast<QWidget*>(Form1->Button2));
    Form1->Button3->setFocus();
    QTest::keyClick(Form1->Button3, Qt::Key_Space);
    // The restore ran on the Space key, so focus is checked after a completed operation, not
    // merely after a keypress.
    QCOMPARE(Form1->PanelText(0), QString("復元終了"));
    QCOMPARE(Form1->focusWidget(), static_cast<QWidget*>(Form1->Button3));
  }

  // With the fonts the machine has: every radio button inside the group box's frame, below its
  // title and crossed by no line, and every caption whole.
  void placesEveryRateInsideTheFrameWithItsCaptionWhole() {
    // The style's own room inside the frame, below the title.
    QStyleOptionGroupBox option;
    // Built from the group box so the style computes the title area with the box's own font and
    // text.
    option.initFrom(Form1->GroupBox1);
    option.text = Form1->GroupBox1->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = Form1->GroupBox1->style()->subControlRect(
        QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, Form1->GroupBox1);
    // contentsRect excludes the frame and the title margin, so a button inside it lies inside the
    // frame.
    const QRect inside = Form1->GroupBox1->contentsRect();
    for (QRadioButton* button :
         {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3, Form1->RadioButton4,
          Form1->RadioButton5, Form1->RadioButton6, Form1->RadioButton7}) {
      const QRect rect = button->geometry();
      QVERIFY2(inside.contains(rect), qPrintable(button->text()));
      QVERIFY2(!rect.intersects(label), qPrintable(button->text()));
      QStyleOptionButton radio;
      radio.initFrom(button);
      // The left edge of the contents rect is where the caption starts, past the indicator. That
      // edge plus the text width must fit in the button's own width, or the caption is clipped.
      const int indicator =
          button->style()->subElementRect(QStyle::SE_RadioButtonContents, &radio, button).left();
      QVERIFY2(indicator + button->fontMetrics().horizontalAdvance(button->text()) <= rect.width(),
               qPrintable(button->text()));
    }
  }

  void checksTheRateOnly() {
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    tolva::test::WriteFile(video, Video());
    Form1->Label1->setText(QString::fromStdString(video));
    // With the check box on, Run only reports the rate: panel 1 shows it, panel 0 stays empty and
    // the file keeps its bytes.
    QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QCOMPARE(Form1->PanelText(1), QString("29.97fps"));
    QCOMPARE(Form1->PanelText(0), QString());
    QCOMPARE(tolva::test::ReadFile(video), Video());
  }

  // A file that does not exist gives one Critical box naming the path, and both buttons are
  // enabled again afterwards, so the window is ready for another try.
  void reportsAnErrorAndGoesOn() {
    TempDir dir;
    const std::string video = dir.File("missing.m2v");
    ModalCloser closer;
    Form1->Label1->setText(QString::fromStdString(video));
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QCOMPARE(closer.shown.size(), 1u);
    QCOMPARE(closer.shown[0].text, QString::fromStdString("ファイル " + video + " は開けません."));
    QCOMPARE(closer.shown[0].icon, QMessageBox::Critical);
    QVERIFY(Form1->Button2->isEnabled());
    QVERIFY(Form1->Button3->isEnabled());
  }

  void startsNoSecondOperationWhileOneRuns() {
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    tolva::test::MakeSparse(video, 10485760 + 100);  // two passes: events are handled between
    ModalCloser closer;
    Form1->Label1->setText(QString::fromStdString(video));
    // Both start true, so if the timer never fires during the operation the checks below fail.
    bool run_enabled = true;
    bool restore_enabled = true;
    // A zero-delay timer fires the next time events are handled, which is between the operation's
    // passes, so it sees the buttons as they are mid-operation.
    QTimer::singleShot(0, [&] {
      run_enabled = Form1->Button2->isEnabled();
      restore_enabled = Form1->Button3->isEnabled();
    });
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QVERIFY(!run_enabled);
    QVERIFY(!restore_enabled);
    // After the operation the controls it disabled are enabled again, and the rate choices and
    // check box remain usable.
    QVERIFY(Form1->Button2->isEnabled());
    QVERIFY(Form1->RadioButton1->isEnabled());
    QVERIFY(Form1->CheckBox1->isEnabled());
  }

  // The menu's second item opens one fixed-size window, and brings it back to the front; Esc
  // closes it.
  void opensOneEditWindowFromTheMenu() {
    QCOMPARE(Form1->PulldownTimeCodes->text(), QString("プルダウン/タイムコード/ヘッダー"));
    EditWindow& form = OpenEditWindow();
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowTitle(), QString("プルダウン/タイムコード/ヘッダー"));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(form.size(), QSize(640, 676));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    // With no file selected, Run is disabled and the label gives the reason; there is nothing to
    // undo either.
    QCOMPARE(form.RunReasonLabel->text(), QString("ファイルが選ばれていません"));
    QVERIFY(!form.RunButton->isEnabled());
    QVERIFY(!form.UndoLastButton->isEnabled());
    OpenEditWindow();
    QCOMPARE(&OpenEditWindow(), &form);
    // Counts edit windows among the top-level widgets; a second OpenEditWindow must not have made
    // another.
    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      windows += qobject_cast<EditWindow*>(widget) != nullptr;
    QCOMPARE(windows, 1);
    // Esc hides the window without deleting it; cleanup still owns and deletes it.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
  }

  // Tab walks the list, the timeline, the summary, the pages and the buttons in order; on a
  // page, the operation comes before its options. Enter runs.
  void walksTheEditWindowByKeys() {
    TempDir dir;
    const std::string video = dir.File("film.m2v");
    tolva::test::WriteFile(video, Film());
    Form1->SetCurrentFile(QString::fromStdString(video));
    EditWindow& form = OpenEditWindow();
    // A file set on the main window appears in the list, and the list holds focus when the window
    // opens.
    QCOMPARE(QApplication::focusWidget(), form.FileList);                      // never nothing
    QVERIFY(form.ApplyRadio->isChecked() && form.TopFirstRadio->isChecked());  // the defaults
    QWidget* chain = form.FileList;
    std::vector<QWidget*> order;
    // Collects the first 14 stops Tab would visit, starting from the list.
    for (int i = 0; i < 14; ++i) {
      order.push_back(chain);
      chain = chain->nextInFocusChain();
      // Skips widgets Tab would pass over: those without tab focus, disabled ones and hidden ones.
      while (!(chain->focusPolicy() & Qt::TabFocus) || !chain->isEnabled() ||
             !chain->isVisibleTo(&form))
        chain = chain->nextInFocusChain();
    }
    // A widget missing from the collected stops gets index 14, the vector's size. A missing widget
    // therefore only passes if it comes last; for example, UndoAllButton absent still ranks after
    // RunButton.
    const auto at = [&](QWidget* widget) {
      return std::find(order.begin(), order.end(), widget) - order.begin();
    };
    const std::vector<QWidget*> expected{form.FileList,    form.AddButton, form.Timeline,
                                         form.SummaryMemo, form.Pages,     form.ApplyRadio,
                                         form.ToRateCombo, form.RunButton, form.UndoAllButton};
    for (size_t i = 1; i < expected.size(); ++i) {
      QVERIFY2(at(expected[i - 1]) < at(expected[i]), qPrintable(QString::number(i)));
    }
    QCOMPARE(form.Timeline->accessibleName(), QString("選んだファイルの時間軸"));
    QCOMPARE(form.ToRateCombo->accessibleName(), QString("宣言するレート"));

    // Page 1 holds the time-code start field. Showing it proves the page switch works before the
    // test returns to page 0.
    form.Pages->setCurrentIndex(1);
    QVERIFY(form.StartEdit->isVisible());
    form.Pages->setCurrentIndex(0);
    ModalCloser closer;
    form.FromRateCombo->setFocus();
    // Enter pressed in a combo box on the page must run the chosen operation, here applying
    // pulldown, which ends with one completion box.
    QTest::keyClick(form.FromRateCombo, Qt::Key_Return);
    QCOMPARE(closer.shown.size(), 1u);
    QCOMPARE(closer.shown[0].text, QString("終わりました"));
    QVERIFY2(
        Contains(form.SummaryMemo->toPlainText(), "取り消せる操作: プルダウンを付ける (29.97fps)"),
        qPrintable(form.SummaryMemo->toPlainText()));

    QVERIFY(form.isVisible());
  }

  // Each operation through the window's controls on the main window's file, undone to the same
  // bytes; the real encoder's telecined stream taken apart and pulled down again.
  void appliesRemovesAndUndoesThroughTheEditWindow() {
    TempDir dir;
    const std::string video = dir.File("telecined.m2v");
    const Bytes before =
        tolva::test::ReadFile(std::string(TOLVA_FIXTURES) + "/mpeg2_352x480_film_pulldown.m2v");
    tolva::test::WriteFile(video, before);
    ModalCloser closer;
    EditWindow& form = OpenEditWindow();
    // Dropping a file on the edit window lists it and selects it, and the summary shows its path
    // and declared rate.
    Drop(form, {QUrl::fromLocalFile(QString::fromStdString(video))});
    QCOMPARE(form.FileList->topLevelItemCount(), 1);
    QCOMPARE(form.FileList->selectedItems().size(), 1);
    QVERIFY(Contains(form.SummaryMemo->toPlainText(), video.c_str()));
    QVERIFY(Contains(form.SummaryMemo->toPlainText(), "宣言されたフレームレート: 29.97fps"));
    // This fixture already repeats fields, so applying pulldown is disabled and its tooltip says
    // why.
    QVERIFY(!form.ApplyRadio->isEnabled());
    QVERIFY(Contains(form.ApplyReason->toolTip(), "フィールドを繰り返しています"));

    Click(form.RemoveRadio);
    // With removal chosen, the target rate combo does not apply and is disabled.
    QVERIFY(!form.ToRateCombo->isEnabled());
    QTest::mouseClick(form.RunButton, Qt::LeftButton);
    QVERIFY(Contains(form.SummaryMemo->toPlainText(), "宣言されたフレームレート: 23.976fps"));
    QVERIFY(form.ApplyRadio->isEnabled());

    Click(form.ApplyRadio);
    // The target rate is chosen by its item data rather than by its position in the list.
    form.ToRateCombo->setCurrentIndex(form.ToRateCombo->findData(4));
    Click(form.BottomFirstRadio);
    // Typed key by key so the edit's change signals fire as they would for a user, re-evaluating
    // whether Run is enabled.
    QTest::keyClicks(form.StartEdit, "01:00:00:00");
    QVERIFY2(form.RunButton->isEnabled(), qPrintable(form.RunReasonLabel->text()));
    QTest::mouseClick(form.RunButton, Qt::LeftButton);
    QVERIFY(Contains(form.SummaryMemo->toPlainText(),
                     "取り消せる操作: プルダウンを付ける (29.97fps、フィールド順 ボトムが先、開始 "
                     "01:00:00:00)"));
    QVERIFY(Contains(form.StatusLabel->text(), "29.97fps"));
    QCOMPARE(form.Gauge->Progress(), 100);
    // Pulldown applied: its button greys and unchecks, and removal is not chosen in its place,
    // so Enter (Run) does nothing no one chose.
    QVERIFY(!form.ApplyRadio->isEnabled() && !form.ApplyRadio->isChecked());
    QVERIFY(form.RemoveRadio->isEnabled() && !form.RemoveRadio->isChecked());
    QVERIFY(!form.RunButton->isEnabled());

    // Undo last takes back the applied pulldown, leaving the file at 23.976fps after the removal.
    QTest::mouseClick(form.UndoLastButton, Qt::LeftButton);
    QVERIFY(Contains(form.SummaryMemo->toPlainText(), "宣言されたフレームレート: 23.976fps"));
    // Undo all reverses the removal too, restoring the fixture's bytes, after which nothing is
    // left to undo.
    QTest::mouseClick(form.UndoAllButton, Qt::LeftButton);
    QCOMPARE(tolva::test::ReadFile(video), before);
    QVERIFY(!form.UndoLastButton->isEnabled());
    QVERIFY(!form.UndoAllButton->isEnabled());
    for (const Shown& shown : closer.shown) QCOMPARE(shown.text, QString("終わりました"));
    // Four operations (removal, application, undo last, undo all), each ending with one completion
    // box.
    QCOMPARE(closer.shown.size(), 4u);
  }

  // A transport stream without one of its video packets: a gap in the video.
  static Bytes LostPacket() {
    // 188 bytes is the MPEG transport stream packet size.
    constexpr size_t kPacket = 188;
    constexpr size_t kLost = 300;
    Bytes file = tolva::test::ReadFile(std::string(TOLVA_FIXTURES) + "/mpeg2_1280x720_5994.ts");
    // Packet 300 starts at 300 × 188 = 56400, so bytes 56400 to 56587 are erased, leaving the
    // following packets aligned.
    const auto lost = file.begin() + static_cast<std::ptrdiff_t>(kLost * kPacket);  // PID 0x100
    file.erase(lost, lost + kPacket);
    return file;
  }

  // Every control the keyboard reaches has a name a screen reader can say: its caption, or the
  // label placed for it.
  void namesEveryControlForScreenReaders() {
    EditWindow& form = OpenEditWindow();
    // Each page is shown in turn, because controls on hidden pages are not visible to the window.
    for (int page = 0; page < form.Pages->count(); ++page) {
      form.Pages->setCurrentIndex(page);
      for (QWidget* widget : form.findChildren<QWidget*>()) {
        // Only widgets the keyboard can reach on the current page are checked.
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&form)) continue;
        if (widget->parentWidget() != nullptr &&
            qobject_cast<QAbstractScrollArea*>(widget->parentWidget()) != nullptr) {
          continue;  // the viewport of a list or text: its owner carries the name
        }
        QString name = widget->accessibleName();
        // A button's caption counts as its name when no accessible name is set.
        if (const auto* button = qobject_cast<QAbstractButton*>(widget)) name += button->text();
        if (qobject_cast<QTabBar*>(widget) != nullptr) continue;  // named by its tabs
        QVERIFY2(!name.isEmpty(), widget->metaObject()->className());
      }
    }
  }

  // The timeline strip paints the selected file's stretches in their colours: counted in a grab
  // of the strip, not compared pixel for pixel. Several files selected: nothing drawn.
  void drawsTheSelectedFilesTimeline() {
    // Counts the pixels of one colour in an image; it is used instead of a pixel-by-pixel
    // comparison.
    const auto count = [](const QImage& image, uint32_t rgb) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == rgb;
      return n;
    };
    TempDir dir;
    const std::string telecined = dir.File("telecined.m2v");
    const std::string film = dir.File("film.m2v");
    tolva::test::WriteFile(telecined, tolva::test::ReadFile(std::string(TOLVA_FIXTURES) +
                                                            "/mpeg2_352x480_film_pulldown.m2v"));
    tolva::test::WriteFile(film, Film());
    EditWindow& form = OpenEditWindow();
    Drop(form, {QUrl::fromLocalFile(QString::fromStdString(telecined))});
    const QImage pulled = form.Timeline->grab().toImage();
    const uint32_t green = tolva::app::ColourOf(tolva::app::SectionKind::kRepeatedFields);
    const uint32_t blue = tolva::app::ColourOf(tolva::app::SectionKind::kProgressive);
    const int strip = pulled.width() * pulled.height();
    // More than half the strip must be the repeated-fields colour; the message reports the count
    // found.
    QVERIFY2(count(pulled, green) > strip / 2, qPrintable(QString::number(count(pulled, green))));
    Drop(form, {QUrl::fromLocalFile(QString::fromStdString(film))});
    const QImage plain = form.Timeline->grab().toImage();
    // The film stream has no repeated fields, so its strip shows none of that colour and mostly
    // the progressive colour.
    QCOMPARE(count(plain, green), 0);
    QVERIFY(count(plain, blue) > strip / 2);
    // With both files selected the strip draws neither colour, and the summary reports two files.
    form.FileList->selectAll();
    const QImage none = form.Timeline->grab().toImage();
    QCOMPARE(count(none, green) + count(none, blue), 0);
    QVERIFY(Contains(form.SummaryMemo->toPlainText(), "2 ファイルを選んでいます"));
  }

  // What the file cannot take is disabled before any click, with the reason.
  void disablesWhatTheFileCannotTakeWithTheReason() {
    tolva::test::StreamBuilder mpeg1;
    mpeg1.Sequence(4, false).Gop().Picture({}, false);
    const struct {
      const char* name;
      std::optional<Bytes> video;
      bool apply, remove, time_codes;
      const char* reason;
    } cases[] = {
        {"MPEG-1", mpeg1.bytes(), false, false, true, "MPEG-1"},
        {"a transport stream that lost a video packet", LostPacket(), false, false, false,
         "途切れ"},
    };
    EditWindow& form = OpenEditWindow();
    // Each case gets its own TempDir. SetCurrentFile on the main window updates the edit window
    // without any click, so the checks see what is disabled before any click.
    for (const auto& c : cases) {
      TempDir dir;
      const std::string video = dir.File("video");
      tolva::test::WriteFile(video, *c.video);
      Form1->SetCurrentFile(QString::fromStdString(video));
      QVERIFY2(form.ApplyRadio->isEnabled() == c.apply, c.name);
      QVERIFY2(form.RemoveRadio->isEnabled() == c.remove, c.name);
      QVERIFY2(form.TimeCodesTitle->isEnabled() == c.time_codes, c.name);
      QVERIFY2(Contains(form.ApplyReason->toolTip(), c.reason), c.name);
      // Pulldown stays the chosen operation, so Run is disabled and its label repeats the file's
      // reason.
      QVERIFY2(!form.RunButton->isEnabled(), c.name);  // pulldown is chosen
      QVERIFY2(Contains(form.RunReasonLabel->text(), c.reason), c.name);
      // Only reading the file must leave its bytes untouched.
      QCOMPARE(tolva::test::ReadFile(video), *c.video);
    }
    form.Pages->setCurrentIndex(1);
    // On the time-code page Run stays disabled, because the broken stream takes no time codes
    // either.
    QVERIFY(!form.RunButton->isEnabled());  // the broken stream takes no time codes either
    // A start time is entered before the files are removed, so the reason must fall back to no
    // file even with text in the field.
    form.StartEdit->setText("99");
    form.FileList->selectAll();
    QTest::mouseClick(form.RemoveFilesButton, Qt::LeftButton);
    QCOMPARE(form.FileList->topLevelItemCount(), 0);
    QCOMPARE(form.RunReasonLabel->text(), QString("ファイルが選ばれていません"));
  }

  // While one window's operation runs, the other's operation buttons wait, and the other way
  // round.
  void runsOneOperationAtATimeAcrossTheWindows() {
    TempDir dir;
    const std::string video = dir.File("film.m2v");
    tolva::test::WriteFile(video, Film());
    ModalCloser closer;
    Form1->SetCurrentFile(QString::fromStdString(video));
    EditWindow& form = OpenEditWindow();
    std::vector<bool> enabled;
    // Snapshots both windows' operation buttons while the edit window's run is mid-way.
    closer.on_message = [&] {
      enabled = {Form1->Button2->isEnabled(), Form1->Button3->isEnabled(),
                 form.RunButton->isEnabled(), form.UndoLastButton->isEnabled()};
    };
    // The edit window's Run applies pulldown to the film stream; each window must have disabled
    // its buttons during it.
    QTest::mouseClick(form.RunButton, Qt::LeftButton);
    QCOMPARE(enabled, (std::vector<bool>{false, false, false, false}));
    QVERIFY(Form1->Button2->isEnabled());
    QVERIFY(form.UndoLastButton->isEnabled());

    QString reason;
    closer.on_message = [&] {
      enabled = {form.RunButton->isEnabled(), form.UndoLastButton->isEnabled(),
                 form.UndoAllButton->isEnabled()};
      reason = form.RunReasonLabel->text();
    };
    // RadioButton2 is the rate that makes the conversion declare 24fps.
    QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);  // declares 24
    QCOMPARE(enabled, (std::vector<bool>{false, false, false}));
    // The edit window says why its buttons wait while the main window's conversion runs.
    QCOMPARE(reason, QString("ほかの操作が終わるのを待っています"));
    // The conversion changed the file: the window reads it again.
    QTRY_VERIFY(Contains(form.SummaryMemo->toPlainText(), "宣言されたフレームレート: 24fps"));
    QVERIFY(form.UndoLastButton->isEnabled());
  }

  void showsTheAboutWindowOnceCentredThenWhereItWas() {
    Form1->move(300, 200);
    Form1->About1->trigger();
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->windowTitle(), QString("バージョン情報"));
    // The about window has a fixed designed size.
    QCOMPARE(Form2->size(), QSize(351, 100));
    QCOMPARE(Form2->Label1->text(), QString("Tolva v" TOLVA_VERSION));
    QCOMPARE(Form2->Label3->text(), QString::fromUtf8(tolva::app::kManualLinkCaption));
    QVERIFY(Form2->ManualUrl().isLocalFile());
    QVERIFY(Form2->ManualUrl().toLocalFile().endsWith("/doc/manual.ja.html"));
    // The manual link shows the pointing-hand cursor, so it looks clickable.
    QCOMPARE(Form2->Label3->cursor().shape(), Qt::PointingHandCursor);
    const QRect main = Form1->frameGeometry();
    // Centred on the main window's frame: left = main left + (main width − about width) / 2, and
    // the same for the top.
    const QPoint centred(main.left() + (main.width() - Form2->frameGeometry().width()) / 2,
                         main.top() + (main.height() - Form2->frameGeometry().height()) / 2);
    QCOMPARE(Form2->frameGeometry().topLeft(), centred);

    Form2->move(10, 20);
    const QPoint moved = Form2->pos();
    // The window is already visible, so triggering About again must not move it.
    Form1->About1->trigger();  // visible already: nothing changes
    QCOMPARE(Form2->pos(), moved);
    Form2->close();
    QVERIFY(!Form2->isVisible());
    // Reopened after closing, it keeps the position it was moved to and is not centred again.
    Form1->About1->trigger();
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->pos(), moved);
  }

  void neverPlacesTheAboutWindowAtANegativePosition() {
    // Centring on a main window at (-400, -300) would put the about window at negative
    // coordinates; both must come out at zero or more.
    Form1->move(-400, -300);
    Form1->About1->trigger();
    QVERIFY(Form2->pos().x() >= 0);
    QVERIFY(Form2->pos().y() >= 0);
  }
};

// QTEST_MAIN makes the QApplication and runs the test slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AppTest)
#include "app_test.moc"
