// The edit window, where files are edited by journaled operations: the list of files (the main
// window's current file among them), the selected file's timeline and summary, three pages of
// operations (pulldown, time codes, header fields), Run, Stop and the two Undo buttons, a gauge
// and a status line. Modeless, one instance, fixed size; closing it (Esc too) hides it. It
// never touches a file itself.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "app/edit_form.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace tolva::qt {

class TGauge;
class TimelineStrip;

class EditWindow : public QDialog, public app::EditForm {
  Q_OBJECT

 public:
  // Attached to the main window's logic `main`; opens beside `main_window`.
  EditWindow(app::MainForm& main, const QWidget& main_window);

  QTreeWidget* FileList;
  QPushButton* AddButton;
  QPushButton* RemoveFilesButton;
  TimelineStrip* Timeline;
  QLabel* TimelineInfo;
  QPlainTextEdit* SummaryMemo;
  QTabWidget* Pages;
  // The operation is the page's: on the pulldown page, the one of its two radio buttons.
  // Pulldown
  QRadioButton* ApplyRadio;
  QLabel* ToRateLabel;
  QComboBox* ToRateCombo;
  QLabel* ApplyReason;
  QComboBox* FromRateCombo;
  QRadioButton* TopFirstRadio;
  QRadioButton* BottomFirstRadio;
  QRadioButton* RemoveRadio;
  QLabel* RemoveReason;
  // Time codes
  QLabel* TimeCodesTitle;
  QLabel* TimeCodesReason;
  QComboBox* DropFrameCombo;
  QLineEdit* StartEdit;
  // Header fields
  QLabel* SetFieldsTitle;
  QLabel* SetFieldsReason;
  QComboBox* AspectCombo;
  QLineEdit* DisplaySizeEdit;
  QLineEdit* BitRateEdit;
  QLineEdit* VbvEdit;
  QComboBox* ColourCombo;

  QPushButton* RunButton;
  QPushButton* StopButton;
  QPushButton* UndoLastButton;
  QPushButton* UndoAllButton;
  TGauge* Gauge;
  QLabel* StatusLabel;
  QLabel* RunReasonLabel;

  // Shows the window, the first time beside the main window, or brings it to the front.
  void ShowOrRaise() override;
  void WMDropFiles(const QMimeData& drop);
  // The Add button: the file dialog, several files at once.
  void AddClick();

  void ShowErrorReport(const std::string& message) override;
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;

  // Esc: closes, unless this window's operation runs.
  void reject() override;

 protected:
  app::EditChoices Choices() const override;
  std::vector<int> SelectedIds() const override;
  void SelectIds(const std::vector<int>& ids) override;
  void ShowRows(const std::vector<app::FileRow>& rows) override;
  void ShowSummary(const std::string& file, const std::vector<std::string>& lines) override;
  void ShowTimeline(const app::StreamTimeline* timeline) override;
  void ShowStates(const app::EditControlStates& states) override;
  void ShowStatus(const std::string& text) override;
  void DropQueuedInput() override;
  void QueueRefresh() override;
  void HideNow() override;

  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void CreatePulldownPage(QWidget* page);
  void CreateTimeCodesPage(QWidget* page);
  void CreateFieldsPage(QWidget* page);
  void ConnectHandlers();
  // Gives the focus to the first control that can take it, when none in this window has it.
  void FocusFirstEnabled();

  const QWidget& main_window_;
  bool placed_ = false;
  bool showing_rows_ = false;   // selection signals while the list is rebuilt are not the user's
  bool busy_shown_ = false;     // the controls show an operation or a read running
  bool remove_chosen_ = false;  // the pulldown page's operation: remove, else apply
  QButtonGroup* operation_group_ = nullptr;
  QPointer<QWidget> focus_before_;  // what had the focus when it began
};

}  // namespace tolva::qt
