/*
 * Builds the About window: a name-and-version line, a credit line, and a label that opens the
 * manual. The clickable label emits clicked only for a left-button release inside itself, and the
 * window answers by handing the manual's local file address to the desktop's handler. The address
 * comes from ManualPath, given the folder the program runs from. The window is centred over the
 * main window only on its first showing.
 */
#include "app/qt/Unit2.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>

#include "app/manual_location.h"
#include "app/qt/window_font.h"
#include "app/window_layout.h"
#include "app/window_texts.h"

tolva::qt::TForm2* Form2 = nullptr;

namespace tolva::qt {

namespace {
const QColor kNavy(0, 0, 128);
}  // namespace

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Checking where the button was released means a press dragged off the label and released
  // elsewhere opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QString::fromUtf8(Tr(app::kAboutCaption)));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  setWindowIcon(QIcon(QStringLiteral(":/icons/about.xpm")));
  setFixedSize(app::kAboutClientWidth, app::kAboutClientHeight);

  Label1 = new QLabel(QString::fromUtf8(app::kNameAndVersion), this);
  Label1->setFont(WindowFont(16));
  Label1->move(app::kAboutLabel1At.x, app::kAboutLabel1At.y);
  Label2 = new QLabel(QString::fromUtf8(Tr(app::kCreditLine)), this);
  Label2->move(app::kAboutLabel2At.x, app::kAboutLabel2At.y);
  Label3 = new TClickLabel(this);
  Label3->move(app::kAboutLabel3At.x, app::kAboutLabel3At.y);
  // The cast puts the click label in the same list; plain text keeps the captions from being read
  // as markup.
  for (QLabel* label : {Label1, Label2, static_cast<QLabel*>(Label3)}) {
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
  }
  connect(Label3, &TClickLabel::clicked, this, [this] { Label3Click(Label3); });
  FormCreate();
}

void TForm2::FormCreate() {
  // The manual the program came with, wherever it was installed or built.
  manual_ = QUrl::fromLocalFile(QString::fromStdString(
      app::ManualPath(QCoreApplication::applicationDirPath().toStdString())));
  Label3->setText(QString::fromUtf8(Tr(app::kManualLinkCaption)));
  Label3->setToolTip(manual_.toString());
  Label3->adjustSize();  // sizes itself to its text
  Label3->setAutoFillBackground(true);
  // Drawn as a link: navy text on a filled background of the highlighted-text colour.
  QPalette palette = Label3->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::HighlightedText));
  palette.setColor(QPalette::WindowText, kNavy);
  Label3->setPalette(palette);
  Label3->setCursor(Qt::PointingHandCursor);
}

void TForm2::Label3Click(QLabel*) {
  // Nothing is reported when no handler can open the manual.
  QDesktopServices::openUrl(manual_);
}

void TForm2::ShowFirstTimeCentredOver(const QWidget& main) {
  if (placed_) {
    show();
    return;
  }
  // The frame's size is known only once the window is shown: place it by its inner size first,
  // then again by its outer size.
  CentreOver(main);
  show();
  CentreOver(main);
  placed_ = true;
}

// Both frames are measured outside; e.g. main frame at left 50, width 400, own width 600: 50 +
// (400 − 600) / 2 = −50, held at 0.
void TForm2::CentreOver(const QWidget& main) {
  const QRect outer = main.frameGeometry();
  const QSize own = frameGeometry().size();
  move(std::max(0, outer.left() + (outer.width() - own.width()) / 2),
       std::max(0, outer.top() + (outer.height() - own.height()) / 2));
}

}  // namespace tolva::qt
