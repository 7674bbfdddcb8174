#include "app/qt/edit_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "analysis/frame_rate_table.h"
#include "app/edit_window_layout.h"
#include "app/qt/file_drop.h"
#include "app/qt/gauge.h"
#include "app/qt/window_font.h"
#include "app/window_texts.h"

namespace tolva::qt {

namespace {

QString Text(const char* japanese) { return QString::fromUtf8(Tr(japanese)); }

// Controls lie at their designed place within the window, whatever their parent.
template <typename Widget, typename... Args>
Widget* Place(QWidget* window, QWidget* parent, const app::DesignRect& rect, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)..., parent);
  const QPoint at = parent == window ? QPoint(rect.left, rect.top)
                                     : parent->mapFrom(window, QPoint(rect.left, rect.top));
  widget->setGeometry(at.x(), at.y(), rect.width, rect.height);
  return widget;
}

QLabel* Caption(QWidget* window, QWidget* parent, const app::DesignRect& rect,
                const char* japanese) {
  auto* label = Place<QLabel>(window, parent, rect, Text(japanese));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A reason in one line: cut with an ellipsis where it is longer, whole in the tooltip.
void ShowReason(QLabel& label, const std::string& reason) {
  const QString text = QString::fromStdString(reason).replace(QStringLiteral("\r\n"), " ");
  label.setText(label.fontMetrics().elidedText(text, Qt::ElideRight, label.width()));
  label.setToolTip(text);
}

}  // namespace

