/*
 * Paints a timeline inside a one-pixel border and sends a caption through Hovered for what lies
 * under the pointer or the keyboard cursor. The columns inside the border are the width handed to
 * LayOutTimeline, which is the widget's width minus two. Painting shifts x right by 1 and mouse
 * positions subtract 1, so drawing, hovering and the cursor share one coordinate. The cursor is
 * shown only while the strip has both the focus and a timeline.
 */
#include "app/qt/timeline_strip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "text/translation.h"

namespace tolva::qt {

namespace {

// Unpacks 0xRRGGBB: for example, 0x3A7BD5 gives red 0x3A, green 0x7B and blue 0xD5.
QColor Colour(uint32_t rgb) {
  return QColor::fromRgb(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

}  // namespace

TimelineStrip::TimelineStrip(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void TimelineStrip::SetTimeline(const app::StreamTimeline* timeline) {
  if (timeline != nullptr) {
    // The timeline is copied, so the caller's object need not outlive the strip.
    timeline_ = *timeline;
  } else {
    timeline_.reset();
  }
  // A new timeline puts the cursor at the start only when the strip is focused; the caption always
  // falls back to the legend.
  cursor_ = hasFocus() && timeline_ ? 0 : -1;
  TellLegend();
  update();
}

void TimelineStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Shrunk so the one-pixel outline stays inside the widget: a 300-pixel widget leaves 298 columns
  // for the timeline.
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  if (timeline_) {
    const int width = frame.width() - 1;
    const int height = frame.height() - 1;
    const app::TimelineDrawing drawing = app::LayOutTimeline(*timeline_, width);
    for (const app::TimelineRect& r : drawing.rects) {
      painter.fillRect(1 + r.x, 1, r.width, height, Colour(r.colour));
    }
    for (const app::TimelineLine& line : drawing.lines) {
      // GOP lines fill only the lower third: with a height of 30 they start at 21.
      const int top = line.full_height ? 1 : 1 + height * 2 / 3;
      painter.fillRect(1 + line.x, top, 1, height - top + 1, Colour(line.colour));
    }
    if (cursor_ >= 0) {
      painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
      painter.drawLine(1 + cursor_, 0, 1 + cursor_, frame.bottom());
    }
  }
  painter.setPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::Mid));
  painter.drawRect(frame);
}

void TimelineStrip::Tell(int x) {
  if (!timeline_) return;
  // This is the same width as in paintEvent; the floor of 1 keeps the clamp range and the division
  // from becoming empty.
  const int width = std::max(1, this->width() - 2);
  const int at = std::clamp(x, 0, width - 1);
  emit Hovered(QString::fromStdString(
      app::TimelineCaption(*timeline_, app::TimelinePositionAt(*timeline_, at, width),
                           app::TimelineFieldsPerPixel(*timeline_, width) * 2)));
}

void TimelineStrip::TellLegend() { emit Hovered(QString::fromStdString(app::TimelineLegend())); }

void TimelineStrip::mouseMoveEvent(QMouseEvent* event) {
  Tell(event->position().toPoint().x() - 1);
}

void TimelineStrip::leaveEvent(QEvent*) {
  // When the pointer leaves, the caption goes back to the keyboard cursor if it is shown.
  if (cursor_ >= 0) {
    Tell(cursor_);
  } else {
    TellLegend();
  }
}

// Left and Right move the cursor a step, with Ctrl ten; Home and End to the ends.
void TimelineStrip::keyPressEvent(QKeyEvent* event) {
  if (!timeline_) {
    QWidget::keyPressEvent(event);
    return;
  }
  // This is the rightmost column: 297 for a 300-pixel widget.
  const int last = std::max(0, width() - 3);
  const int step = event->modifiers() & Qt::ControlModifier ? 40 : 4;
  switch (event->key()) {
    case Qt::Key_Left:
      cursor_ = std::max(0, cursor_ - step);
      break;
    case Qt::Key_Right:
      cursor_ = std::min(last, cursor_ + step);
      break;
    case Qt::Key_Home:
      cursor_ = 0;
      break;
    case Qt::Key_End:
      cursor_ = last;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  Tell(cursor_);
  update();
}

void TimelineStrip::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (timeline_) {
    // A cursor that is already shown keeps its place.
    cursor_ = std::max(cursor_, 0);
    Tell(cursor_);
  }
  update();
}

void TimelineStrip::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  cursor_ = -1;
  TellLegend();
  update();
}

}  // namespace tolva::qt
