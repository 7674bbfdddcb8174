// The edit window, where the main window's current file is edited by journaled operations
// (pulldown and time codes): the file, what it holds, the operation and its options, Run and the
// two Undo buttons, a gauge and a status line. Modeless, one instance, fixed size; closing it
// (Esc too) hides it. It never touches a file itself.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/edit_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tolva::qt {

class TGauge;

class EditWindow : public QDialog, public app::EditForm {
  Q_OBJECT

 public:
  // Attached to the main window's logic `main`; opens over `main_window`.
  EditWindow(app::MainForm& main, const QWidget& main_window);

  QLabel* FileLabel;
  QPlainTextEdit* SummaryMemo;
  QGroupBox* OperationGroup;
  QRadioButton* ApplyRadio;
  QLabel* ToRateLabel;
  QComboBox* ToRateCombo;
  QLabel* ApplyReason;
  QRadioButton* RemoveRadio;
  QLabel* RemoveReason;
  QRadioButton* TimeCodesRadio;
  QLabel* TimeCodesReason;
  QGroupBox* OptionsGroup;
  QComboBox* FromRateCombo;
  QRadioButton* TopFirstRadio;
  QRadioButton* BottomFirstRadio;
  QComboBox* DropFrameCombo;
  QLineEdit* StartEdit;
  QPushButton* RunButton;
  QPushButton* UndoLastButton;
  QPushButton* UndoAllButton;
  TGauge* Gauge;
  QLabel* StatusLabel;
  QLabel* RunReasonLabel;

  // Shows the window, the first time centred over the main window, or brings it to the front.
  void ShowOrRaise() override;
  void WMDropFiles(const QMimeData& drop);

  void ShowErrorReport(const std::string& message) override;
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;

  // Esc: closes, unless this window's operation runs.
  void reject() override;

 protected:
  app::PulldownChoices Choices() const override;
  void ShowFile(const std::string& path) override;
  void ShowSummary(const std::vector<std::string>& lines) override;
  void ShowStates(const app::PulldownControlStates& states) override;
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
  void ConnectHandlers();

  const QWidget& main_window_;
  bool placed_ = false;
};

}  // namespace tolva::qt
