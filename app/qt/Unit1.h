// The main window: the current file, the options, the gauge and status panels, and the handlers
// through which every user action enters the program. It implements the operations the engine
// calls, and never touches a file itself.
#pragma once

#include <QMainWindow>
#include <string>

#include "app/main_form.h"

class QAction;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMimeData;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace tolva::qt {

class TGauge;

class TForm1 : public QMainWindow, public app::MainForm {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  // Components, named as in the window's design.
  QLabel* Label1;
  QPushButton* Button1;
  QFileDialog* OpenDialog1;
  QPushButton* Button2;
  TGauge* Gauge1;
  QGroupBox* GroupBox1;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QCheckBox* CheckBox1;
  QPushButton* Button3;
  QStatusBar* StatusBar1;
  QAction* About1;
  QRadioButton* RadioButton4;
  QRadioButton* RadioButton5;
  QRadioButton* RadioButton6;
  QRadioButton* RadioButton7;
  // The menu item that opens the edit window.
  QAction* PulldownTimeCodes;

  // Handlers. Each may raise; Dispatch shows what escapes in the error report. Run, Restore
  // and the edit window's menu item (Button2Click, Button3Click, PulldownTimeCodesClick) are
  // the shared logic's.
  void FormCreate();
  void Button1Click();
  void About1Click();
  void WMDropFiles(const QMimeData& drop);
  // Sets the current file, as Browse and a drop on either window do.
  using MainForm::SetCurrentFile;
  void SetCurrentFile(const QString& path);

  void ShowErrorReport(const std::string& message) override;

  QString PanelText(int panel) const;

  // MainWindowOperations the toolkit answers; the rest are the shared logic's.
  void SetProgress(int percent) override;
  void ShowMessage(const std::string& text) override;
  void ProcessMessages() override;
  bool IsCheckOnly() const override;
  std::string CurrentPath() const override;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  // The shared logic's toolkit operations.
  void ShowCurrentFile(const std::string& path) override;
  void ShowPanelText(int panel, const std::string& text) override;
  bool IsRateButtonChecked(int code) const override;
  void EnableOperationButtons(bool enabled) override;
  void DropQueuedInput() override;
  void FocusOperationButton(app::OperationButton button) override;
  void CloseNow() override;

 private:
  void CreateControls(QWidget* client);
  // Stacks the radio buttons inside the group box's frame, below its title, whatever the style.
  void PlaceRateButtons(QRadioButton* const (&rates)[7]);

  QLabel* panels_[2];
  QString last_chosen_file_;
};

}  // namespace tolva::qt

// The program's main window.
extern tolva::qt::TForm1* Form1;
