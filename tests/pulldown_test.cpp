// The pulldown and time-code planners on hand-made streams: the flags each picture gets in
// display order, the headers that change with them, and every stream they refuse, with why.
#include <gtest/gtest.h>

#include <functional>

#include "analysis/rate_fraction.h"
#include "analysis/stream_report.h"
#include "journal/pulldown_plan.h"
#include "mpeg/picture_coding_extension.h"
#include "platform/errors.h"
#include "tests/support/stream_builder.h"

namespace tolva::test {
namespace {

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
  Bytes cut_by_code = film.bytes();
  const Bytes coding = {0x00, 0x00, 0x01, 0xB5, 0x8F};
  const auto first_coding =
      std::search(cut_by_code.begin(), cut_by_code.end(), coding.begin(), coding.end());
  cut_by_code.erase(first_coding + 6, first_coding + 9);  // 6 of its 9 bytes, then a slice

  const Case cases[] = {
      {"MPEG-1", mpeg1.bytes(), To(4), "MPEG-1"},
      {"field pictures", fields.bytes(), To(4), "フィールドピクチャが 2 枚"},
      {"interlaced pictures", interlaced.bytes(), To(4), "インターレース) が 2 枚"},
      {"fields repeated already", repeating.bytes(), To(4), "--remove"},
      {"slower", film.bytes(), To(4, 5), "1.5 倍"},
      {"a field order where frames repeat", film.bytes(), To(7, std::nullopt, false),
       "--bottom-field-first"},
      {"a frame-rate extension", extended, To(4), "frame_rate_extension"},
      {"a program stream read as bytes", program, To(4), "取り出せません"},
      {"an extension cut by the end", cut, To(4), "途切れた"},
      {"an extension cut by a start code", cut_by_code, To(4), "途切れた"},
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

// A 24 fps film stays 24 fps through pulldown to 25 and back: 24 and 23.976 lie 0.1 % apart, and
// the rate the fields imply must be the nearest, not the first within reach.
TEST(ThePulldownPlanner, givesA24FpsFilmBackAs24) {
  StreamBuilder builder;
  builder.Sequence(2).Film(2, 12);
  const Analysed film = Analyse(builder.bytes());
  ASSERT_TRUE(film.report.plays_at);
  EXPECT_EQ(RateNameNear(*film.report.plays_at), "24fps");
  const Bytes pulled = Applied(builder.bytes(), PlanPulldown(film.report, film.layout, To(3)));
  const Analysed at25 = Analyse(pulled);
  EXPECT_EQ(at25.report.cadence, "even");  // one field repeated in twelve
  EXPECT_EQ(RateNameNear(*at25.report.plays_at), "24fps");
  EXPECT_EQ(Applied(pulled, PlanPulldownRemoval(at25.report, at25.layout, {}, {})),
            builder.bytes());
}

// Film joined to interlaced video: the video's pictures keep the order of their fields, which is
// the order they were taken in; the film's frames take the video's parity so that the fields
// alternate across the join.
TEST(ThePulldownPlanner, keepsTheFieldOrderOfInterlacedPicturesWhenItRemovesPulldown) {
  StreamBuilder builder;
  builder.Sequence(4, true, false).Gop();
  builder.Picture({.temporal_reference = 0, .top_field_first = true, .repeat_first_field = true});
  builder.Picture({.temporal_reference = 1});
  builder.Picture({.temporal_reference = 2, .repeat_first_field = true});
  builder.Picture({.temporal_reference = 3, .top_field_first = true});
  builder.Gop({false, 0, 0, 0, 5});
  for (int reference = 0; reference < 3; ++reference) {
    builder.Picture({.temporal_reference = reference, .progressive_frame = false});
  }
  const Analysed hybrid = Analyse(builder.bytes());
  const Bytes removed =
      Applied(builder.bytes(), PlanPulldownRemoval(hybrid.report, hybrid.layout, 1, {}));
  EXPECT_EQ(Flags(removed), "B2 B2 B2 B2 B2 B2 B2 ");
  EXPECT_EQ(Analyse(removed).report.progressive_sequence, false);

  // Top field first video, and video both ways: each interlaced picture keeps its own.
  StreamBuilder both;
  both.Sequence(4, true, false).Gop();
  both.Picture({.temporal_reference = 0, .progressive_frame = false, .top_field_first = true});
  both.Picture({.temporal_reference = 1, .top_field_first = true, .repeat_first_field = true});
  both.Picture({.temporal_reference = 2, .progressive_frame = false});
  both.Picture({.temporal_reference = 3});
  const Analysed mixed = Analyse(both.bytes());
  EXPECT_EQ(Flags(Applied(both.bytes(), PlanPulldownRemoval(mixed.report, mixed.layout, 4, {}))),
            "T2 T2 B2 B2 ");
}

// At 50 and 59.94 a sequence is progressive and pulldown repeats frames: repeat_first_field
// doubles a frame, with top_field_first triples it.
TEST(ThePulldownPlanner, repeatsWholeFramesAt50And59_94) {
  StreamBuilder builder;
  builder.Sequence(1).Film(2, 4);
  const Analysed film = Analyse(builder.bytes());
  const Bytes pulled = Applied(builder.bytes(), PlanPulldown(film.report, film.layout, To(7)));
  const Analysed at5994 = Analyse(pulled);
  EXPECT_EQ(at5994.report.first_header->rate_code, 7);
  EXPECT_EQ(at5994.report.progressive_sequence, true);
  EXPECT_EQ(Flags(pulled), "T6 B4 T6 B4 T6 B4 T6 B4 ");  // 3 and 2 frames
  EXPECT_EQ(at5994.report.cadence, "3:2");
  EXPECT_TRUE(at5994.report.cadence_in_frames);
  EXPECT_NEAR(*at5994.report.plays_at, 24000.0 / 1001, 1e-6);
  EXPECT_EQ(at5994.report.time_codes_continuous, true);
  EXPECT_EQ(Applied(pulled, PlanPulldownRemoval(at5994.report, at5994.layout, {}, {})),
            builder.bytes());

  // Each picture is read by its own sequence: a progressive part repeats frames, an interlaced
  // part joined to it fields.
  StreamBuilder joined;
  joined.Sequence(7).Gop().Picture({.top_field_first = true, .repeat_first_field = true});
  joined.Sequence(7, true, false)
      .Gop()
      .Picture({.top_field_first = true, .repeat_first_field = true});
  EXPECT_EQ(Analyse(joined.bytes()).layout.FieldsShown(), (std::vector<uint8_t>{6, 3}));

  StreamBuilder fifty;
  fifty.Sequence(6).Film(1, 10, 50);
  const Analysed at50 = Analyse(fifty.bytes());
  EXPECT_EQ(Flags(Applied(fifty.bytes(), PlanPulldown(at50.report, at50.layout, To(7)))),
            "B4 B2 B2 B2 B2 B4 B2 B2 B2 B2 ");
}

// A file that begins with an open GOP: its leading B pictures predict from a picture before the
// file, and no decoder shows them. The cadence starts with the first picture shown.
TEST(ThePulldownPlanner, startsTheCadenceWithTheFirstPictureShown) {
  StreamBuilder builder;
  builder.Sequence(1).Gop({}, false);
  builder.Picture({.temporal_reference = 2, .coding_type = 1});
  builder.Picture({.temporal_reference = 0, .coding_type = 3});
  builder.Picture({.temporal_reference = 1, .coding_type = 3});
  builder.Picture({.temporal_reference = 5, .coding_type = 2});
  builder.Picture({.temporal_reference = 3, .coding_type = 3});
  builder.Picture({.temporal_reference = 4, .coding_type = 3});
  const Analysed open = Analyse(builder.bytes());
  EXPECT_EQ(open.layout.LeadingUndecodable(open.layout.DisplayOrder()), 2u);
  const Bytes pulled = Applied(builder.bytes(), PlanPulldown(open.report, open.layout, To(4)));
  EXPECT_EQ(Flags(pulled), "T2 T2 T3 B2 B3 T2 ");
  EXPECT_EQ(Analyse(pulled).report.cadence, "3:2");
  // The rate the pictures play at, from the first picture shown: the film's own.
  EXPECT_NEAR(*Analyse(pulled).report.plays_at, 24000.0 / 1001, 1e-6);
}

// Nothing to change is said, and nothing is written: pulldown at the pictures' own rate, removal
// where no field repeats.
TEST(ThePulldownPlanner, writesNothingWhenNothingRepeats) {
  StreamBuilder ntsc;
  ntsc.Sequence(4).Film(2, 6, 30);
  const Analysed progressive = Analyse(ntsc.bytes());
  const OperationPlan same_rate = PlanPulldown(progressive.report, progressive.layout, To(4));
  EXPECT_TRUE(same_rate.changes.empty());
  EXPECT_NE(same_rate.nothing_text.find("繰り返すフィールドはありません"), std::string::npos);
  for (const std::optional<int> to : {std::optional<int>(), std::optional<int>(1)}) {
    const OperationPlan removal =
        PlanPulldownRemoval(progressive.report, progressive.layout, to, {});
    EXPECT_TRUE(removal.changes.empty());
    EXPECT_NE(removal.nothing_text.find("繰り返しているピクチャはありません"), std::string::npos);
  }
}

// A file joined from parts of different rates is refused by every operation, naming where the
// rate changes; info tells the changes and does not judge one rate for the whole.
TEST(TheJournaledPlanners, refuseAFileWhoseDeclaredRateChanges) {
  StreamBuilder builder;
  builder.Sequence(1).Film(1, 4).Sequence(3).Film(1, 4, 25);
  const Analysed mixed = Analyse(builder.bytes());
  ASSERT_EQ(mixed.report.rate_changes.size(), 1u);
  const uint64_t where = mixed.report.rate_changes[0].position;
  EXPECT_EQ(mixed.report.plays_at, std::nullopt);
  EXPECT_EQ(mixed.report.time_codes_continuous, std::nullopt);
  const std::function<void()> operations[] = {
      [&] { PlanPulldown(mixed.report, mixed.layout, To(4)); },
      [&] { PlanPulldownRemoval(mixed.report, mixed.layout, 1, {}); },
      [&] { PlanTimeCodeRewrite(mixed.report, mixed.layout, {}); },
  };
  for (const auto& operation : operations) {
    try {
      operation();
      ADD_FAILURE() << "not refused";
    } catch (const platform::Error& e) {
      EXPECT_NE(
          std::string(e.what()).find("位置 " + std::to_string(where) + " で 23.976fps から 25fps"),
          std::string::npos)
          << e.what();
    }
  }
}

// Auto keeps the stream's own counting while its rate stays; a new rate gets drop-frame labels
// where it allows them.
TEST(TheTimeCodePlanner, keepsTheStreamsOwnCountingWhileTheRateStays) {
  StreamBuilder ntsc;
  ntsc.Sequence(4).Film(40, 60, 30);  // non-drop labels across the first minute
  const Analysed non_drop = Analyse(ntsc.bytes());
  EXPECT_TRUE(PlanTimeCodeRewrite(non_drop.report, non_drop.layout, {}).changes.empty());
  const Analysed dropped = Analyse(Applied(
      ntsc.bytes(), PlanTimeCodeRewrite(non_drop.report, non_drop.layout, {DropFrame::kOn, {}})));
  EXPECT_EQ(dropped.layout.gops[30].header.time_code, (mpeg::TimeCode{true, 0, 1, 0, 2}));

  StreamBuilder film;
  film.Sequence(1).Film(2, 4);
  const Analysed at_film = Analyse(film.bytes());
  const Analysed pulled =
      Analyse(Applied(film.bytes(), PlanPulldown(at_film.report, at_film.layout, To(4))));
  EXPECT_TRUE(pulled.layout.gops[0].header.time_code.drop_frame);
}

// A start label the counting cannot reach says why: drop-frame skips the first labels of most
// minutes; a label chosen is not blamed on the stream.
TEST(TheTimeCodePlanner, saysWhyAStartLabelCannotBeCounted) {
  StreamBuilder ntsc;
  ntsc.Sequence(4).Film(2, 6, 30);
  const Analysed stream = Analyse(ntsc.bytes());
  const struct {
    TimeCodeOptions options;
    const char* reason;
    const char* not_said;
  } cases[] = {
      {{DropFrame::kOn, mpeg::TimeCode{true, 0, 1, 0, 0}}, "00 から 01 を飛ばします", "--start"},
      {{DropFrame::kOn, mpeg::TimeCode{true, 0, 1, 0, 1}}, "00 から 01 を飛ばします", "--start"},
      {{DropFrame::kOff, mpeg::TimeCode{false, 0, 0, 0, 30}},
       "開始タイムコード 00:00:00:30",
       "--start"},
  };
  for (const auto& c : cases) {
    try {
      PlanTimeCodeRewrite(stream.report, stream.layout, c.options);
      ADD_FAILURE() << "not refused: " << c.reason;
    } catch (const platform::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find(c.not_said), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tolva::test