EditWindow::EditWindow(app::MainForm& main, const QWidget& main_window)
    : QDialog(nullptr), EditForm(main), main_window_(main_window) {
  setWindowTitle(Text(app::kPulldownTimeCodesCaption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setModal(false);
  setFont(WindowFont());
  setWindowIcon(QIcon(QStringLiteral(":/icons/tolva.xpm")));
  setFixedSize(app::kEditClientWidth, app::kEditClientHeight);
  setAcceptDrops(true);
  CreateControls();
  ConnectHandlers();
}

void EditWindow::CreateControls() {
  FileLabel = Place<QLabel>(this, this, app::kFileRect);
  FileLabel->setTextFormat(Qt::PlainText);  // a path is text, never markup
  FileLabel->setAutoFillBackground(true);
  QPalette label_palette = FileLabel->palette();
  label_palette.setColor(QPalette::Window, label_palette.color(QPalette::HighlightedText));
  FileLabel->setPalette(label_palette);
  SummaryMemo = Place<QPlainTextEdit>(this, this, app::kSummaryRect);
  SummaryMemo->setReadOnly(true);
  SummaryMemo->setFocusPolicy(Qt::NoFocus);

  OperationGroup =
      Place<QGroupBox>(this, this, app::kOperationGroupRect, Text(app::kOperationGroupCaption));
  ApplyRadio = Place<QRadioButton>(this, OperationGroup, app::kApplyRect, Text(app::kApplyCaption));
  ToRateLabel = Caption(this, OperationGroup, app::kToRateLabelRect, app::kToRateCaption);
  ToRateCombo = Place<QComboBox>(this, OperationGroup, app::kToRateRect);
  ApplyReason = Place<QLabel>(this, OperationGroup, app::kApplyReasonRect);
  RemoveRadio =
      Place<QRadioButton>(this, OperationGroup, app::kRemoveRect, Text(app::kRemoveCaption));
  RemoveReason = Place<QLabel>(this, OperationGroup, app::kRemoveReasonRect);
  TimeCodesRadio =
      Place<QRadioButton>(this, OperationGroup, app::kTimeCodesRect, Text(app::kTimeCodesCaption));
  TimeCodesReason = Place<QLabel>(this, OperationGroup, app::kTimeCodesReasonRect);
  ApplyRadio->setChecked(true);

  OptionsGroup =
      Place<QGroupBox>(this, this, app::kOptionsGroupRect, Text(app::kOptionsGroupCaption));
  Caption(this, OptionsGroup, app::kFromRateLabelRect, app::kFromRateCaption);
  FromRateCombo = Place<QComboBox>(this, OptionsGroup, app::kFromRateRect);
  Caption(this, OptionsGroup, app::kFieldOrderLabelRect, app::kFieldOrderCaption);
  TopFirstRadio =
      Place<QRadioButton>(this, OptionsGroup, app::kTopFirstRect, Text(app::kTopFirstCaption));
  BottomFirstRadio = Place<QRadioButton>(this, OptionsGroup, app::kBottomFirstRect,
                                         Text(app::kBottomFirstCaption));
  TopFirstRadio->setChecked(true);
  Caption(this, OptionsGroup, app::kDropFrameLabelRect, app::kDropFrameCaption);
  DropFrameCombo = Place<QComboBox>(this, OptionsGroup, app::kDropFrameRect);
  Caption(this, OptionsGroup, app::kStartLabelRect, app::kStartCaption);
  StartEdit = Place<QLineEdit>(this, OptionsGroup, app::kStartRect);
  StartEdit->setPlaceholderText(QStringLiteral("HH:MM:SS:FF"));
  Caption(this, OptionsGroup, app::kStartHintRect, app::kStartHint);

  FromRateCombo->addItem(Text(app::kAsDeclaredCaption), 0);
  for (const FrameRate& rate : kFrameRates) {
    ToRateCombo->addItem(QString::fromUtf8(rate.name), rate.code);
    FromRateCombo->addItem(QString::fromUtf8(rate.name), rate.code);
  }
  ToRateCombo->setCurrentIndex(ToRateCombo->findData(4));  // 29.97, the usual target
  for (const char* choice : app::kDropFrameChoices) DropFrameCombo->addItem(Text(choice));

  RunButton = Place<QPushButton>(this, this, app::kRunRect, Text(app::kRunCaption));
  UndoLastButton = Place<QPushButton>(this, this, app::kUndoLastRect, Text(app::kUndoLastCaption));
  UndoAllButton = Place<QPushButton>(this, this, app::kUndoAllRect, Text(app::kUndoAllCaption));
  // Enter runs, wherever the focus is; Space presses the focused button.
  RunButton->setDefault(true);
  for (QPushButton* button : {RunButton, UndoLastButton, UndoAllButton}) {
    button->setAutoDefault(false);
  }
  Gauge = Place<TGauge>(this, this, app::kEditGaugeRect);
  StatusLabel = Place<QLabel>(this, this, app::kStatusRect);
  StatusLabel->setTextFormat(Qt::PlainText);
  RunReasonLabel = Place<QLabel>(this, this, app::kRunReasonRect);
  RunReasonLabel->setTextFormat(Qt::PlainText);
  RunReasonLabel->setWordWrap(true);
  RunReasonLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (QLabel* reason : {ApplyReason, RemoveReason, TimeCodesReason}) {
    reason->setTextFormat(Qt::PlainText);
    reason->setEnabled(false);  // drawn greyed, as the choice it explains
  }

  QWidget::setTabOrder(ApplyRadio, ToRateCombo);
  QWidget::setTabOrder(ToRateCombo, RemoveRadio);
  QWidget::setTabOrder(RemoveRadio, TimeCodesRadio);
  QWidget::setTabOrder(TimeCodesRadio, FromRateCombo);
  QWidget::setTabOrder(FromRateCombo, TopFirstRadio);
  QWidget::setTabOrder(TopFirstRadio, BottomFirstRadio);
  QWidget::setTabOrder(BottomFirstRadio, DropFrameCombo);
  QWidget::setTabOrder(DropFrameCombo, StartEdit);
  QWidget::setTabOrder(StartEdit, RunButton);
  QWidget::setTabOrder(RunButton, UndoLastButton);
  QWidget::setTabOrder(UndoLastButton, UndoAllButton);
}

void EditWindow::ConnectHandlers() {
  const auto changed = [this] { Dispatch([this] { ChoicesChanged(); }); };
  for (QRadioButton* radio : {ApplyRadio, RemoveRadio, TimeCodesRadio, TopFirstRadio}) {
    connect(radio, &QRadioButton::toggled, this, changed);
  }
  for (QComboBox* combo : {ToRateCombo, FromRateCombo, DropFrameCombo}) {
    connect(combo, &QComboBox::currentIndexChanged, this, changed);
  }
  connect(StartEdit, &QLineEdit::textChanged, this, changed);
  connect(RunButton, &QPushButton::clicked, this, [this] { Dispatch([this] { RunClick(); }); });
  connect(UndoLastButton, &QPushButton::clicked, this,
          [this] { Dispatch([this] { UndoLastClick(); }); });
  connect(UndoAllButton, &QPushButton::clicked, this,
          [this] { Dispatch([this] { UndoAllClick(); }); });
}

void EditWindow::ShowOrRaise() {
  if (isVisible()) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return;
  }
  show();
  if (!placed_) {
    // Centred over the main window the first time (the frame's size is known once shown), then
    // where the user left it.
    const QRect outer = main_window_.frameGeometry();
    const QSize own = frameGeometry().size();
    move(std::max(0, outer.left() + (outer.width() - own.width()) / 2),
         std::max(0, outer.top() + (outer.height() - own.height()) / 2));
    placed_ = true;
  }
  raise();
  activateWindow();
  ApplyRadio->setFocus(Qt::OtherFocusReason);
  Dispatch([this] { FormShow(); });
}

void EditWindow::WMDropFiles(const QMimeData& drop) {
  const QString file = DroppedFile(drop);
  if (!file.isEmpty()) SetCurrentFile(file.toStdString());
}

app::PulldownChoices EditWindow::Choices() const {
  app::PulldownChoices choices;
  choices.operation = RemoveRadio->isChecked()      ? app::PulldownOperation::kRemove
                      : TimeCodesRadio->isChecked() ? app::PulldownOperation::kTimeCodes
                                                    : app::PulldownOperation::kApply;
  choices.to_code = ToRateCombo->currentData().toInt();
  if (const int from = FromRateCombo->currentData().toInt(); from != 0) choices.from_code = from;
  choices.top_field_first = TopFirstRadio->isChecked();
  choices.drop_frame = static_cast<DropFrame>(std::max(0, DropFrameCombo->currentIndex()));
  choices.start = StartEdit->text().toStdString();
  return choices;
}

void EditWindow::ShowFile(const std::string& path) {
  FileLabel->setText(QString::fromStdString(path));
}

void EditWindow::ShowSummary(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) {
    text << QString::fromStdString(line).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  }
  SummaryMemo->setPlainText(text.join('\n'));
}

