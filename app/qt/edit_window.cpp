/*
 * Builds the edit window on the toolkit and answers what the shared edit logic asks of it. It lays
 * out the file list, the timeline, the summary, three pages of options and the operation buttons,
 * and sends each user action through Dispatch to the logic's handlers. The logic hands back rows,
 * a summary, control states and progress, which the Show methods display. Choices reads every
 * control into one set of choices. The showing_rows_ flag keeps the list's own selection signals
 * from reaching the logic while the window rebuilds or reselects rows.
 */
#include "app/qt/edit_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <climits>

#include "analysis/frame_rate_table.h"
#include "app/edit_window_layout.h"
#include "app/qt/file_drop.h"
#include "app/qt/gauge.h"
#include "app/qt/timeline_strip.h"
#include "app/qt/window_font.h"
#include "app/window_texts.h"
#include "operation/video_files.h"

namespace tolva::qt {

namespace {

// Each item carries its row's id in column 0 under this role; sorting, selection and reselection
// all find rows by it.
constexpr int kIdRole = Qt::UserRole;

// A caption through Tr, read as UTF-8.
QString Text(const char* japanese) { return QString::fromUtf8(Tr(japanese)); }

// One-line text: each CR LF becomes a space, so a message of several lines fits a label; e.g.
// "A\r\nB" shows as "A B".
QString Plain(const std::string& text) {
  return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// Controls lie at their designed place within their parent.
template <typename Widget, typename... Args>
Widget* Place(QWidget* parent, const app::DesignRect& rect, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)..., parent);
  widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
  return widget;
}

// A label and the control it names: the control's accessible name is the label's text.
QLabel* Caption(QWidget* parent, const app::DesignRect& rect, const char* japanese,
                QWidget* named = nullptr) {
  // setBuddy ties the label to its control for keyboard mnemonics, and the accessible name copies
  // the label's text, so both read the same caption.
  auto* label = Place<QLabel>(parent, rect, Text(japanese));
  label->setTextFormat(Qt::PlainText);
  if (named != nullptr) {
    label->setBuddy(named);
    named->setAccessibleName(label->text());
  }
  return label;
}

QLabel* ReasonLabel(QWidget* parent, const app::DesignRect& rect) {
  auto* label = Place<QLabel>(parent, rect);
  label->setTextFormat(Qt::PlainText);
  label->setEnabled(false);  // drawn greyed, as the choice it explains
  return label;
}

// A reason in one line: cut with an ellipsis where it is longer, whole in the tooltip.
void ShowReason(QLabel& label, const std::string& reason) {
  const QString text = Plain(reason);
  // elidedText fits the text to the label's present width, so the label must already have its
  // geometry, which Place sets before any reason is shown.
  label.setText(label.fontMetrics().elidedText(text, Qt::ElideRight, label.width()));
  label.setToolTip(text);
  label.setAccessibleDescription(text);
}

// A row of the file list, ordered as the logic orders rows by the column sorted.
class FileItem : public QTreeWidgetItem {
 public:
  // Column 0 holds the row id and the full path as its tooltip; every column's text is taken from
  // the row as given.
  FileItem(const app::EditForm& form, const app::FileRow& row) : form_(form) {
    setData(0, kIdRole, row.id);
    for (int c = 0; c < app::kRowColumns; ++c) setText(c, QString::fromStdString(row.columns[c]));
    setToolTip(0, QString::fromStdString(row.path));
  }

  // Ordering is asked of the logic: both ids are looked up in the form's rows and compared by
  // RowLess for the sorted column. When either id is no longer known, the toolkit's own text
  // comparison stands in; with no tree, column 0 is used.
  bool operator<(const QTreeWidgetItem& other) const override {
    const app::FileRow* a = form_.RowById(data(0, kIdRole).toInt());
    const app::FileRow* b = form_.RowById(other.data(0, kIdRole).toInt());
    if (a == nullptr || b == nullptr) return QTreeWidgetItem::operator<(other);
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    return app::RowLess(*a, *b, static_cast<app::RowColumn>(column));
  }

