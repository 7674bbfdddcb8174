/*
 * Keeps the offset list's lines in a vector of fixed capacity; Add and Insert check for room
 * first.
 */
#include "conversion/offset_list.h"

#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

void OffsetList::RequireRoom() const {
  if (Count() >= capacity_) throw platform::Error(Tr("行を挿入できません"));
}

void OffsetList::Add(const std::string& line) {
  RequireRoom();
  lines_.push_back(line);
}

void OffsetList::Insert(int index, const std::string& line) {
  RequireRoom();
  // An index equal to Count() appends; any index outside 0..Count() raises the full-list error.
  if (index < 0 || index > Count()) throw platform::Error(Tr("行を挿入できません"));
  lines_.insert(lines_.begin() + index, line);
}

}  // namespace tolva
