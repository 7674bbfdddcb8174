// GOP time codes counted in frames, with and without drop-frame labels, and the field cadences
// that pulldown plans and that info tells.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "analysis/field_cadence.h"
#include "analysis/time_code_counting.h"

namespace tolva::test {
namespace {

constexpr TimeCodeCounting kNonDrop25{25, false};
constexpr TimeCodeCounting kDrop30{30, true};
constexpr TimeCodeCounting kDrop60{60, true};

TEST(TimeCodeCounting, labelsFramesAsEditorsDo) {
  struct Case {
    uint64_t frame;
    TimeCodeCounting counting;
    const char* label;
  };
  const Case cases[] = {
      {0, kNonDrop25, "00:00:00:00"},
      {24, kNonDrop25, "00:00:00:24"},
      {25, kNonDrop25, "00:00:01:00"},
      {90000, kNonDrop25, "01:00:00:00"},
      {25 * 86400, kNonDrop25, "00:00:00:00"},  // hours go round after 23
      {1799, kDrop30, "00:00:59;29"},
      {1800, kDrop30, "00:01:00;02"},  // ;00 and ;01 are skipped
      {3597, kDrop30, "00:01:59;29"},
      {3598, kDrop30, "00:02:00;02"},
      {17981, kDrop30, "00:09:59;29"},
      {17982, kDrop30, "00:10:00;00"},  // but not at each tenth minute
      {107892, kDrop30, "01:00:00;00"},
      {3599, kDrop60, "00:00:59;59"},
      {3600, kDrop60, "00:01:00;04"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeCodeText(TimeCodeOfFrame(c.frame, c.counting)), c.label) << c.frame;
  }
}

TEST(TimeCodeCounting, readsBackEveryLabelItWrites) {
  for (const TimeCodeCounting counting : {kNonDrop25, kDrop30, kDrop60}) {
    for (uint64_t frame = 0; frame < 40000; ++frame) {
      ASSERT_EQ(FrameOfTimeCode(TimeCodeOfFrame(frame, counting), counting), frame)
          << frame << " at " << counting.nominal;
    }
  }
}

TEST(TimeCodeCounting, refusesLabelsTheCountingSkipsOrCannotReach) {
  const std::pair<mpeg::TimeCode, TimeCodeCounting> cases[] = {
      {{true, 0, 1, 0, 0}, kDrop30},  // skipped at each minute
      {{true, 0, 1, 0, 1}, kDrop30},      {{true, 0, 1, 0, 3}, kDrop60},
      {{false, 0, 0, 0, 25}, kNonDrop25},  // a picture number of the rate itself
      {{false, 0, 60, 0, 0}, kNonDrop25}, {{false, 24, 0, 0, 0}, kNonDrop25},
  };
  for (const auto& [label, counting] : cases) {
    EXPECT_FALSE(FrameOfTimeCode(label, counting)) << TimeCodeText(label);
  }
  EXPECT_EQ(FrameOfTimeCode({true, 0, 10, 0, 0}, kDrop30), 17982u);
}

TEST(TimeCodeText, readsOnlyTheTwoWrittenForms) {
  EXPECT_EQ(ParseTimeCodeText("01:02:03:04"), (mpeg::TimeCode{false, 1, 2, 3, 4}));
  EXPECT_EQ(ParseTimeCodeText("01:02:03;04"), (mpeg::TimeCode{true, 1, 2, 3, 4}));
  for (const char* wrong : {"1:02:03:04", "01:02:03:4", "01:02:03-04", "01:02:03:04 ",
                            "aa:bb:cc:dd", "+1:02:03:04", ""}) {
    EXPECT_FALSE(ParseTimeCodeText(wrong)) << wrong;
  }
}

constexpr RateFraction kFilm{24000, 1001};
constexpr RateFraction k24{24, 1};
constexpr RateFraction k25{25, 1};
constexpr RateFraction kNtsc{30000, 1001};
constexpr RateFraction k30{30, 1};
constexpr RateFraction k50{50, 1};
constexpr RateFraction kNtscDouble{60000, 1001};

std::string Pattern(const std::vector<uint8_t>& fields) {
  std::string text;
  for (const uint8_t f : fields) text += static_cast<char>('0' + f);
  return text;
}

TEST(FieldCadence, spreadsTheRepeatedFieldsEvenlyFromTheFirstPicture) {
  EXPECT_EQ(Pattern(PlanFieldCounts(8, kFilm, kNtsc)), "32323232");
  EXPECT_EQ(Pattern(PlanFieldCounts(8, k24, k30)), "32323232");
  EXPECT_EQ(Pattern(PlanFieldCounts(24, k24, k25)), "322222222222322222222222");  // one in 12
  EXPECT_EQ(Pattern(PlanFieldCounts(6, k25, k30)), "323223");
  EXPECT_EQ(Pattern(PlanFieldCounts(4, kNtsc, kNtsc)), "2222");
  EXPECT_EQ(Pattern(PlanFieldCounts(4, k24, {36, 1})), "3333");
}

// Whatever the pair, the film keeps its length: the fields shown at the new rate last as long
// as the pictures did at theirs, within one field.
TEST(FieldCadence, keepsTheDurationWithinOneField) {
  const std::pair<RateFraction, RateFraction> pairs[] = {
      {kFilm, kNtsc}, {k24, k25}, {kFilm, k25}, {k25, kNtsc}, {k50, kNtscDouble}, {k24, k30}};
  for (const auto& [from, to] : pairs) {
    for (const uint64_t pictures : {1u, 7u, 1000u, 100001u}) {
      const std::vector<uint8_t> fields = PlanFieldCounts(pictures, from, to);
      const uint64_t total = std::accumulate(fields.begin(), fields.end(), uint64_t{0});
      const double before = static_cast<double>(pictures * from.denominator) / from.numerator;
      const double after = static_cast<double>(total * to.denominator) / (2.0 * to.numerator);
      const double field = static_cast<double>(to.denominator) / (2.0 * to.numerator);
      EXPECT_LE(std::abs(after - before), field + 1e-9)
          << from.numerator << "/" << from.denominator << " -> " << to.numerator << ", " << pictures
          << " pictures";
    }
  }
}

TEST(FieldCadence, takesOnlyRatiosTwoAndThreeFieldsCanMake) {
  EXPECT_TRUE(IsPulldownRatio(kFilm, kNtsc));
  EXPECT_TRUE(IsPulldownRatio(k24, k25));
  EXPECT_TRUE(IsPulldownRatio(kNtsc, kNtsc));
  EXPECT_TRUE(IsPulldownRatio(k50, kNtscDouble));
  EXPECT_TRUE(IsPulldownRatio(k24, {36, 1}));  // exactly 1.5
  EXPECT_FALSE(IsPulldownRatio(k25, k24));     // slower
  EXPECT_FALSE(IsPulldownRatio(k30, k50));     // 1.67
  EXPECT_FALSE(IsPulldownRatio(kFilm, kNtscDouble));
}

TEST(FieldCadence, namesWhatTheFlagsMake) {
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {{}, "none"},
      {{2, 2, 2}, "none"},
      {{3, 2, 3, 2}, "3:2"},
      {{2, 3, 2, 3, 3}, "3:2"},  // the last picture may end either way
      {{3, 3, 2}, "even"},       // every picture repeats a field: 1.5 times the rate
      {{2, 2, 2, 3, 2, 2}, "irregular"},
      {{3}, "irregular"},
      {{1, 1, 1, 1}, "irregular"},                           // field pictures
      {{3, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 3, 2}, "even"},  // 24 -> 25 over short GOPs
      {{2, 2, 3, 2, 2, 2, 3, 2, 2, 3, 2, 2}, "even"},        // two intervals, one apart
      {{3, 2, 2, 3, 2, 2, 2, 2, 3}, "irregular"},            // intervals of 3 and 5
      {{3, 2, 3, 2, 3, 2, 2, 2, 2, 2, 2, 2}, "irregular"},   // film joined to video
      {{2, 2, 2, 2, 2, 2, 3, 2, 3, 2, 3, 2}, "irregular"},   // video joined to film
  };
  for (const auto& [fields, name] : cases) EXPECT_EQ(CadenceName(fields), name) << Pattern(fields);