 private:
  // The window's own logic, asked for both rows at every comparison.
  const app::EditForm& form_;
};

}  // namespace

// No parent: a separate top-level window; main_window_ is used to place it beside the main window.
EditWindow::EditWindow(app::MainForm& main, const QWidget& main_window)
    : QDialog(nullptr), EditForm(main), main_window_(main_window) {
  setWindowTitle(Text(app::kPulldownTimeCodesCaption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Modeless, so the main window stays usable while this one is open.
  setModal(false);
  setFont(WindowFont());
  setWindowIcon(QIcon(QStringLiteral(":/icons/tolva.xpm")));
  // Fixed size, as every control lies at a designed rectangle.
  setFixedSize(app::kEditClientWidth, app::kEditClientHeight);
  setAcceptDrops(true);
  CreateControls();
  // After CreateControls, since the connections need the pointers it sets.
  ConnectHandlers();
}

void EditWindow::CreateControls() {
  FileList = Place<QTreeWidget>(this, app::kFileListRect);
  Caption(this, app::kFilesLabelRect, app::kFilesCaption, FileList);
  FileList->setColumnCount(app::kRowColumns);
  QStringList captions;
  for (const std::string& caption : app::RowColumnCaptions()) {
    captions << QString::fromStdString(caption);
  }
  FileList->setHeaderLabels(captions);
  FileList->setRootIsDecorated(false);
  FileList->setUniformRowHeights(true);
  FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FileList->setSortingEnabled(true);
  FileList->sortByColumn(-1, Qt::AscendingOrder);  // as added, until a header is clicked
  FileList->header()->setSectionsClickable(true);
  FileList->header()->setStretchLastSection(false);
  // One designed width per column, in pixels; the list must change with the columns.
  const int widths[app::kRowColumns] = {150, 64, 76, 86, 76, 84, 84};
  for (int c = 0; c < app::kRowColumns; ++c) FileList->setColumnWidth(c, widths[c]);
  AddButton = Place<QPushButton>(this, app::kAddRect, Text(app::kAddCaption));
  RemoveFilesButton =
      Place<QPushButton>(this, app::kRemoveFilesRect, Text(app::kRemoveFilesCaption));

  Timeline = Place<TimelineStrip>(this, app::kTimelineRect);
  Caption(this, app::kTimelineLabelRect, app::kTimelineCaption, Timeline);
  TimelineInfo = Place<QLabel>(this, app::kTimelineInfoRect);
  TimelineInfo->setTextFormat(Qt::PlainText);
  TimelineInfo->setWordWrap(true);
  TimelineInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The legend stays until the strip reports a hover, whose text then replaces it.
  TimelineInfo->setText(QString::fromStdString(app::TimelineLegend()));

  SummaryMemo = Place<QPlainTextEdit>(this, app::kSummaryRect);
  Caption(this, app::kSummaryLabelRect, app::kSummaryCaption, SummaryMemo);
  // Read-only but selectable, so the summary can be copied; Tab moves on rather than typing a tab.
  SummaryMemo->setReadOnly(true);
  SummaryMemo->setTabChangesFocus(true);
  SummaryMemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

  Pages = Place<QTabWidget>(this, app::kPagesRect);
  Pages->setAccessibleName(Text(app::kPagesName));
  auto* pulldown = new QWidget;
  auto* time_codes = new QWidget;
  auto* fields = new QWidget;
  // The page order matters: Choices reads index 0 as pulldown, 1 as time codes and 2 as header
  // fields.
  Pages->addTab(pulldown, Text(app::kPulldownPageCaption));
  Pages->addTab(time_codes, Text(app::kTimeCodesPageCaption));
  Pages->addTab(fields, Text(app::kFieldsPageCaption));
  CreatePulldownPage(pulldown);
  CreateTimeCodesPage(time_codes);
  CreateFieldsPage(fields);

  RunButton = Place<QPushButton>(this, app::kRunRect, Text(app::kRunCaption));
  StopButton = Place<QPushButton>(this, app::kStopRect, Text(app::kStopCaption));
  UndoLastButton = Place<QPushButton>(this, app::kUndoLastRect, Text(app::kUndoLastCaption));
  UndoAllButton = Place<QPushButton>(this, app::kUndoAllRect, Text(app::kUndoAllCaption));
  // Enter runs, wherever the focus is; Space presses the focused button.
  RunButton->setDefault(true);
  // No button becomes default on taking the focus, so Enter keeps meaning Run whichever button is
  // focused.
  for (QPushButton* button :
       {AddButton, RemoveFilesButton, RunButton, StopButton, UndoLastButton, UndoAllButton}) {
    button->setAutoDefault(false);
  }
  // Off until the logic's states allow it.
  StopButton->setEnabled(false);
  Gauge = Place<TGauge>(this, app::kEditGaugeRect);
  Gauge->setAccessibleName(Text(app::kProgressName));
  StatusLabel = Place<QLabel>(this, app::kStatusRect);
  StatusLabel->setTextFormat(Qt::PlainText);
  // Shows why Run is off, or the logic's note while it is on.
  RunReasonLabel = Place<QLabel>(this, app::kRunReasonRect);
  RunReasonLabel->setTextFormat(Qt::PlainText);
  RunReasonLabel->setWordWrap(true);
  RunReasonLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Tab order: the list and its buttons, the timeline, the summary, the pages, the buttons.
  QWidget::setTabOrder(FileList, AddButton);
  QWidget::setTabOrder(AddButton, RemoveFilesButton);
  QWidget::setTabOrder(RemoveFilesButton, Timeline);
  QWidget::setTabOrder(Timeline, SummaryMemo);
  QWidget::setTabOrder(SummaryMemo, Pages);
  // The chain runs across all three pages in page order; controls on hidden pages are not visible
  // and are passed over.
  QWidget::setTabOrder(Pages, ApplyRadio);
  QWidget::setTabOrder(ApplyRadio, ToRateCombo);
  QWidget::setTabOrder(ToRateCombo, FromRateCombo);
  QWidget::setTabOrder(FromRateCombo, TopFirstRadio);
  QWidget::setTabOrder(TopFirstRadio, BottomFirstRadio);
  QWidget::setTabOrder(BottomFirstRadio, RemoveRadio);
  QWidget::setTabOrder(RemoveRadio, DropFrameCombo);
  QWidget::setTabOrder(DropFrameCombo, StartEdit);
  QWidget::setTabOrder(StartEdit, AspectCombo);
  QWidget::setTabOrder(AspectCombo, DisplaySizeEdit);
  QWidget::setTabOrder(DisplaySizeEdit, BitRateEdit);
  QWidget::setTabOrder(BitRateEdit, VbvEdit);
  QWidget::setTabOrder(VbvEdit, ColourCombo);
  QWidget::setTabOrder(ColourCombo, RunButton);
  QWidget::setTabOrder(RunButton, StopButton);
  QWidget::setTabOrder(StopButton, UndoLastButton);
  QWidget::setTabOrder(UndoLastButton, UndoAllButton);
}

void EditWindow::CreatePulldownPage(QWidget* page) {
  ApplyRadio = Place<QRadioButton>(page, app::kApplyRect, Text(app::kApplyCaption));
  ToRateCombo = Place<QComboBox>(page, app::kToRateRect);
  // Kept so that ShowStates can grey the caption with its combo.
  ToRateLabel = Caption(page, app::kToRateLabelRect, app::kToRateCaption, ToRateCombo);
  auto* hint = Place<QLabel>(page, app::kToRateHintRect);
  ShowReason(*hint, Tr(app::kToRateHint));
  // The hint shows cut in one line; the combo's accessible description takes its whole text from
  // the tooltip.
  ToRateCombo->setAccessibleDescription(hint->toolTip());
  ApplyReason = ReasonLabel(page, app::kApplyReasonRect);
  FromRateCombo = Place<QComboBox>(page, app::kFromRateRect);
  Caption(page, app::kFromRateLabelRect, app::kFromRateCaption, FromRateCombo);
  // No named control: the field order is a pair of radio buttons.
  Caption(page, app::kFieldOrderLabelRect, app::kFieldOrderCaption);
  TopFirstRadio = Place<QRadioButton>(page, app::kTopFirstRect, Text(app::kTopFirstCaption));
  BottomFirstRadio =
      Place<QRadioButton>(page, app::kBottomFirstRect, Text(app::kBottomFirstCaption));
  RemoveRadio = Place<QRadioButton>(page, app::kRemoveRect, Text(app::kRemoveCaption));
  RemoveReason = ReasonLabel(page, app::kRemoveReasonRect);
  // Two groups on one page: the operations, and the field order; each checked once grouped.
  for (const auto& [first, second] :
       {std::pair{ApplyRadio, RemoveRadio}, std::pair{TopFirstRadio, BottomFirstRadio}}) {
    auto* group = new QButtonGroup(page);
    for (QRadioButton* radio : {first, second}) {
      radio->setAutoExclusive(false);  // the group alone decides, not the page they share
      group->addButton(radio);
    }
    // Apply and top field first start checked.
    first->setChecked(true);
    // Kept so that ShowStates can lift exclusivity and leave both operations unchecked.
    if (first == ApplyRadio) operation_group_ = group;
  }

  // Data 0 stands for as declared; Choices then leaves from_code unset.
  FromRateCombo->addItem(Text(app::kAsDeclaredCaption), 0);
  for (const FrameRate& rate : kFrameRates) {
    // Both lists carry each rate's code as item data, so Choices reads codes, not positions.
    ToRateCombo->addItem(QString::fromUtf8(rate.name), rate.code);
    FromRateCombo->addItem(QString::fromUtf8(rate.name), rate.code);
  }
  ToRateCombo->setCurrentIndex(ToRateCombo->findData(4));  // 29.97, the usual target
}

void EditWindow::CreateTimeCodesPage(QWidget* page) {
  TimeCodesTitle = Caption(page, app::kTimeCodesRect, app::kTimeCodesCaption);
  TimeCodesReason = ReasonLabel(page, app::kTimeCodesReasonRect);
  DropFrameCombo = Place<QComboBox>(page, app::kDropFrameRect);
  Caption(page, app::kDropFrameLabelRect, app::kDropFrameCaption, DropFrameCombo);
  // Choices casts the index straight to DropFrame, so these must be listed in that enum's order.
  for (const char* choice : app::kDropFrameChoices) DropFrameCombo->addItem(Text(choice));
  StartEdit = Place<QLineEdit>(page, app::kStartRect);
  Caption(page, app::kStartLabelRect, app::kStartCaption, StartEdit);
  StartEdit->setPlaceholderText(QStringLiteral("HH:MM:SS:FF"));
  Caption(page, app::kStartHintRect, app::kStartHint);
  auto* note = Place<QLabel>(page, app::kTimeCodesNoteRect);
  ShowReason(*note, Tr(app::kTimeCodesNote));
}

void EditWindow::CreateFieldsPage(QWidget* page) {
  SetFieldsTitle = Caption(page, app::kSetFieldsRect, app::kSetFieldsCaption);
  SetFieldsReason = ReasonLabel(page, app::kSetFieldsReasonRect);
  AspectCombo = Place<QComboBox>(page, app::kAspectRect);
  Caption(page, app::kAspectLabelRect, app::kAspectCaption, AspectCombo);
  // Index 0 is no change: Choices reads a ratio only from a later item's text.
  for (const char* choice : app::kAspectChoices) AspectCombo->addItem(Text(choice));
  DisplaySizeEdit = Place<QLineEdit>(page, app::kDisplaySizeRect);
  Caption(page, app::kDisplaySizeLabelRect, app::kDisplaySizeCaption, DisplaySizeEdit);
  Caption(page, app::kDisplaySizeHintRect, app::kDisplaySizeHint);
  BitRateEdit = Place<QLineEdit>(page, app::kBitRateRect);
  Caption(page, app::kBitRateLabelRect, app::kBitRateCaption, BitRateEdit);
  Caption(page, app::kBitRateHintRect, app::kBitRateHint);
  VbvEdit = Place<QLineEdit>(page, app::kVbvRect);
  Caption(page, app::kVbvLabelRect, app::kVbvCaption, VbvEdit);
  Caption(page, app::kVbvHintRect, app::kVbvHint);
  ColourCombo = Place<QComboBox>(page, app::kColourRect);
  Caption(page, app::kColourLabelRect, app::kColourCaption, ColourCombo);
  // Index 0 is no change; each later index maps through kColourCodes at the same index.
  for (const char* choice : app::kColourChoices) ColourCombo->addItem(Text(choice));
}

void EditWindow::ConnectHandlers() {
  // Every option change goes to the logic's ChoicesChanged through Dispatch, as every handler here
  // does.
  const auto changed = [this] { Dispatch([this] { ChoicesChanged(); }); };
  // The pulldown operation the user chose stays chosen while its button is greyed (the window
  // checks and unchecks it with its signals blocked: what arrives here is the user's).
  connect(ApplyRadio, &QRadioButton::toggled, this, [this](bool on) {
    // Records the user's pick; toggled also fires with false for the button being turned off,
    // which is ignored.
    if (on) remove_chosen_ = false;
  });
  connect(RemoveRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) remove_chosen_ = true;
  });
  // Only one of the field-order pair: switching fires toggled on both, so one connection hears
  // every change.
  for (QRadioButton* radio : {ApplyRadio, RemoveRadio, TopFirstRadio}) {
    connect(radio, &QRadioButton::toggled, this, changed);
  }
  for (QComboBox* combo : {ToRateCombo, FromRateCombo, DropFrameCombo, AspectCombo, ColourCombo}) {
    connect(combo, &QComboBox::currentIndexChanged, this, changed);
  }
  for (QLineEdit* edit : {StartEdit, DisplaySizeEdit, BitRateEdit, VbvEdit}) {
    connect(edit, &QLineEdit::textChanged, this, changed);
  }
  // A page change changes the operation Choices reports.
  connect(Pages, &QTabWidget::currentChanged, this, changed);
  connect(FileList, &QTreeWidget::itemSelectionChanged, this, [this] {
    // While the window itself rebuilds or reselects rows the change is not passed on, so only the
    // user's selections reach SelectionChanged.
    if (!showing_rows_) Dispatch([this] { SelectionChanged(); });
  });
  // A hover's text goes straight to the label, without the logic.
  connect(Timeline, &TimelineStrip::Hovered, TimelineInfo, &QLabel::setText);
  connect(AddButton, &QPushButton::clicked, this, [this] { Dispatch([this] { AddClick(); }); });
  connect(RemoveFilesButton, &QPushButton::clicked, this,
          [this] { Dispatch([this] { RemoveClick(); }); });
  connect(RunButton, &QPushButton::clicked, this, [this] { Dispatch([this] { RunClick(); }); });
  connect(StopButton, &QPushButton::clicked, this, [this] { Dispatch([this] { StopClick(); }); });
  connect(UndoLastButton, &QPushButton::clicked, this,
          [this] { Dispatch([this] { UndoLastClick(); }); });
  connect(UndoAllButton, &QPushButton::clicked, this,
          [this] { Dispatch([this] { UndoAllClick(); }); });
}

