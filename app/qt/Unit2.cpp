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

TForm2* Form2 = nullptr;

namespace {
const QColor kNavy(0, 0, 128);
}  // namespace

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QString::fromUtf8(tolva::Tr(tolva::app::kAboutCaption)));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  setWindowIcon(QIcon(QStringLiteral(":/icons/about.xpm")));
  setFixedSize(tolva::app::kAboutClientWidth, tolva::app::kAboutClientHeight);

  Label1 = new QLabel(QString::fromUtf8(tolva::app::kNameAndVersion), this);
  Label1->setFont(WindowFont(16));
  Label1->move(tolva::app::kAboutLabel1At.x, tolva::app::kAboutLabel1At.y);
  Label2 = new QLabel(QString::fromUtf8(tolva::Tr(tolva::app::kCreditLine)), this);
  Label2->move(tolva::app::kAboutLabel2At.x, tolva::app::kAboutLabel2At.y);
  Label3 = new TClickLabel(this);
  Label3->move(tolva::app::kAboutLabel3At.x, tolva::app::kAboutLabel3At.y);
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
      tolva::app::ManualPath(QCoreApplication::applicationDirPath().toStdString())));
  Label3->setText(QString::fromUtf8(tolva::Tr(tolva::app::kManualLinkCaption)));
  Label3->setToolTip(manual_.toString());
  Label3->adjustSize();  // sizes itself to its text
  Label3->setAutoFillBackground(true);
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

void TForm2::CentreOver(const QWidget& main) {
  const QRect outer = main.frameGeometry();
  const QSize own = frameGeometry().size();
  move(std::max(0, outer.left() + (outer.width() - own.width()) / 2),
       std::max(0, outer.top() + (outer.height() - own.height()) / 2));
}
