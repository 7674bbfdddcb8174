// The strip that draws the selected file's timeline: its stretches in colour and its marks as
// lines, as LayOutTimeline gives them for the strip's width. What lies under the pointer, or
// under the cursor the arrow keys move when the strip has the focus, is told through `Hovered`;
// the legend when neither points anywhere.
#pragma once

#include <QWidget>
#include <optional>

#include "app/stream_timeline.h"

namespace tolva::qt {

class TimelineStrip : public QWidget {
  Q_OBJECT

 public:
  explicit TimelineStrip(QWidget* parent = nullptr);

  // Null: nothing to draw (no single readable file selected).
  void SetTimeline(const app::StreamTimeline* timeline);
  bool HasTimeline() const { return timeline_.has_value(); }

 signals:
  void Hovered(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Tell(int x);
  void TellLegend();

  std::optional<app::StreamTimeline> timeline_;
  int cursor_ = -1;  // the keyboard's position, in pixels; -1 when not shown
};

}  // namespace tolva::qt
