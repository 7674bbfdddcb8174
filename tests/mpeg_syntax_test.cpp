// The headers and extensions of the video bitstream, parsed and encoded over bytes: hand-made
// bytes with every field at its edges, bytes cut short or of another kind, and the fixtures that
// real encoders made.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mpeg/gop_header.h"
#include "mpeg/picture_coding_extension.h"
#include "mpeg/picture_header.h"
#include "mpeg/sequence_display_extension.h"
#include "mpeg/sequence_extension.h"
#include "mpeg/sequence_header.h"
#include "mpeg/start_code_search.h"
#include "mpeg/start_codes.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

using namespace tolva::mpeg;

// Set writes 13 bits from bit 38, which is bit 6 of byte 4 (38 = 4 × 8 + 6), through bit 50 in
// byte 6. The two Get checks cover bits 32–37 and 51–71 (51 + 21 = 72, the nine bytes' 72 bits),
// so every neighbouring bit is shown to stay zero.
TEST(ABitField, readsAndWritesFieldsThatCrossByteBoundaries) {
  Bytes bytes = {0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x00, 0x00, 0x00};
  Set(bytes, BitField{38, 13}, 0x1ABC);  // from byte 4 into byte 6
  EXPECT_EQ(Get(bytes, BitField{38, 13}), 0x1ABCu);
  EXPECT_EQ(bytes[3], 0xB3) << "the start code is left alone";
  EXPECT_EQ(Get(bytes, BitField{32, 6}), 0u) << "the bits before are left alone";
  EXPECT_EQ(Get(bytes, BitField{51, 21}), 0u) << "and those after";
  // Writing 0 over the same field must give back the starting buffer exactly, so Set clears the
  // field's old bits rather than only OR-ing the new ones in.
  Set(bytes, BitField{38, 13}, 0);
  EXPECT_EQ(bytes, (Bytes{0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

// The sequence header of the 16:9 fixture as an encoder wrote it: 720x480, aspect 3, 29.97, and
// the bit rate in its 18 bits (all ones: MPEG-1 would call it variable).
TEST(TheSequenceHeader, isParsedAndEncodedFieldByField) {
  const Bytes bytes = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0, 0x34, 0xFF, 0xFF, 0xF8};
  const auto header = ParseSequenceHeader(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->horizontal_size, 720);
  EXPECT_EQ(header->vertical_size, 480);
  EXPECT_EQ(header->aspect_ratio_information, 3);
  EXPECT_EQ(header->frame_rate_code, 4);
  EXPECT_EQ(header->bit_rate_value, 0x3FFFFu);
  // Every field cleared; the marker bit and vbv_buffer_size_value after the bit rate kept.
  Bytes encoded = {0x00, 0x00, 0x01, 0xB3, 0, 0, 0, 0, 0, 0, 0x38};
  // Encode writes into a buffer it is given rather than building one, so matching the fixture
  // shows it writes back every parsed field and leaves the other bits of the buffer as they were.
  EncodeSequenceHeader(*header, encoded);
  EXPECT_EQ(encoded, bytes);

  // Pins both layout constants: the frame-rate field sits in byte 7, and kSequenceHeaderCompared
  // is 8 bytes, one past that byte.
  EXPECT_EQ(kFrameRateByte, 7u);
  EXPECT_EQ(kSequenceHeaderCompared, 8u);
  // With only those 8 bytes the header still parses but has no bit rate, so the bit rate is
  // optional and read only when its bytes are there. With 7 bytes, one short of
  // kSequenceHeaderCompared, there is no header at all.
  const auto without_bit_rate = ParseSequenceHeader(std::span(bytes).first(8));
  ASSERT_TRUE(without_bit_rate);
  EXPECT_FALSE(without_bit_rate->bit_rate_value);
  EXPECT_FALSE(ParseSequenceHeader(std::span(bytes).first(7)));
}

// A whole header of ffmpeg's DVD encode: 9800 kbit/s (24500 units), VBV 112 (224 KiB).
TEST(TheSequenceHeader, carriesTheVbvBufferSizeAfterTheMarkerBit) {
  // Twelve bytes this time, one more than the previous fixture, so vbv_buffer_size_value is
  // present and can be parsed.
  Bytes bytes = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0, 0x24, 0x17, 0xED, 0x23, 0x80};
  auto header = ParseSequenceHeader(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->bit_rate_value, 24500u);
  EXPECT_EQ(header->vbv_buffer_size_value, 112u);
  // 0x3FF sets every bit of the standard's 10-bit vbv_buffer_size_value. The checks below show
  // that the marker bit between the bit rate and the VBV size survives, and that the bit rate is
  // not disturbed.
  header->vbv_buffer_size_value = 0x3FF;
  EncodeSequenceHeader(*header, bytes);
  EXPECT_EQ(bytes[10] & 0x20, 0x20) << "the marker bit kept";
  EXPECT_EQ(ParseSequenceHeader(bytes)->vbv_buffer_size_value, 0x3FFu);
  EXPECT_EQ(ParseSequenceHeader(bytes)->bit_rate_value, 24500u);
  // With 11 bytes the bit rate is still read, but the VBV size, which runs into byte 11, is not.
  EXPECT_FALSE(ParseSequenceHeader(std::span(bytes).first(11))->vbv_buffer_size_value);
}

// Each case is checked five ways: the parse, the size the layout needs, a one-field change, a full
// re-encode that must give back the original bytes, and a buffer one byte short that must fail.
TEST(TheSequenceDisplayExtension, placesTheDisplaySizeAfterTheColourWhenThereIsOne) {
  // video_format 2 (NTSC), colour 1/1/1 (BT.709), 720 x 480; then without colour, 704 x 576.
  const Bytes with = {0x00, 0x00, 0x01, 0xB5, 0x25, 0x01, 0x01, 0x01, 0x0B, 0x42, 0x0F, 0x00};
  const Bytes without = {0x00, 0x00, 0x01, 0xB5, 0x24, 0x0B, 0x02, 0x12, 0x00};
  const struct {
    const Bytes* bytes;
    SequenceDisplayExtension fields;
  } cases[] = {
      {&with, {2, ColourDescription{1, 1, 1}, 720, 480}},
      {&without, {2, std::nullopt, 704, 576}},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseSequenceDisplayExtension(*c.bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, c.fields);
    // The size depends only on whether a colour description is present: 12 bytes with one and 9
    // without, the lengths of the two buffers.
    EXPECT_EQ(SequenceDisplayExtensionSize(c.fields.colour.has_value()), c.bytes->size());
    Bytes encoded = *c.bytes;
    SequenceDisplayExtension changed = c.fields;
    // Only the horizontal size changes, and the vertical size is read back unchanged, so the two
    // adjacent display-size fields do not overwrite each other.
    changed.display_horizontal_size = 352;
    EncodeSequenceDisplayExtension(changed, encoded);
    EXPECT_EQ(ParseSequenceDisplayExtension(encoded)->display_horizontal_size, 352);
    EXPECT_EQ(ParseSequenceDisplayExtension(encoded)->display_vertical_size,
              c.fields.display_vertical_size);
    EncodeSequenceDisplayExtension(c.fields, encoded);
    EXPECT_EQ(encoded, *c.bytes) << "every other bit, the marker among them, kept";
    // One byte short fails in both layouts, so the parser checks the length that the colour flag
    // selects, not a single fixed length.
    EXPECT_FALSE(ParseSequenceDisplayExtension(std::span(*c.bytes).first(c.bytes->size() - 1)));
  }
}

TEST(TheSequenceExtension, carriesProgressiveSequenceBitRateAndTheFrameRateExtension) {
  SequenceExtension extension;
  extension.profile_and_level_indication = 0x48;
  extension.progressive_sequence = true;
  extension.chroma_format = 1;
  extension.horizontal_size_extension = 2;
  extension.vertical_size_extension = 1;
  extension.bit_rate_extension = 0xABC;
  extension.vbv_buffer_size_extension = 0x5A;
  extension.low_delay = true;
  extension.frame_rate_extension_n = 3;
  extension.frame_rate_extension_d = 31;
  // The buffer starts with only the identifier and the marker bit set. Every field the encoder
  // writes begins at zero, so the parse below sees only what Encode put there.
  Bytes bytes = {0x00, 0x00, 0x01, 0xB5, 0x10, 0, 0, 0x01, 0, 0};  // identifier 1, marker bit
  EncodeSequenceExtension(extension, bytes);
  // The top nibble of byte 4 holds the 4-bit extension identifier, which Encode must not clear.
  EXPECT_EQ(bytes[4] >> 4, kSequenceExtensionId) << "the identifier is kept";
  EXPECT_EQ(bytes[7] & 1, 1) << "so is the marker bit";
  EXPECT_EQ(ParseSequenceExtension(bytes), extension);

  // One byte short of kSequenceExtensionSize yields nothing.
  EXPECT_FALSE(ParseSequenceExtension(std::span(bytes).first(kSequenceExtensionSize - 1)));
  // This buffer has the right size but another extension's identifier. Its rejection shows the
  // parser checks the identifier, not just the start code and the length.
  bytes[4] = 0x80;  // a picture coding extension's identifier
  EXPECT_FALSE(ParseSequenceExtension(bytes));
}

TEST(TheGopHeader, carriesTheTimeCodeAndItsFlags) {
  struct Case {
    GopHeader header;
    Bytes bytes;
  };
  const Case cases[] = {
      {{{false, 0, 0, 0, 0}, false, false}, {0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00}},
      // 01:02:03;04, drop-frame, closed, broken.
      {{{true, 1, 2, 3, 4}, true, true}, {0x00, 0x00, 0x01, 0xB8, 0x84, 0x28, 0x62, 0x60}},
      // Every field at its largest.
      {{{true, 31, 63, 63, 63}, true, true}, {0x00, 0x00, 0x01, 0xB8, 0xFF, 0xFF, 0xFF, 0xE0}},
  };
  // Each case goes both ways. Encoding starts from a buffer with only the start code, so any bit
  // the expected bytes set while every field is zero (the first case) has to be written by the
  // encoder itself.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseGopHeader(c.bytes), c.header);
    Bytes encoded = {0x00, 0x00, 0x01, 0xB8, 0, 0, 0, 0};
    EncodeGopHeader(c.header, encoded);
    EXPECT_EQ(encoded, c.bytes);
  }
  // A buffer one byte short fails. So do full-length bytes behind a sequence-header start code,
  // which shows ParseGopHeader checks its own start code.
  EXPECT_FALSE(ParseGopHeader(Bytes{0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00}));
  EXPECT_FALSE(ParseGopHeader(Bytes{0x00, 0x00, 0x01, 0xB3, 0x00, 0x08, 0x00, 0x00}));
}

// 1023 and 0xFFFF are the largest values of the 10-bit temporal_reference and the 16-bit
// vbv_delay, so no field's top bit is lost.
TEST(ThePictureHeader, carriesTheTemporalReferenceAndCodingType) {
  // temporal_reference 1023, B picture, vbv_delay 0xFFFF.
  const Bytes bytes = {0x00, 0x00, 0x01, 0x00, 0xFF, 0xDF, 0xFF, 0xF8};
  const auto header = ParsePictureHeader(bytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->temporal_reference, 1023);
  EXPECT_EQ(header->picture_coding_type, static_cast<int>(PictureCodingType::kBidirectional));
  EXPECT_EQ(header->vbv_delay, 0xFFFF);
  // The buffer is zero past the start code, so matching the original shows the encoder itself sets
  // every bit the original has set.
  Bytes encoded = {0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0};
  EncodePictureHeader(*header, encoded);
  EXPECT_EQ(encoded, bytes);
  // One byte short of kPictureHeaderSize yields nothing.
  EXPECT_FALSE(ParsePictureHeader(std::span(bytes).first(kPictureHeaderSize - 1)));
}

TEST(ThePictureCodingExtension, setsEachPulldownFlagAloneAndKeepsTheOtherBits) {
  // As mpeg2enc writes a frame picture: f_codes, precision, frame structure, progressive.
  const Bytes original = {0x00, 0x00, 0x01, 0xB5, 0x81, 0x11, 0xFF, 0x80, 0x80};
  const auto parsed = ParsePictureCodingExtension(original);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->picture_structure, static_cast<int>(PictureStructure::kFrame));
  EXPECT_EQ(parsed->f_code, (std::array<uint8_t, 4>{1, 1, 1, 15}));
  EXPECT_TRUE(parsed->top_field_first);
  EXPECT_FALSE(parsed->repeat_first_field);
  EXPECT_TRUE(parsed->progressive_frame);

  // Each case pairs a pointer to one flag member with the byte and mask where that flag lives.
  // Flipping the flag must flip exactly that one bit of the nine bytes.
  struct Case {
    bool PictureCodingExtension::*flag;
    size_t byte;
    uint8_t bit;
  };
  const Case cases[] = {
      {&PictureCodingExtension::top_field_first, 7, 0x80},
      {&PictureCodingExtension::repeat_first_field, 7, 0x02},
      {&PictureCodingExtension::progressive_frame, 8, 0x80},
      {&PictureCodingExtension::composite_display_flag, 8, 0x40},
  };
  for (const Case& c : cases) {
    PictureCodingExtension changed = *parsed;
    changed.*c.flag = !(changed.*c.flag);
    Bytes bytes = original;
    EncodePictureCodingExtension(changed, bytes);
    Bytes expected = original;
    // XOR with the case's mask gives the only bit that may differ from the original.
    expected[c.byte] ^= c.bit;
    EXPECT_EQ(bytes, expected) << "byte " << c.byte;
    // Parsing the changed bytes gives back the changed struct, so encoder and parser agree on
    // where the flag lives.
    EXPECT_EQ(ParsePictureCodingExtension(bytes), changed);
  }
  // Eight of the nine bytes fail, since byte 8 holds progressive_frame and composite_display_flag.
  EXPECT_FALSE(ParsePictureCodingExtension(std::span(original).first(8)));
}