void EditWindow::ShowStates(const app::PulldownControlStates& states) {
  const struct {
    QRadioButton* radio;
    QLabel* reason;
    const app::OperationChoice& choice;
  } operations[] = {{ApplyRadio, ApplyReason, states.apply},
                    {RemoveRadio, RemoveReason, states.remove},
                    {TimeCodesRadio, TimeCodesReason, states.time_codes}};
  for (const auto& operation : operations) {
    operation.radio->setEnabled(operation.choice.available);
    ShowReason(*operation.reason, operation.choice.reason);
  }
  for (QWidget* option :
       {static_cast<QWidget*>(ToRateLabel), static_cast<QWidget*>(ToRateCombo),
        static_cast<QWidget*>(FromRateCombo), static_cast<QWidget*>(TopFirstRadio),
        static_cast<QWidget*>(BottomFirstRadio)}) {
    option->setEnabled(states.pulldown_options);
  }
  RunButton->setEnabled(states.run.available);
  RunReasonLabel->setText(QString::fromStdString(states.run.reason));
  UndoLastButton->setEnabled(states.undo);
  UndoAllButton->setEnabled(states.undo);
}

void EditWindow::ShowStatus(const std::string& text) {
  StatusLabel->setText(QString::fromStdString(text).replace(QStringLiteral("\r\n"), " "));
}

void EditWindow::SetProgress(int percent) { Gauge->SetProgress(percent); }

// The same boxes as the main window's, so that a message reads alike in either window.
void EditWindow::ShowErrorReport(const std::string& message) { Main().ShowErrorReport(message); }

void EditWindow::ShowMessage(const std::string& text) { Main().ShowMessage(text); }

void EditWindow::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Input that waited during the operation is handled while every button is still disabled.
void EditWindow::DropQueuedInput() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void EditWindow::QueueRefresh() {
  QTimer::singleShot(0, this, [this] { Dispatch([this] { RefreshIfStale(); }); });
}

void EditWindow::HideNow() { hide(); }

void EditWindow::reject() {
  if (FormCloseQuery()) QDialog::reject();
}

void EditWindow::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormHide();
  QDialog::closeEvent(event);
}

void EditWindow::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(*event); }

void EditWindow::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(*event); }

void EditWindow::dropEvent(QDropEvent* event) {
  if (AcceptAsCopy(*event)) Dispatch([&] { WMDropFiles(*event->mimeData()); });
}

}  // namespace tolva::qt
