// Small MPEG video streams made by hand, header by header, with the fields a test chooses: no
// picture data, only what the operations on headers and flags read.
#pragma once

#include <cstdint>

#include <optional>

#include "analysis/stream_report.h"
#include "journal/pulldown_plan.h"
#include "mpeg/gop_header.h"
#include "mpeg/sequence_display_extension.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {

struct PictureSpec {
  int temporal_reference = 0;
  int coding_type = 1;  // I
  int structure = 3;    // frame
  bool progressive_frame = true;
  bool top_field_first = false;
  bool repeat_first_field = false;
};

class StreamBuilder {
 public:
  // A sequence header (352x240, aspect 2) and, for MPEG-2, its sequence extension.
  StreamBuilder& Sequence(int rate_code, bool mpeg2 = true, bool progressive_sequence = true);
  StreamBuilder& Gop(const mpeg::TimeCode& time_code = {}, bool closed = true);
  // A sequence display extension: video format 2, the colour description when given, the size.
  StreamBuilder& Display(std::optional<mpeg::ColourDescription> colour, int width, int height);
  // A picture header, its picture coding extension (MPEG-2), and a slice of filler.
  StreamBuilder& Picture(const PictureSpec& picture, bool mpeg2 = true);
  // GOPs of `per_gop` I/P pictures in coded and display order, time codes counting from 0.
  StreamBuilder& Film(int gops, int per_gop, int nominal_rate = 24);

  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A stream's report and layout, from one read of its bytes.
struct Analysed {
  StreamReport report;
  StreamLayout layout;
};
Analysed Analyse(const Bytes& bytes);

// `bytes` with the plan's changes written, each checked to find its old value there.
Bytes Applied(Bytes bytes, const OperationPlan& plan);

// Streams the window tests start from: a film of `gops` GOPs of six pictures declared at
// 23.976, progressive frames shown as coded; and two pictures declared at 29.97, the first
// repeating a field (soft pulldown).
Bytes Film(int gops = 2);
Bytes Telecined();

// Pulldown to the rate of `code`, from `from` (by default the declared rate).
PulldownOptions To(int code, std::optional<int> from = std::nullopt, bool top_field_first = true);

}  // namespace tolva::test
