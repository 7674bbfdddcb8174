#include "app/qt/Unit1.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "analysis/frame_rate_table.h"
#include "app/qt/Unit2.h"
#include "app/qt/file_drop.h"
#include "app/qt/gauge.h"
#include "app/qt/window_font.h"
#include "app/window_layout.h"
#include "app/window_texts.h"
#include "operation/error_report.h"

tolva::qt::TForm1* Form1 = nullptr;

namespace tolva::qt {

namespace {

const QString kTitle = QString::fromUtf8(app::kApplicationTitle);

// A message box narrower than this has its caption cut by window managers, beside their
// title-bar buttons.
constexpr int kMessageBoxMinimumWidth = 240;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

void MakeRoomForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(
      new QSpacerItem(kMessageBoxMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
      grid->rowCount(), 0, 1, grid->columnCount());
}

// CR LF breaks the line in a message box.
QString MessageText(const std::string& text) {
  return FromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

template <typename Widget, typename... Args>
Widget* Place(QWidget* parent, const app::DesignRect& rect, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)..., parent);
  widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
  return widget;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(kTitle);
  setFont(WindowFont());
  setWindowIcon(QIcon(QStringLiteral(":/icons/tolva.xpm")));
  // Fixed size, no maximise button; CustomizeWindowHint makes the window manager take the
  // buttons named here instead of its defaults.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  auto* client = new QWidget(this);
  client->setFixedSize(app::kMainClientWidth, app::kMainClientHeight - app::kStatusBar1Rect.height);
  setCentralWidget(client);
  CreateControls(client);

  About1 = menuBar()->addAction(QString::fromUtf8(Tr(app::kAboutMenuCaption)));
  connect(About1, &QAction::triggered, this, [this] { Dispatch([this] { About1Click(); }); });
  PulldownTimeCodes = menuBar()->addAction(QString::fromUtf8(Tr(app::kPulldownTimeCodesCaption)));
  connect(PulldownTimeCodes, &QAction::triggered, this,
          [this] { Dispatch([this] { PulldownTimeCodesClick(); }); });

  StatusBar1 = statusBar();
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setFixedHeight(app::kStatusBar1Rect.height);
  for (QLabel*& panel : panels_) {
    panel = new QLabel(StatusBar1);
    panel->setTextFormat(Qt::PlainText);
    panel->setFixedWidth(app::kStatusPanelWidth);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);  // the two panels told apart
    StatusBar1->addWidget(panel);
  }

  layout()->setSizeConstraint(QLayout::SetFixedSize);
  FormCreate();
}