void EditWindow::ShowOrRaise() {
  // Already shown: restored if minimised and brought forward; FormShow is not run again.
  if (isVisible()) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return;
  }
  // Shown before it is placed, so that frameGeometry includes the window manager's frame.
  show();
  if (!placed_) {
    // Beside the main window the first time (right, else left, where the screen has room; on a
    // screen too narrow for either, at the edge that covers less of it), then where the user
    // left it: the main window stays in sight.
    const QRect outer = main_window_.frameGeometry();
    const QSize own = frameGeometry().size();
    const QScreen* screen =
        main_window_.screen() != nullptr ? main_window_.screen() : this->screen();
    // A fallback room when no screen is known.
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // y keeps the main window's top, held on screen; e.g. room top 0, bottom 767, own height 600:
    // y lies between 0 and 168.
    const int y =
        std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - own.height()));
    const int lowest = room.left();
    // The right-most left edge that keeps the window on the screen, never less than lowest.
    const int highest = std::max(lowest, room.right() + 1 - own.width());
    int x = lowest;
    int least = INT_MAX;
    // Candidates in order: right of the main window, left of it, the screen's right edge, its left
    // edge. Each is held on the screen, and the one covering least of the main window's frame
    // wins, the earlier on ties. E.g. screen 0 to 1919, main frame 100 to 899, own width 700: the
    // first gives 900, covering nothing, so x is 900.
    for (const int candidate : {outer.right() + 1, outer.left() - own.width(), highest, lowest}) {
      const int at = std::clamp(candidate, lowest, highest);
      const QRect covered = QRect(QPoint(at, y), own).intersected(outer);
      const int area = covered.isEmpty() ? 0 : covered.width() * covered.height();
      if (area < least) {
        least = area;
        x = at;
      }
    }
    move(x, y);
    placed_ = true;
  }
  raise();
  activateWindow();
  // Runs on each showing from hidden, after placing and raising.
  Dispatch([this] { FormShow(); });
  // The first control that can take the focus: the list once it has a row, else Add.
  (FileList->topLevelItemCount() > 0 ? static_cast<QWidget*>(FileList) : AddButton)
      ->setFocus(Qt::OtherFocusReason);
}

