#include "platform/new_file.h"

namespace tolva::platform {

// What every system shares; each creates, writes, syncs and names the file in its own sibling.

NewFile::~NewFile() { Discard(); }

void NewFile::Write(std::string_view bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (buffer_.size() >= kNewFileBuffer) Flush();
}

}  // namespace tolva::platform
