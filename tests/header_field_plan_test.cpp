// The set operation's planner on hand-made streams: each field read back as written in every
// sequence, header and extensions alike, and every value or stream it refuses, with why.
#include <gtest/gtest.h>

#include "analysis/header_fields.h"
#include "analysis/stream_report.h"
#include "journal/header_field_plan.h"
#include "platform/errors.h"
#include "tests/support/stream_builder.h"

namespace tolva::test {
namespace {

// Two sequences, each a header, its extension, a display extension when `display`, a GOP and a
// picture.
Bytes TwoSequences(bool mpeg2, std::optional<std::optional<mpeg::ColourDescription>> display) {
  StreamBuilder builder;
  for (int sequence = 0; sequence < 2; ++sequence) {
    builder.Sequence(4, mpeg2);
    // The outer optional decides whether each sequence header gets a display extension. An engaged
    // but empty inner optional writes the extension with no colour description, which no_colour
    // below relies on.
    if (display) builder.Display(*display, 352, 240);
    builder.Gop().Picture({}, mpeg2);
  }
  return builder.bytes();
}

// The stream with constrained_parameters_flag set in each sequence header.
Bytes Constrained(Bytes bytes) {
  // The bound i + 12 <= size keeps byte i + 11 inside the buffer. In an MPEG-1 header, bytes 8 to
  // 11 hold the 18-bit rate, a marker bit and the 10-bit VBV size, which leaves the flag as bit 2
  // (0x04) of byte 11.
  for (size_t i = 0; i + 12 <= bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB3) {
      bytes[i + 11] |= 0x04;
    }
  }
  return bytes;
}

// Starts from default options, where nothing is asked, and lets a captureless lambda, converted to
// a function pointer, set only the fields a case tests.
HeaderFieldOptions Options(void (*fill)(HeaderFieldOptions&)) {
  HeaderFieldOptions options;
  fill(options);
  return options;
}

TEST(TheHeaderFieldPlanner, writesEachFieldIntoEverySequence) {
  const mpeg::ColourDescription bt709{1, 1, 1};
  struct Case {
    const char* what;
    bool mpeg2;
    HeaderFieldOptions options;
    HeaderFields expected;  // of each sequence after
  };
  // Expectations list width, height, aspect code, bit rate, variable flag, VBV bytes, display
  // width, display height and colour. Untouched, the stream reads as code 2 at 2000000 bit/s.
  const Case cases[] = {
      {"MPEG-2 16:9",
       true,
       Options([](auto& o) {
         o.aspect = DisplayRatio{16, 9};
       }),
       {352, 240, 3, 2000000, false, 0, 352, 240, bt709}},
      // 9.8 Mbit/s is 24500 units: 18 bits in the header, none above; a VBV of 4 MiB is 2048
      // units, which need the extension's bits.
      {"MPEG-2 bit rate and VBV",
       true,
       Options([](auto& o) {
         // 9800000 / 400 gives 24500 units. Below, 150000000 needs 375000 units, more than 18 bits
         // hold, so the extension carries the high bits. 9800001 is 24500.0025 units, rounded up
         // to 24501 and read back as 9800400.
         o.bit_rate = 9800000;
         o.vbv_kib = 4096;
       }),
       {352, 240, 2, 9800000, false, 4096 * 1024, 352, 240, bt709}},
      {"MPEG-2 a rate above 18 bits",
       true,
       Options([](auto& o) { o.bit_rate = 150000000; }),
       {352, 240, 2, 150000000, false, 0, 352, 240, bt709}},
      {"rounded up to 400 bit/s",
       true,
       Options([](auto& o) { o.bit_rate = 9800001; }),
       {352, 240, 2, 9800400, false, 0, 352, 240, bt709}},
      {"display size and colour",
       true,
       Options([](auto& o) {
         o.display_width = 704;
         o.display_height = 480;
         o.colour = mpeg::ColourDescription{6, 6, 6};
       }),
       {352, 240, 2, 2000000, false, 0, 704, 480, mpeg::ColourDescription{6, 6, 6}}},
      // 352x240 at pixel aspect 1.0950 (code 12) is 1.339, within 1 % of 4:3.
      {"MPEG-1 4:3",
       false,
       Options([](auto& o) {
         o.aspect = DisplayRatio{4, 3};
       }),
       {352, 240, 12, 2000000, false, 0, 352, 240, bt709}},
      {"MPEG-1 variable",
       false,
       Options([](auto& o) { o.variable_bit_rate = true; }),
       {352, 240, 2, std::nullopt, true, 0, 352, 240, bt709}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a fresh stream whose display extensions carry BT.709, so colour and
    // display size read back unchanged unless the case sets them.
    const Bytes before = TwoSequences(c.mpeg2, std::optional(std::optional(bt709)));
    const Analysed analysed = Analyse(before);
    const OperationPlan plan = PlanHeaderFields(analysed.report, analysed.layout, c.options);
    const Bytes after = Applied(before, plan);
    // The result is analysed again rather than trusting the plan, so the checks see the bytes as a
    // later reader would.
    const std::vector<HeaderFields> fields = SequenceFields(Analyse(after).layout);
    ASSERT_EQ(fields.size(), 2u);
    for (const HeaderFields& f : fields) {
      EXPECT_EQ(f.aspect_code, c.expected.aspect_code);
      EXPECT_EQ(f.bit_rate, c.expected.bit_rate);
      EXPECT_EQ(f.variable_bit_rate, c.expected.variable_bit_rate);
      EXPECT_EQ(f.vbv_bytes, c.expected.vbv_bytes);
      EXPECT_EQ(f.display_width, c.expected.display_width);
      EXPECT_EQ(f.display_height, c.expected.display_height);
      EXPECT_EQ(f.colour, c.expected.colour);
      EXPECT_EQ(f.width, 352);  // nothing else moves
    }
    // An unchanged picture count shows the rewritten fields left intact the start codes the
    // analysis walks.
    EXPECT_EQ(Analyse(after).report.pictures, 2u);
  }
  // The rounding is told; setting what is there already changes nothing.
  const Analysed analysed = Analyse(TwoSequences(true, std::nullopt));
  EXPECT_NE(PlanHeaderFields(analysed.report, analysed.layout,
                             Options([](auto& o) { o.bit_rate = 9800001; }))
                .done_text.find("9800400"),
            std::string::npos);
  // Code 2 already means 4:3 in these MPEG-2 headers, so asking for 4:3 plans no change.
  EXPECT_TRUE(PlanHeaderFields(analysed.report, analysed.layout, Options([](auto& o) {
                                 o.aspect = DisplayRatio{4, 3};
                               }))
                  .changes.empty());
}

TEST(TheHeaderFieldPlanner, refusesWhatTheStreamCannotHoldAndSaysWhy) {
  // MPEG-2 takes a VBV size only in whole 2 KiB units, so 225 KiB is refused rather than rounded.
  const Bytes mpeg2 = TwoSequences(true, std::nullopt);
  // MPEG-1's 10-bit VBV field reaches 1023 units of 2 KiB, which is 2046 KiB. Its rate field
  // reaches 262142 units, which is 104856800 bit/s. The refusals below quote these bounds.
  const Bytes mpeg1 = TwoSequences(false, std::nullopt);
  const Bytes no_colour = TwoSequences(true, std::optional<mpeg::ColourDescription>());
  StreamBuilder first_displayed;
  first_displayed.Sequence(4).Display(mpeg::ColourDescription{1, 1, 1}, 352, 240).Gop().Picture({});
  first_displayed.Sequence(4).Gop().Picture({});
  // Constrained parameters cap the rate at 1856000 bit/s (4640 units) and the VBV at 40 KiB (20
  // units). 1856001 rounds up to 4641 units and 42 KiB is 21 units, so both are over. A variable
  // rate is refused outright.
  const Bytes constrained = Constrained(mpeg1);
  const struct {
    const char* what;
    const Bytes* stream;
    HeaderFieldOptions options;
    const char* reason;
  } cases[] = {
      {"a display size without a display extension", &mpeg2, Options([](auto& o) {
         o.display_width = 720;
         o.display_height = 480;
       }),
       "シーケンスディスプレイ拡張がありません"},
      {"a colour without a colour description", &no_colour, Options([](auto& o) {
         o.colour = mpeg::ColourDescription{1, 1, 1};
       }),
       "色の情報がありません"},
      // The second sequence would keep its own size: it has no extension to hold one.
      {"a display size where one sequence has no display extension", &first_displayed.bytes(),
       Options([](auto& o) {
         o.display_width = 704;
         o.display_height = 480;
       }),
       "シーケンスヘッダの後にシーケンスディスプレイ拡張がありません"},
      {"a colour where one sequence has no display extension", &first_displayed.bytes(),
       Options([](auto& o) {
         o.colour = mpeg::ColourDescription{6, 6, 6};
       }),
       "シーケンスヘッダの後にシーケンスディスプレイ拡張がありません"},
      {"a bit rate over MPEG-1's constrained parameters", &constrained,
       Options([](auto& o) { o.bit_rate = 1856001; }), "constrained_parameters_flag"},
      {"a VBV size over MPEG-1's constrained parameters", &constrained,
       Options([](auto& o) { o.vbv_kib = 42; }), "constrained_parameters_flag"},
      {"a variable rate under MPEG-1's constrained parameters", &constrained,
       Options([](auto& o) { o.variable_bit_rate = true; }), "constrained_parameters_flag"},
      {"a VBV size not of 2 KiB", &mpeg2, Options([](auto& o) { o.vbv_kib = 225; }), "2 KiB"},
      {"a VBV size beyond MPEG-1's 10 bits", &mpeg1, Options([](auto& o) { o.vbv_kib = 2048; }),
       "2046"},
      {"a bit rate beyond MPEG-1's 18 bits", &mpeg1,
       Options([](auto& o) { o.bit_rate = 200000000; }), "104856800"},
      {"a variable rate in MPEG-2", &mpeg2, Options([](auto& o) { o.variable_bit_rate = true; }),
       "MPEG-2"},
      // 352x240 would need a pixel aspect of 0.664 for 2.21:1; the nearest, 0.6735, misses by 1.5
      // %.
      {"a ratio no MPEG-1 pixel aspect gives", &mpeg1, Options([](auto& o) {
         o.aspect = DisplayRatio{221, 100};
       }),
       "コード 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Analysed analysed = Analyse(*c.stream);
    // ADD_FAILURE rather than FAIL lets the loop go on to later cases. Only a platform::Error
    // whose message contains the reason counts as the expected refusal.
    try {
      PlanHeaderFields(analysed.report, analysed.layout, c.options);
      ADD_FAILURE() << "not refused";
    } catch (const platform::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  // The constrained bounds themselves are taken.
  const Analysed analysed = Analyse(constrained);
  // The bounds themselves plan changes, so both limits are inclusive.
  EXPECT_FALSE(PlanHeaderFields(analysed.report, analysed.layout, Options([](auto& o) {
                                  o.bit_rate = 1856000;
                                  o.vbv_kib = 40;
                                }))
                   .changes.empty());
}

}  // namespace
}  // namespace tolva::test