// Every header of the real encoders' elementary streams, found with the start-code search:
// within each group of pictures the temporal references are a permutation of 0..n-1 (each
// picture has one place in display order), the GOP time codes start at 00:00:00:00 and grow,
// and the pulldown film's flags are those ffprobe reports (12 of 24 pictures repeat a field).
TEST(TheParsers, readEveryHeaderOfTheRealEncodersStreamsConsistently) {
  struct Expected {
    const char* fixture;
    int pictures;
    int repeat_first_field;  // -1 for MPEG-1, which has no picture coding extension
  };
  const Expected expected[] = {
      {"mpeg2_720x480_2997_16x9.m2v", 30, 0},
      {"mpeg2_352x480_film_pulldown.m2v", 24, 12},
      {"mpeg1_352x240_2997.m1v", 30, -1},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.fixture);
    // The fixtures' folder comes from the TOLVA_FIXTURES macro.
    const Bytes stream = ReadFile(std::string(TOLVA_FIXTURES) + "/" + e.fixture);
    int pictures = 0;
    int repeats = 0;
    int extensions = 0;
    std::vector<int> gop_references;
    std::vector<TimeCode> time_codes;
    // Sorts the temporal references collected since the last GOP header and requires them to be
    // exactly 0..n-1. It runs at each GOP header and once more after the loop to close the last
    // group. The first call, on an empty list, checks nothing.
    auto check_gop = [&] {
      std::sort(gop_references.begin(), gop_references.end());
      for (size_t i = 0; i < gop_references.size(); ++i) {
        EXPECT_EQ(gop_references[i], static_cast<int>(i));
      }
      gop_references.clear();
    };
    // Searching from j + 1 finds each start code once. The limit stops the search kSearchWindow
    // bytes before the end of the stream.
    for (size_t j = NextAnyStartCode(stream.data(), 0, stream.size() - kSearchWindow);
         j != kNoStartCode;
         j = NextAnyStartCode(stream.data(), j + 1, stream.size() - kSearchWindow)) {
      const std::span<const uint8_t> rest = std::span(stream).subspan(j);
      // The if-chain relies on each parser returning nothing for a start code that is not its own,
      // as the GOP and sequence-extension tests show. Sequence headers, slices and other
      // extensions therefore fall through uncounted.
      if (const auto gop = ParseGopHeader(rest)) {
        check_gop();
        time_codes.push_back(gop->time_code);
      } else if (const auto picture = ParsePictureHeader(rest)) {
        ++pictures;
        gop_references.push_back(picture->temporal_reference);
      } else if (const auto extension = ParsePictureCodingExtension(rest)) {
        ++extensions;
        // The bool adds 0 or 1.
        repeats += extension->repeat_first_field;
        EXPECT_EQ(extension->picture_structure, static_cast<int>(PictureStructure::kFrame));
      }
    }
    check_gop();
    EXPECT_EQ(pictures, e.pictures);
    // MPEG-1 streams must have no picture coding extensions. MPEG-2 streams must have exactly one
    // per picture.
    EXPECT_EQ(extensions, e.repeat_first_field < 0 ? 0 : e.pictures);
    if (e.repeat_first_field >= 0) {
      EXPECT_EQ(repeats, e.repeat_first_field);
    }
    ASSERT_FALSE(time_codes.empty());
    // Copying the first code's own drop_frame flag means only the clock fields are compared with
    // zero.
    EXPECT_EQ(time_codes.front(), (TimeCode{time_codes.front().drop_frame, 0, 0, 0, 0}));
    for (size_t i = 1; i < time_codes.size(); ++i) {
      // The pictures count is at most 63, below the weight of 100, so the key orders time codes
      // field by field. For example, 00:00:01:00 gives 100, which is more than 29 for 00:00:00:29.
      const auto frames = [](const TimeCode& t) {
        return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.pictures;
      };
      // The comparison is strictly greater, so two GOPs with the same time code also fail.
      EXPECT_GT(frames(time_codes[i]), frames(time_codes[i - 1]));
    }
  }
}

}  // namespace
}  // namespace tolva::test
