/*
 * Writes MPEG video headers into one growing byte vector in call order, and each method returns
 * the builder so calls chain, so a test calls them in the order the headers should appear. Each
 * header starts from a byte template holding its start code, identifier and any marker bit, and
 * the chosen fields are then encoded into it. The free functions read a built stream back in one
 * pass, apply an operation plan's byte changes, and give the fixed streams and pulldown options
 * the window tests start from.
 */
#include "tests/support/stream_builder.h"

#include <gtest/gtest.h>

#include "mpeg/pass_reader.h"
#include "mpeg/picture_coding_extension.h"
#include "mpeg/picture_header.h"
#include "mpeg/sequence_extension.h"
#include "mpeg/sequence_header.h"
#include "platform/random_access_source.h"

namespace tolva::test {

namespace {

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

}  // namespace

StreamBuilder& StreamBuilder::Sequence(int rate_code, bool mpeg2, bool progressive_sequence) {
  // The 0x20 in byte 10 is the marker bit after the 18-bit bit rate.
  Bytes header = {0x00, 0x00, 0x01, 0xB3, 0, 0, 0, 0, 0, 0, 0x20, 0x00};
  mpeg::EncodeSequenceHeader({352, 240, 2, rate_code, 5000, std::nullopt}, header);
  Append(bytes_, header);
  if (mpeg2) {
    Bytes extension = {0x00, 0x00, 0x01, 0xB5, 0x10, 0, 0, 0x01, 0, 0};
    mpeg::SequenceExtension fields;
    fields.profile_and_level_indication = 0x48;
    fields.progressive_sequence = progressive_sequence;
    fields.chroma_format = 1;
    mpeg::EncodeSequenceExtension(fields, extension);
    Append(bytes_, extension);
  }
  return *this;
}

StreamBuilder& StreamBuilder::Display(std::optional<mpeg::ColourDescription> colour, int width,
                                      int height) {
  // The identifier, the colour flag and the marker bit between the two sizes.
  Bytes extension = {0x00, 0x00, 0x01, 0xB5, static_cast<uint8_t>(colour ? 0x21 : 0x20)};
  extension.resize(mpeg::SequenceDisplayExtensionSize(colour.has_value()), 0);
  // A colour description's 3 bytes come before the sizes, moving this marker from byte 6 to byte
  // 9.
  extension[colour ? 9 : 6] |= 0x02;
  mpeg::EncodeSequenceDisplayExtension({2, colour, width, height}, extension);
  Append(bytes_, extension);
  return *this;
}

StreamBuilder& StreamBuilder::Gop(const mpeg::TimeCode& time_code, bool closed) {
  Bytes header = {0x00, 0x00, 0x01, 0xB8, 0, 0, 0, 0};
  mpeg::EncodeGopHeader({time_code, closed, false}, header);
  Append(bytes_, header);
  return *this;
}

StreamBuilder& StreamBuilder::Picture(const PictureSpec& picture, bool mpeg2) {
  Bytes header = {0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0};
  mpeg::EncodePictureHeader({picture.temporal_reference, picture.coding_type, 0xFFFF}, header);
  Append(bytes_, header);
  if (mpeg2) {
    Bytes extension = {0x00, 0x00, 0x01, 0xB5, 0x80, 0, 0, 0, 0};
    mpeg::PictureCodingExtension fields;
    fields.f_code = {15, 15, 15, 15};
    fields.picture_structure = static_cast<uint8_t>(picture.structure);
    fields.top_field_first = picture.top_field_first;
    fields.repeat_first_field = picture.repeat_first_field;
    fields.progressive_frame = picture.progressive_frame;
    fields.frame_pred_frame_dct = true;
    mpeg::EncodePictureCodingExtension(fields, extension);
    Append(bytes_, extension);
  }
  // A slice start code with 0x55 filler, which has no zero bytes, so the filler cannot form
  // another start code.
  Append(bytes_, {0x00, 0x00, 0x01, 0x01, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55});
  return *this;
}

StreamBuilder& StreamBuilder::Film(int gops, int per_gop, int nominal_rate) {
  for (int g = 0; g < gops; ++g) {
    const int frame = g * per_gop;
    // Frame 30 at rate 24 gives 30/24/60 = 0, 30/24%60 = 1 and 30%24 = 6.
    Gop({false, 0, frame / nominal_rate / 60, frame / nominal_rate % 60, frame % nominal_rate});
    for (int p = 0; p < per_gop; ++p)
      Picture({.temporal_reference = p, .coding_type = p == 0 ? 1 : 2});
  }
  return *this;
}

Analysed Analyse(const Bytes& bytes) {
  const platform::MemorySource source(bytes);
  StreamAnalyser analyser;
  mpeg::ReadPasses(source, {&analyser}, nullptr);
  // The braced initialiser runs Finish before layout() is read.
  return {analyser.Finish(bytes.size()), analyser.layout()};
}

Bytes Applied(Bytes bytes, const OperationPlan& plan) {
  for (const ByteChange& change : plan.changes) {
    // EXPECT_EQ does not stop the test: a mismatch is reported with its position, and the change
    // is still written.
    EXPECT_EQ(bytes[change.position], change.old_value) << change.position;
    bytes[change.position] = static_cast<uint8_t>(change.new_value);
  }
  return bytes;
}

Bytes Film(int gops) {
  StreamBuilder film;
  // Rate code 1, six pictures to a GOP.
  film.Sequence(1).Film(gops, 6);
  return film.bytes();
}

Bytes Telecined() {
  StreamBuilder telecined;
  // Rate code 4 with progressive_sequence off; the second picture keeps the default flags.
  telecined.Sequence(4, true, false).Gop();
  telecined.Picture({.top_field_first = true, .repeat_first_field = true});
  telecined.Picture({.temporal_reference = 1});
  return telecined.bytes();
}

PulldownOptions To(int code, std::optional<int> from, bool top_field_first) {
  PulldownOptions options;
  options.to_code = code;
  options.from_code = from;
  options.top_field_first = top_field_first;
  return options;
}

}  // namespace tolva::test
