// GOP time codes as frame numbers and back, at a rate's nominal frames per second, with or
// without drop-frame counting (which skips the labels ;00 and ;01 - ;00 to ;03 at 59.94 - at
// the start of each minute but every tenth, so that the labels keep pace with the clock).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mpeg/gop_header.h"

namespace tolva {

struct TimeCodeCounting {
  int nominal = 30;  // frames a second the labels count: 24, 25, 30, 50 or 60
  bool drop_frame = false;

  int DroppedPerMinute() const { return drop_frame ? nominal / 15 : 0; }  // 2 at 30, 4 at 60
};

// The label of frame `frame`, counted from 00:00:00:00; hours go round after 23.
mpeg::TimeCode TimeCodeOfFrame(uint64_t frame, TimeCodeCounting counting);

// The frame a label stands for; nothing for a label that cannot occur in this counting (a
// picture number of the nominal rate or more, minutes or seconds of 60 or more, or a label
// that drop-frame counting skips).
std::optional<uint64_t> FrameOfTimeCode(const mpeg::TimeCode& label, TimeCodeCounting counting);

// "01:02:03:04", and "01:02:03;04" for drop-frame labels.
std::string TimeCodeText(const mpeg::TimeCode& label);
// Reads "HH:MM:SS:FF" or "HH:MM:SS;FF"; nothing for anything else.
std::optional<mpeg::TimeCode> ParseTimeCodeText(const std::string& text);

}  // namespace tolva
