// What a restore must find before it writes anything: the restore file only knows the byte the
// conversion replaced, so a later change at its positions - a pulldown that declared another
// rate, recorded in the undo journal, or any other program - would be overwritten in silence,
// leaving repeat flags at a rate they were not planned for and a journal that no longer fits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mpeg/pass_reader.h"
#include "platform/exclusive_file.h"

namespace tolva {

// Raises Error, naming what to undo first or the position that differs, when the undo journal
// of `video_path` holds an operation that left a byte other than `old_byte` at one of
// `positions`, or when those positions of `video` hold more than one value besides `old_byte`
// (the conversion wrote one; one cut short left the old byte at some). `positions` are those
// the restore will write: byte 7 of sequence headers of `video`.
// Raises it too when the journal's newest record fits the video as it is now and the restore
// would change a byte: that operation came after the conversion, and the restore would put the
// journal out of step (read once through `progress` to tell).
void CheckRestoreFits(const std::string& video_path, const platform::ExclusiveFile& video,
                      const std::vector<uint64_t>& positions, uint8_t old_byte,
                      const mpeg::PassProgress& progress);

}  // namespace tolva
