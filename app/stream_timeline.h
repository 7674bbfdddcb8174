// A picture of one stream along its time: which stretches repeat fields (soft pulldown), which
// are progressive or interlaced pictures shown as coded, and marks where the field order breaks,
// where the GOP time codes jump, where the declared rate changes, and where each GOP begins.
// Worked out with no toolkit from the layout of the read that also gives the file's summary;
// each toolkit only paints the rectangles and lines that LayOutTimeline gives for its width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/stream_layout.h"
#include "analysis/stream_report.h"

namespace tolva::app {

enum class SectionKind {
  kRepeatedFields,  // pictures whose flags repeat a field or frame: soft pulldown
  kProgressive,     // progressive frames shown as coded
  kInterlaced,      // interlaced pictures shown as coded
};

enum class MarkKind { kGop, kFieldOrderBreak, kTimeCodeJump, kRateChange };

// Positions along the timeline are counted in fields shown, in display order: what a player
// spends time on.
struct TimelineSection {
  uint64_t begin = 0;
  uint64_t end = 0;
  SectionKind kind = SectionKind::kProgressive;
  uint64_t first_picture = 0;  // in display order
  uint64_t pictures = 0;
};

struct TimelineMark {
  uint64_t at = 0;
  MarkKind kind = MarkKind::kGop;
  std::string text;  // what it is, in the user's language
};

struct StreamTimeline {
  uint64_t length = 0;                    // fields shown in all
  double fields_per_second = 0;           // from the declared rate; 0 when it is none of the seven
  std::vector<TimelineSection> sections;  // in order, covering 0..length
  std::vector<TimelineMark> marks;        // by position
  uint64_t gops = 0;
  bool marks_cut = false;  // more breaks than kept: only the first are marked
};

StreamTimeline TimelineOf(const StreamReport& report, const StreamLayout& layout);

// What lies at `at`: the section, and the marks within `tolerance` fields of it.
std::string TimelineCaption(const StreamTimeline& timeline, uint64_t at, uint64_t tolerance);

// The colours of the kinds, as 0xRRGGBB, the same in both toolkits.
uint32_t ColourOf(SectionKind kind);
uint32_t ColourOf(MarkKind kind);
// The legend under the strip: each colour's meaning.
std::string TimelineLegend();
// The name of a section's kind.
std::string SectionName(SectionKind kind);

// What a toolkit paints for a strip `width` pixels wide: rectangles, then lines over them. GOP
// lines are drawn only where GOPs lie at least four pixels apart on average, else they would
// blur into one colour; a mark never disappears under a neighbour of lesser weight.
struct TimelineRect {
  int x = 0;
  int width = 0;
  uint32_t colour = 0;
};
struct TimelineLine {
  int x = 0;
  uint32_t colour = 0;
  bool full_height = true;  // GOP lines: the lower third only
};
struct TimelineDrawing {
  std::vector<TimelineRect> rects;
  std::vector<TimelineLine> lines;
};
TimelineDrawing LayOutTimeline(const StreamTimeline& timeline, int width);

// The timeline position under pixel `x` of a strip `width` pixels wide, and the positions one
// pixel spans there (the tolerance of a caption).
uint64_t TimelinePositionAt(const StreamTimeline& timeline, int x, int width);
uint64_t TimelineFieldsPerPixel(const StreamTimeline& timeline, int width);

}  // namespace tolva::app