void TForm1::CreateControls(QWidget* client) {
  Label1 = Place<QLabel>(client, app::kLabel1Rect);
  Label1->setTextFormat(Qt::PlainText);  // a path is text, never markup
  Label1->setAutoFillBackground(true);
  QPalette label_palette = Label1->palette();
  label_palette.setColor(QPalette::Window, label_palette.color(QPalette::HighlightedText));
  Label1->setPalette(label_palette);

  Button1 =
      Place<QPushButton>(client, app::kButton1Rect, QString::fromUtf8(Tr(app::kBrowseCaption)));
  Button2 = Place<QPushButton>(client, app::kButton2Rect, QString::fromUtf8(Tr(app::kRunCaption)));
  GroupBox1 = Place<QGroupBox>(client, app::kGroupBox1Rect,
                               QString::fromUtf8(Tr(app::kFrameRateGroupCaption)));

  QRadioButton* rates[7];
  for (const FrameRate& rate : kFrameRates) {
    rates[rate.code - 1] = new QRadioButton(QString::fromUtf8(rate.caption), GroupBox1);
  }
  PlaceRateButtons(rates);
  RadioButton1 = rates[0];
  RadioButton2 = rates[1];
  RadioButton3 = rates[2];
  RadioButton4 = rates[3];
  RadioButton5 = rates[4];
  RadioButton6 = rates[5];
  RadioButton7 = rates[6];
  RadioButton1->setChecked(true);

  CheckBox1 =
      Place<QCheckBox>(client, app::kCheckBox1Rect, QString::fromUtf8(Tr(app::kCheckOnlyCaption)));
  Button3 =
      Place<QPushButton>(client, app::kButton3Rect, QString::fromUtf8(Tr(app::kRestoreCaption)));
  Gauge1 = Place<TGauge>(client, app::kGauge1Rect);

  for (QPushButton* button : {Button1, Button2, Button3}) button->setAutoDefault(false);
  QWidget::setTabOrder(Button1, Button2);
  QWidget::setTabOrder(Button2, RadioButton1);
  QWidget::setTabOrder(RadioButton7, CheckBox1);
  QWidget::setTabOrder(CheckBox1, Button3);

  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setWindowTitle(QString());

  connect(Button1, &QPushButton::clicked, this, [this] { Dispatch([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { Dispatch([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { Dispatch([this] { Button3Click(); }); });
}

void TForm1::PlaceRateButtons(QRadioButton* const (&rates)[7]) {
  using app::kRateHeight;
  using app::kRateWidths;
  // Styles draw the title above the frame and the frame's top line lower than the designed
  // 16: the buttons start below that line, and never right of the frame's inner edge.
  // When that leaves less height than designed, the buttons move closer together.
  const QRect inside = GroupBox1->contentsRect();
  const int top = std::max(app::kRateTop, inside.top() + 1);
  const int left = std::max(app::kRateLeft, inside.left() + 1);
  const int room = inside.right() - left;
  const int step = std::clamp((inside.bottom() + 1 - top - kRateHeight) / 6, 1, app::kRateStep);
  for (int i = 0; i < 7; ++i) {
    // Fonts other than the designed one run wider: a caption takes the group's width rather
    // than be cut.
    const int width = app::RateButtonWidth(rates[i]->sizeHint().width(), kRateWidths[i], room);
    rates[i]->setGeometry(left, top + i * step, std::min(width, room), kRateHeight);
  }
}

void TForm1::FormCreate() { setAcceptDrops(true); }

void TForm1::Button1Click() {
  if (!last_chosen_file_.isEmpty()) OpenDialog1->selectFile(last_chosen_file_);
  const int answer = OpenDialog1->exec();
  // Qt's own dialog can leave the completion list of its file-name box on the screen when Enter
  // closed it; the list goes with the dialog, however the file was chosen.
  for (QCompleter* completer : OpenDialog1->findChildren<QCompleter*>()) {
    if (completer->popup() != nullptr) completer->popup()->hide();
  }
  if (answer != QDialog::Accepted) return;
  const QStringList chosen = OpenDialog1->selectedFiles();
  if (chosen.isEmpty()) return;
  last_chosen_file_ = chosen.first();
  SetCurrentFile(last_chosen_file_);
}

void TForm1::About1Click() {
  if (Form2 == nullptr || Form2->isVisible()) return;  // also when minimised
  Form2->ShowFirstTimeCentredOver(*this);
}

void TForm1::WMDropFiles(const QMimeData& drop) {
  const QString file = DroppedFile(drop);
  if (!file.isEmpty()) SetCurrentFile(file);  // a file of any type, or a folder
}

void TForm1::SetCurrentFile(const QString& path) { MainForm::SetCurrentFile(path.toStdString()); }

void TForm1::ShowCurrentFile(const std::string& path) {
  Label1->setText(QString::fromStdString(path));
}

void TForm1::EnableOperationButtons(bool enabled) {
  Button2->setEnabled(enabled);
  Button3->setEnabled(enabled);
}

// Input that waited while the operation handled no events (clicks and keys on Run or Restore
// among it) is handled now, while both are still disabled, so that none of it starts another
// operation.
void TForm1::DropQueuedInput() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TForm1::FocusOperationButton(app::OperationButton button) {
  (button == app::OperationButton::kRun ? Button2 : Button3)->setFocus(Qt::OtherFocusReason);
}

void TForm1::CloseNow() { close(); }

void TForm1::ShowErrorReport(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, kTitle, MessageText(ErrorReportText(message)),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  MakeRoomForCaption(box);
  box.exec();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(*event); }

void TForm1::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(*event); }

void TForm1::dropEvent(QDropEvent* event) {
  if (AcceptAsCopy(*event)) Dispatch([&] { WMDropFiles(*event->mimeData()); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // An operation is never cut short, nor its messages lost: the windows stay until it has
  // ended, and then the program ends.
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // Closing the main window ends the program, About window or not.
  event->accept();
  QCoreApplication::quit();
}

QString TForm1::PanelText(int panel) const { return panels_[panel]->text(); }

void TForm1::ShowPanelText(int panel, const std::string& text) {
  panels_[panel]->setText(FromUtf8(text));
}

void TForm1::SetProgress(int percent) { Gauge1->SetProgress(percent); }

void TForm1::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, kTitle, MessageText(text), QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);  // centred on the screen, like no parent
  MakeRoomForCaption(box);
  box.exec();
}

void TForm1::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool TForm1::IsRateButtonChecked(int code) const {
  const QRadioButton* const buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4,
                                         RadioButton5, RadioButton6, RadioButton7};
  return buttons[code - 1]->isChecked();
}

bool TForm1::IsCheckOnly() const { return CheckBox1->isChecked(); }

std::string TForm1::CurrentPath() const { return Label1->text().toStdString(); }

}  // namespace tolva::qt