void EditWindow::FocusFirstEnabled() {
  // The focus stays where it is when a visible, enabled control of this window has it.
  if (QWidget* focused = focusWidget();
      focused != nullptr && focused->isEnabled() && focused->isVisible() && isAncestorOf(focused)) {
    return;
  }
  // Else the list when it has rows, then Add; when neither is enabled the focus is left as it is.
  for (QWidget* candidate :
       {static_cast<QWidget*>(FileList->topLevelItemCount() > 0 ? FileList : nullptr),
        static_cast<QWidget*>(AddButton)}) {
    if (candidate != nullptr && candidate->isEnabled()) {
      candidate->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void EditWindow::WMDropFiles(const QMimeData& drop) {
  std::vector<std::string> paths;
  // Only local files are taken; other addresses in the drop are passed over. An empty list still
  // goes to AddFiles.
  for (const QUrl& url : drop.urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  AddFiles(paths);
}

void EditWindow::AddClick() {
  QString patterns;
  for (const std::string_view extension : kVideoExtensions) {
    // E.g. extensions x and y give "*.x *.y".
    patterns += (patterns.isEmpty() ? "*." : " *.") + QString::fromUtf8(extension);
  }
  // The title is the Add caption without its "..."; a cancelled dialog returns no files, so
  // nothing is added.
  const QStringList files = QFileDialog::getOpenFileNames(
      this, Text(app::kAddCaption).remove(QStringLiteral("...")), QString(),
      Text(app::kVideoFilesFilter) + " (" + patterns + ");;" + Text(app::kAllFilesFilter) + " (*)");
  std::vector<std::string> paths;
  for (const QString& file : files) paths.push_back(file.toStdString());
  if (!paths.empty()) AddFiles(paths);
}

app::EditChoices EditWindow::Choices() const {
  app::EditChoices choices;
  // The page decides the operation: 1 time codes, 2 header fields, anything else pulldown, applied
  // or removed by the user's last pick rather than by which button shows checked, since ShowStates
  // may uncheck both.
  switch (Pages->currentIndex()) {
    case 1:
      choices.operation = app::EditOperation::kTimeCodes;
      break;
    case 2:
      choices.operation = app::EditOperation::kSetFields;
      break;
    default:
      choices.operation = remove_chosen_ ? app::EditOperation::kRemove : app::EditOperation::kApply;
      break;
  }
  // The rate code from item data; 0 when no item is current.
  choices.to_code = ToRateCombo->currentData().toInt();
  if (const int from = FromRateCombo->currentData().toInt(); from != 0) choices.from_code = from;
  choices.top_field_first = TopFirstRadio->isChecked();
  // max turns index −1, no current item, into the enum's first value.
  choices.drop_frame = static_cast<DropFrame>(std::max(0, DropFrameCombo->currentIndex()));
  choices.start = StartEdit->text().toStdString();
  // Item 0 means no change, so aspect stays unset.
  if (AspectCombo->currentIndex() > 0) {
    choices.aspect = DisplayRatioOf(AspectCombo->currentText().toStdString());
  }
  choices.display_size = DisplaySizeEdit->text().toStdString();
  choices.bit_rate_kbps = BitRateEdit->text().toStdString();
  choices.vbv_kib = VbvEdit->text().toStdString();
  if (const int colour = ColourCombo->currentIndex(); colour > 0) {
    const int code = app::kColourCodes[colour];
    // The same code fills all three values of the description.
    choices.colour = mpeg::ColourDescription{code, code, code};
  }
  return choices;
}

std::vector<int> EditWindow::SelectedIds() const {
  // Ids read from each selected item's id role.
  std::vector<int> ids;
  for (const QTreeWidgetItem* item : FileList->selectedItems()) {
    ids.push_back(item->data(0, kIdRole).toInt());
  }
  return ids;
}

void EditWindow::SelectIds(const std::vector<int>& ids) {
  // Set so that this reselection is not reported to the logic as the user's.
  showing_rows_ = true;
  FileList->clearSelection();
  QTreeWidgetItem* current = nullptr;
  for (int i = 0; i < FileList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = FileList->topLevelItem(i);
    if (std::find(ids.begin(), ids.end(), item->data(0, kIdRole).toInt()) != ids.end()) {
      item->setSelected(true);
      // The first selected row in display order becomes current.
      if (current == nullptr) current = item;
    }
  }
  if (current != nullptr) {
    // NoUpdate makes it current without changing the selection just made.
    FileList->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    FileList->scrollToItem(current);
  }
  showing_rows_ = false;
}

void EditWindow::ShowRows(const std::vector<app::FileRow>& rows) {
  // The selection is kept by id across the rebuild, so it survives even when rows move or are
  // replaced.
  const std::vector<int> selected = SelectedIds();
  showing_rows_ = true;
  // Sorting is off while adding, or each insertion would be sorted at once; turning it back on
  // sorts the whole list once by the chosen column.
  FileList->setSortingEnabled(false);
  FileList->clear();
  for (const app::FileRow& row : rows) FileList->addTopLevelItem(new FileItem(*this, row));
  FileList->setSortingEnabled(true);
  showing_rows_ = false;
  // After showing_rows_ is cleared, since SelectIds sets and clears it itself.
  SelectIds(selected);
}

void EditWindow::ShowSummary(const std::string& file, const std::vector<std::string>& lines) {
  QStringList text;
  // The file's name leads when given, then one line per summary line.
  if (!file.empty()) text << QString::fromStdString(file);
  for (const std::string& line : lines) text << Plain(line);
  SummaryMemo->setPlainText(text.join('\n'));
}

void EditWindow::ShowTimeline(const app::StreamTimeline* timeline) {
  Timeline->SetTimeline(timeline);
}

void EditWindow::ShowStates(const app::EditControlStates& states) {
  // Each operation pairs its control with its reason label; time codes and header fields have
  // titles, not radio buttons, greyed in their place.
  const struct {
    QWidget* control;
    QLabel* reason;
    const app::OperationChoice& choice;
  } operations[] = {{ApplyRadio, ApplyReason, states.apply},
                    {RemoveRadio, RemoveReason, states.remove},
                    {TimeCodesTitle, TimeCodesReason, states.time_codes},
                    {SetFieldsTitle, SetFieldsReason, states.set_fields}};
  for (const auto& operation : operations) {
    operation.control->setEnabled(operation.choice.available);
    ShowReason(*operation.reason, operation.choice.reason);
  }
  // The chosen operation shows checked while it can run, and unchecked while greyed; the other
  // is never checked in its place (Run, the default button, would then do what no one chose).
  {
    QRadioButton* chosen = remove_chosen_ ? RemoveRadio : ApplyRadio;
    const bool available = remove_chosen_ ? states.remove.available : states.apply.available;
    // Signals blocked so that neither remove_chosen_ nor ChoicesChanged hears these changes;
    // exclusivity is lifted because an exclusive group will not uncheck its checked button, and
    // both must be able to show unchecked.
    const QSignalBlocker quiet_apply(ApplyRadio);
    const QSignalBlocker quiet_remove(RemoveRadio);
    operation_group_->setExclusive(false);
    ApplyRadio->setChecked(chosen == ApplyRadio && available);
    RemoveRadio->setChecked(chosen == RemoveRadio && available);
    operation_group_->setExclusive(true);
  }
  for (QWidget* option :
       {static_cast<QWidget*>(ToRateLabel), static_cast<QWidget*>(ToRateCombo),
        static_cast<QWidget*>(FromRateCombo), static_cast<QWidget*>(TopFirstRadio),
        static_cast<QWidget*>(BottomFirstRadio)}) {
    option->setEnabled(states.pulldown_options);
  }
  for (QWidget* option :
       {static_cast<QWidget*>(DropFrameCombo), static_cast<QWidget*>(StartEdit)}) {
    option->setEnabled(states.time_code_options);
  }
  for (QWidget* option :
       {static_cast<QWidget*>(AspectCombo), static_cast<QWidget*>(DisplaySizeEdit),
        static_cast<QWidget*>(BitRateEdit), static_cast<QWidget*>(VbvEdit),
        static_cast<QWidget*>(ColourCombo)}) {
    option->setEnabled(states.field_options);
  }
  AddButton->setEnabled(states.edit_list);
  RemoveFilesButton->setEnabled(states.remove_files);
  // The list stays enabled while Stop is, even when it cannot be edited.
  FileList->setEnabled(states.edit_list || states.stop);
  RunButton->setEnabled(states.run.available);
  StopButton->setEnabled(states.stop);
  // The reason when Run is off, the logic's note while it is on.
  RunReasonLabel->setText(Plain(states.run.available ? states.run_note : states.run.reason));
  UndoLastButton->setEnabled(states.undo);
  UndoAllButton->setEnabled(states.undo);
  // Disabling the focused control moves the focus on; once the operation or read is over, it
  // goes back to the control that had it, when that can take it again.
  if (!states.edit_list && !busy_shown_) {
    busy_shown_ = true;
    focus_before_ = focusWidget();
  } else if (states.edit_list && busy_shown_) {
    busy_shown_ = false;
    if (focus_before_ != nullptr && focus_before_->isEnabled() && focus_before_->isVisible()) {
      focus_before_->setFocus(Qt::OtherFocusReason);
    } else {
      FocusFirstEnabled();
    }
  }
}

void EditWindow::ShowStatus(const std::string& text) { StatusLabel->setText(Plain(text)); }

void EditWindow::SetProgress(int percent) { Gauge->SetProgress(percent); }

// The same boxes as the main window's, so that a message reads alike in either window; the
// focus comes back here afterwards, not to the main window.
void EditWindow::ShowErrorReport(const std::string& message) {
  Main().ShowErrorReport(message);
  if (isVisible()) activateWindow();
}

void EditWindow::ShowMessage(const std::string& text) {
  Main().ShowMessage(text);
  if (isVisible()) activateWindow();
}

// Lets the pump run during an operation's work; handlers it runs nest inside the current one.
void EditWindow::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Input that waited during the operation is handled while every button is still disabled.
void EditWindow::DropQueuedInput() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void EditWindow::QueueRefresh() {
  // A zero-delay timer: the refresh runs once the pump is back in its loop, after the current
  // handler has returned.
  QTimer::singleShot(0, this, [this] { Dispatch([this] { RefreshIfStale(); }); });
}

void EditWindow::HideNow() { hide(); }

// Escape arrives here, not in closeEvent; it too asks FormCloseQuery, so the logic can keep the
// window open.
void EditWindow::reject() {
  if (FormCloseQuery()) QDialog::reject();
}

void EditWindow::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // The logic hears of the hiding before the dialog closes.
  FormHide();
  QDialog::closeEvent(event);
}

void EditWindow::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(*event); }

void EditWindow::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(*event); }

void EditWindow::dropEvent(QDropEvent* event) {
  // Only a drop accepted as a copy is handled.
  if (AcceptAsCopy(*event)) Dispatch([&] { WMDropFiles(*event->mimeData()); });
}

}  // namespace tolva::qt
