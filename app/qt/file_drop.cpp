/*
 * Accepts dragged and dropped files only as copies, and takes the local path of the first dropped
 * item.
 */
#include "app/qt/file_drop.h"

#include <QMimeData>
#include <QUrl>

namespace tolva::qt {

bool AcceptAsCopy(QDropEvent& event) {
  // A drag without URLs, or one whose source offers no copy action, returns before anything is
  // set, so the event stays unaccepted.
  if (!event.mimeData()->hasUrls() || !(event.possibleActions() & Qt::CopyAction)) return false;
  event.setDropAction(Qt::CopyAction);
  event.accept();
  return true;
}

QString DroppedFile(const QMimeData& drop) {
  const QList<QUrl> urls = drop.urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
  return urls.first().toLocalFile();
}

}  // namespace tolva::qt
