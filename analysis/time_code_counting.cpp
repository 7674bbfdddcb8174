/*
 * Converts between frame counts and GOP time code labels, and between labels and their
 * "HH:MM:SS:FF" text. TimeCodeOfFrame adds back the labels that drop-frame counting skipped, and
 * FrameOfTimeCode takes them away again, both with the same dropped count per minute, so a label
 * that occurs maps back to its frame.
 */
#include "analysis/time_code_counting.h"

#include <cstdio>
#include <string>

namespace tolva {

namespace {

constexpr uint64_t kHoursPerDay = 24;

uint64_t FramesPerTenMinutes(TimeCodeCounting counting) {
  // Nine of every ten minutes drop labels; at 30 with drop-frame counting that is 18000 - 9 * 2 =
  // 17982.
  return static_cast<uint64_t>(counting.nominal) * 600 - 9 * counting.DroppedPerMinute();
}

uint64_t FramesPerDay(TimeCodeCounting counting) {
  return FramesPerTenMinutes(counting) * 6 * kHoursPerDay;
}

}  // namespace

mpeg::TimeCode TimeCodeOfFrame(uint64_t frame, TimeCodeCounting counting) {
  // Frames wrap at a day, so hours stay below 24.
  frame %= FramesPerDay(counting);
  const uint64_t dropped = counting.DroppedPerMinute();
  if (dropped > 0) {
    // Put back the labels skipped before `frame`: nine minutes of each whole ten, and those of
    // the minutes begun in the current ten.
    const uint64_t per_minute = static_cast<uint64_t>(counting.nominal) * 60 - dropped;
    const uint64_t tens = frame / FramesPerTenMinutes(counting);
    const uint64_t rest = frame % FramesPerTenMinutes(counting);
    frame += 9 * dropped * tens;
    // The first minute of each ten drops nothing, hence rest < dropped adds none. Frame 1800 at 30
    // drop-frame: per_minute 1798, so it adds 2 * (1798 / 1798) = 2, and 1802 labels 00:01:00;02.
    if (rest >= dropped) frame += dropped * ((rest - dropped) / per_minute);
  }
  const auto nominal = static_cast<uint64_t>(counting.nominal);
  mpeg::TimeCode label;
  label.drop_frame = counting.drop_frame;
  label.pictures = static_cast<int>(frame % nominal);
  label.seconds = static_cast<int>(frame / nominal % 60);
  label.minutes = static_cast<int>(frame / nominal / 60 % 60);
  label.hours = static_cast<int>(frame / nominal / 3600);
  return label;
}

std::optional<uint64_t> FrameOfTimeCode(const mpeg::TimeCode& label, TimeCodeCounting counting) {
  const int dropped = counting.DroppedPerMinute();
  if (label.hours >= static_cast<int>(kHoursPerDay) || label.minutes >= 60 || label.seconds >= 60 ||
      label.pictures >= counting.nominal) {
    return std::nullopt;
  }
  // Drop-frame counting never uses these labels, so they stand for no frame.
  if (dropped > 0 && label.seconds == 0 && label.minutes % 10 != 0 && label.pictures < dropped) {
    return std::nullopt;
  }
  const uint64_t minutes = static_cast<uint64_t>(label.hours) * 60 + label.minutes;
  const uint64_t frame = (minutes * 60 + label.seconds) * counting.nominal + label.pictures;
  // Takes away the labels skipped before this minute: 00:01:00;02 gives 1802 - 2 * (1 - 0) = 1800.
  return frame - dropped * (minutes - minutes / 10);
}

std::string TimeCodeText(const mpeg::TimeCode& label) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d", label.hours, label.minutes,
                label.seconds, label.drop_frame ? ';' : ':', label.pictures);
  return text;
}

std::optional<mpeg::TimeCode> ParseTimeCodeText(const std::string& text) {
  int hours = 0, minutes = 0, seconds = 0, pictures = 0;
  char separator = 0;
  int consumed = 0;
  // %2d also accepts a sign or a space, so the digits are checked one by one below.
  if (text.size() != 11 ||
      std::sscanf(text.c_str(), "%2d:%2d:%2d%c%2d%n", &hours, &minutes, &seconds, &separator,
                  &pictures, &consumed) != 5 ||
      consumed != 11 || (separator != ':' && separator != ';')) {
    return std::nullopt;
  }
  for (const size_t digit : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u}) {
    if (text[digit] < '0' || text[digit] > '9') return std::nullopt;
  }
  return mpeg::TimeCode{separator == ';', hours, minutes, seconds, pictures};
}

}  // namespace tolva
