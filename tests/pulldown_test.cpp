// The pulldown and time-code planners on hand-made streams: the flags each picture gets in
// display order, the headers that change with them, and every stream they refuse, with why.
#include <gtest/gtest.h>

#include "mpeg/picture_coding_extension.h"
#include "platform/errors.h"
#include "rewrite/pulldown_plan.h"
#include "rewrite/stream_report.h"
#include "tests/support/stream_builder.h"

namespace tolva::test {
namespace {

struct Analysed {
  StreamReport report;
  StreamLayout layout;
};

Analysed Analyse(const Bytes& bytes) {
  const platform::MemorySource source(bytes);
  StreamAnalyser analyser;
  mpeg::ReadPasses(source, {&analyser}, nullptr);
  return {analyser.Finish(bytes.size()), analyser.layout()};
}

Bytes Applied(Bytes bytes, const OperationPlan& plan) {
  for (const ByteChange& change : plan.changes) {
    EXPECT_EQ(bytes[change.position], change.old_value) << change.position;
    bytes[change.position] = change.new_value;
  }
  return bytes;
}

// The flags of each picture in display order, as "T3 B2 ..." (first field, fields shown).
std::string Flags(const Bytes& bytes) {
  const Analysed analysed = Analyse(bytes);
  const std::vector<uint8_t> fields = analysed.layout.FieldsShown();
  std::string text;
  for (const size_t i : analysed.layout.DisplayOrder()) {
    text += analysed.layout.pictures[i].coding->top_field_first ? "T" : "B";
    text += std::to_string(fields[i]) + " ";
  }
  return text;
}

TEST(ThePulldownPlanner, givesEachPictureInDisplayOrderItsFieldsAndParity) {
  // Coded I P B B: display order I B B P, by temporal_reference.
  StreamBuilder builder;
  builder.Sequence(1).Gop();
  for (const int reference : {0, 3, 1, 2}) builder.Picture({.temporal_reference = reference});
  builder.Gop({false, 0, 0, 0, 4});
  for (const int reference : {0, 3, 1, 2}) builder.Picture({.temporal_reference = reference});
  const Analysed before = Analyse(builder.bytes());

  const OperationPlan plan = PlanPulldown(before.report, before.layout, To(4));
  const Bytes after = Applied(builder.bytes(), plan);
  EXPECT_EQ(Flags(after), "T3 B2 B3 T2 T3 B2 B3 T2 ");
  const Analysed result = Analyse(after);
  EXPECT_EQ(result.report.first_header->rate_code, 4);
  EXPECT_EQ(result.report.progressive_sequence, false);  // the repeats are field repeats
  EXPECT_EQ(result.report.cadence, "3:2");
  ASSERT_TRUE(result.report.plays_at);
  EXPECT_NEAR(*result.report.plays_at, 24000.0 / 1001, 1e-6);
  // The second GOP starts after 10 fields, 5 frames at 29.97, labelled drop-frame.
  EXPECT_EQ(result.layout.gops[1].header.time_code, (mpeg::TimeCode{true, 0, 0, 0, 5}));
  EXPECT_EQ(result.report.time_codes_continuous, true);

  // Bottom field first starts the other way round; 24 -> 25 repeats one field in twelve.
  EXPECT_EQ(Flags(Applied(builder.bytes(),
                          PlanPulldown(before.report, before.layout, To(4, std::nullopt, false)))),
            "B3 T2 T3 B2 B3 T2 T3 B2 ");
  EXPECT_EQ(Flags(Applied(builder.bytes(), PlanPulldown(before.report, before.layout, To(3, 2)))),
            "T3 B2 B2 B2 B2 B2 B2 B2 ");
}

TEST(ThePulldownPlanner, takesThePulldownAwayAndDeclaresTheRateTheFieldsImply) {
  StreamBuilder builder;
  builder.Sequence(1).Film(2, 6);
  const Analysed film = Analyse(builder.bytes());
  const Bytes telecined = Applied(builder.bytes(), PlanPulldown(film.report, film.layout, To(4)));
  const Analysed pulled = Analyse(telecined);
  const OperationPlan removal = PlanPulldownRemoval(pulled.report, pulled.layout, {}, {});
  const Bytes back = Applied(telecined, removal);
  // Every flag, the rate, progressive_sequence and the time codes as they were.
  EXPECT_EQ(back, builder.bytes());

  // A declared rate that the fields do not bring to one of the seven needs --to.
  StreamBuilder odd;
  odd.Sequence(5).Gop();
  odd.Picture({.top_field_first = true, .repeat_first_field = true});
  odd.Picture({});
  odd.Picture({});
  const Analysed uneven = Analyse(odd.bytes());
  EXPECT_THROW(PlanPulldownRemoval(uneven.report, uneven.layout, {}, {}), platform::Error);
  EXPECT_NO_THROW(PlanPulldownRemoval(uneven.report, uneven.layout, 2, {}));
}

TEST(ThePulldownPlanner, refusesWhatItCannotDoAndSaysWhy) {
  struct Case {
    const char* what;
    Bytes stream;
    PulldownOptions options;
    const char* reason;  // a part of the message
  };
  StreamBuilder mpeg1;
  mpeg1.Sequence(1, false).Gop().Picture({}, false);
  StreamBuilder fields;
  fields.Sequence(1).Gop().Picture({.structure = 1}).Picture({.structure = 2});
  StreamBuilder interlaced;
  interlaced.Sequence(1)
      .Gop()
      .Picture({.progressive_frame = false})
      .Picture({.temporal_reference = 1, .progressive_frame = false})
      .Picture({.temporal_reference = 2});
  StreamBuilder repeating;
  repeating.Sequence(1).Gop().Picture({.top_field_first = true, .repeat_first_field = true});
  StreamBuilder film;
  film.Sequence(1).Film(1, 4);
  Bytes extended = film.bytes();
  extended[12 + 9] |= 0x21;  // frame_rate_extension n = 1, d = 1
  Bytes program = {0x00, 0x00, 0x01, 0xBA, 0x44, 0, 4, 0, 4, 1, 0, 0, 3, 0xF8};
  program.insert(program.end(), film.bytes().begin(), film.bytes().end());
  Bytes cut = film.bytes();
  cut.resize(cut.size() - 10 - 4);  // the last picture's extension loses its last bytes

  const Case cases[] = {
      {"MPEG-1", mpeg1.bytes(), To(4), "MPEG-1"},
      {"field pictures", fields.bytes(), To(4), "フィールドピクチャが 2 枚"},
      {"interlaced pictures", interlaced.bytes(), To(4), "インターレース) が 2 枚"},
      {"fields repeated already", repeating.bytes(), To(4), "--remove"},
      {"slower", film.bytes(), To(4, 5), "1.5 倍"},
      {"a frame-rate extension", extended, To(4), "frame_rate_extension"},
      {"a program stream", program, To(4), "ffmpeg -i"},
      {"an extension cut by the end", cut, To(4), "途切れた"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Analysed analysed = Analyse(c.stream);
    try {
      PlanPulldown(analysed.report, analysed.layout, c.options);
      ADD_FAILURE() << "not refused";
    } catch (const platform::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(TheTimeCodePlanner, countsAtTheDeclaredRateFromTheFirstOrTheChosenLabel) {
  StreamBuilder builder;
  builder.Sequence(3).Film(3, 12, 25);
  const Analysed stream = Analyse(builder.bytes());
  EXPECT_EQ(stream.report.time_codes_continuous, true);

  StreamBuilder wrong;
  wrong.Sequence(3).Film(3, 30, 30);  // labelled at 30 a second, declared 25
  const Analysed off = Analyse(wrong.bytes());
  EXPECT_EQ(off.report.time_codes_continuous, false);
  EXPECT_EQ(off.report.time_code_break->gop, 1u);
  const Analysed fixed =
      Analyse(Applied(wrong.bytes(), PlanTimeCodeRewrite(off.report, off.layout, {})));
  EXPECT_EQ(fixed.report.time_codes_continuous, true);
  EXPECT_EQ(fixed.layout.gops[2].header.time_code, (mpeg::TimeCode{false, 0, 0, 2, 10}));

  const Analysed started = Analyse(Applied(
      wrong.bytes(), PlanTimeCodeRewrite(off.report, off.layout,
                                         {DropFrame::kOff, mpeg::TimeCode{false, 1, 0, 0, 0}})));
  EXPECT_EQ(started.layout.gops[1].header.time_code, (mpeg::TimeCode{false, 1, 0, 1, 5}));
  EXPECT_THROW(PlanTimeCodeRewrite(off.report, off.layout, {DropFrame::kOn, {}}), platform::Error);

  // A GOP header cut short by the next start code: its new time code would write into the
  // picture's start code, and is refused.
  Bytes cut = wrong.bytes();
  const size_t second_gop = off.layout.gops[1].stored.position;
  cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(second_gop) + 7);
  const Analysed overlapping = Analyse(cut);
  try {
    PlanTimeCodeRewrite(overlapping.report, overlapping.layout, {});
    ADD_FAILURE() << "not refused";
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string(e.what()).find("開始コード"), std::string::npos) << e.what();
  }
  EXPECT_THROW(PlanTimeCodeRewrite(off.report, off.layout,
                                   {DropFrame::kAuto, mpeg::TimeCode{false, 0, 0, 0, 25}}),
               platform::Error);
}

}  // namespace
}  // namespace tolva::test