  // In a progressive sequence the flags repeat frames: a picture without repeats is one frame.
  const std::pair<std::vector<uint8_t>, const char*> frames[] = {
      {{1, 1, 1}, "none"},
      {{3, 2, 3, 2, 3}, "3:2"},                              // 23.976 -> 59.94
      {{2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2}, "even"},           // 50 -> 59.94
      {{2, 2, 2, 2}, "even"},                                // 25 -> 50: every frame doubled
      {{3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2}, "even"},  // 23.976 -> 50
      {{2, 2, 1, 2, 2, 1, 2, 2, 1}, "even"},                 // 29.97 -> 50
      {{3, 1, 3, 1}, "irregular"},
  };
  for (const auto& [counts, name] : frames) {
    EXPECT_EQ(CadenceName(counts, 1), name) << Pattern(counts);
  }
}

TEST(FrameCadence, repeatsWholeFramesUpToThreeTimes) {
  EXPECT_EQ(Pattern(PlanFrameCounts(6, kFilm, kNtscDouble)), "323232");
  EXPECT_EQ(Pattern(PlanFrameCounts(10, k50, kNtscDouble)), "2111121111");
  EXPECT_EQ(Pattern(PlanFrameCounts(4, k24, {72, 1})), "3333");
  EXPECT_TRUE(IsFrameRepeatRatio(kFilm, kNtscDouble));
  EXPECT_TRUE(IsFrameRepeatRatio(k24, {72, 1}));  // exactly 3
  EXPECT_FALSE(IsFrameRepeatRatio(k24, {73, 1}));
  EXPECT_FALSE(IsFrameRepeatRatio(kNtscDouble, k50));  // slower
}

// The rate a measured frequency is named by: the nearest of the seven within 0.1 %. 24 and
// 24000/1001 lie exactly 0.1 % apart, so either lies within reach of the other.
TEST(RateCodeNear, takesTheNearestRateNotTheFirstWithinReach) {
  const std::pair<double, std::optional<int>> cases[] = {
      {24.0, 2},
      {24000.0 / 1001, 1},
      {23.99, 2},
      {23.98, 1},
      {25.0, 3},
      {29.97, 4},
      {29.99, 5},
      {59.94, 7},
      {50.02, 6},
      {26.0, std::nullopt},
      {14.985, std::nullopt},
      {60.0, std::nullopt},
  };
  for (const auto& [rate, code] : cases) EXPECT_EQ(RateCodeNear(rate), code) << rate;
}

}  // namespace
}  // namespace tolva::test
