// Files dropped on a window: a drop only ever copies, whatever the source proposes (a Move,
// with Shift held); Tolva takes the file's name and never asks the source to delete anything.
#pragma once

#include <QDropEvent>
#include <QString>

namespace tolva::qt {

// Accepts the drag or drop as a copy; false, and nothing accepted, for anything but files.
bool AcceptAsCopy(QDropEvent& event);

// The first dropped item when it is a local file (of any type, or a folder); empty otherwise.
QString DroppedFile(const QMimeData& drop);

}  // namespace tolva::qt
