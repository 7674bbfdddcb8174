// The stream analysis on hand-built streams: the fields of the first header and its MPEG-2
// extension, headers that differ from the first, pulldown flags, containers, streams cut short,
// and the same report whatever the size of the passes.
#include <gtest/gtest.h>

#include <random>

#include "analysis/stream_reading.h"
#include "tests/support/fake_host.h"
#include "tests/support/multiplex_builder.h"
#include "tests/support/stream_builder.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

constexpr uint64_t kLargeChunk = 1 << 20;

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// A whole sequence header: the eight bytes, then bit_rate_value (18 bits), a marker bit and the
// rest of the fields as zeros.
Bytes Header(int rate_code, uint32_t bit_rate_value = 5000, int aspect = 3) {
  Bytes bytes = SequenceHeader(rate_code, aspect);
  bytes.push_back(static_cast<uint8_t>(bit_rate_value >> 10));
  bytes.push_back(static_cast<uint8_t>(bit_rate_value >> 2));
  bytes.push_back(static_cast<uint8_t>(((bit_rate_value & 3) << 6) | 0x20));
  bytes.push_back(0x00);
  return bytes;
}

// A sequence extension: progressive_sequence, the 12 high bits of the bit rate, and
// frame_rate_extension_n and _d.
Bytes SequenceExtension(bool progressive, uint32_t bit_rate_high, int n, int d) {
  return {0x00,
          0x00,
          0x01,
          0xB5,
          0x14,  // extension 1, profile and level (high bits)
          static_cast<uint8_t>(0x80 | (progressive ? 0x08 : 0) | 0x02),  // 4:2:0
          static_cast<uint8_t>(bit_rate_high >> 7),
          static_cast<uint8_t>(((bit_rate_high & 0x7F) << 1) | 1),
          0x00,
          static_cast<uint8_t>((n << 5) | d)};
}

Bytes Picture() { return {0x00, 0x00, 0x01, 0x00, 0x00, 0x0F, 0xFF, 0xF8}; }

// A picture coding extension with top_field_first and repeat_first_field as given.
Bytes PictureCodingExtension(bool top_field_first, bool repeat_first_field) {
  return {
      0x00,
      0x00,
      0x01,
      0xB5,
      0x8F,
      0xFF,
      0xF3,
      static_cast<uint8_t>((top_field_first ? 0x80 : 0) | 0x41 | (repeat_first_field ? 0x02 : 0)),
      0x80};
}

Bytes Noise(size_t size) { return Bytes(size, 0x55); }

TEST(TheStreamReport, readsTheFirstHeaderAndItsExtension) {
  Bytes mpeg2 = Noise(3);
  Append(mpeg2, Header(4, 0x12345));
  Append(mpeg2, SequenceExtension(false, 0x003, 1, 2));
  Append(mpeg2, Picture());
  const StreamReport report = AnalyseBytes(mpeg2, kLargeChunk);
  EXPECT_EQ(report.container, Container::kElementary);
  EXPECT_EQ(report.mpeg, 2);
  ASSERT_TRUE(report.first_header);
  EXPECT_EQ(report.first_header->offset, 3u);
  EXPECT_EQ(report.first_header->bytes, (HeaderBytes{0, 0, 1, 0xB3, 0x2D, 0x01, 0xE0, 0x34}));
  EXPECT_EQ(report.first_header->width, 720);
  EXPECT_EQ(report.first_header->height, 480);
  EXPECT_EQ(report.first_header->aspect_code, 3);
  EXPECT_EQ(report.first_header->rate_code, 4);
  EXPECT_EQ(report.first_header->rate, "29.97fps");
  EXPECT_EQ(report.first_header->bit_rate, ((uint64_t{3} << 18) | 0x12345) * 400);
  ASSERT_TRUE(report.frame_rate_extension);
  EXPECT_EQ(report.frame_rate_extension->n, 1);
  EXPECT_EQ(report.frame_rate_extension->d, 2);
  EXPECT_EQ(report.progressive_sequence, false);
  EXPECT_EQ(report.pictures, 1u);
  EXPECT_EQ(
      Messages(report.warnings),
      std::vector<std::string>{"frame_rate_extensionが0ではありません(n=1, d=2)。実際のフレーム"
                               "レートはframe_rate_codeの値と異なります"});
}

TEST(TheStreamReport, takesMpeg1ByTheAbsenceOfTheExtension) {
  struct Case {
    const char* what;
    uint32_t bit_rate_value;
    std::optional<uint64_t> bit_rate;
  };
  const Case cases[] = {
      {"a constant bit rate", 2875, uint64_t{2875} * 400},
      {"the variable-rate value", 0x3FFFF, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes mpeg1 = Header(5, c.bit_rate_value);
    Append(mpeg1, Picture());
    Append(mpeg1, PictureCodingExtension(true, true));  // not a sequence extension
    const StreamReport report = AnalyseBytes(mpeg1, kLargeChunk);
    EXPECT_EQ(report.mpeg, 1);
    EXPECT_EQ(report.first_header->bit_rate, c.bit_rate);
    EXPECT_FALSE(report.frame_rate_extension);
    EXPECT_FALSE(report.progressive_sequence);
  }
}

TEST(TheStreamReport, groupsTheHeadersThatDifferFromTheFirst) {
  Bytes stream;
  for (int rate : {4, 5, 4, 5, 1, 5, 4}) {
    Append(stream, Header(rate));
    Append(stream, Noise(20));
  }
  const StreamReport report = AnalyseBytes(stream, kLargeChunk);
  EXPECT_EQ(report.sequence_headers, 7u);
  EXPECT_EQ(report.identical_headers, 3u);
  ASSERT_EQ(report.other_headers.size(), 2u);
  EXPECT_EQ(report.other_headers[0].bytes[7], 0x35);
  EXPECT_EQ(report.other_headers[0].count, 3u);
  EXPECT_EQ(report.other_headers[0].rate_code, 5);
  EXPECT_EQ(report.other_headers[1].rate_code, 1);
  EXPECT_EQ(report.other_headers[1].count, 1u);
  EXPECT_EQ(
      Messages(report.warnings),
      std::vector<std::string>{"最初のものと異なるシーケンスヘッダが4個あります。それらのフレー"
                               "ムレートは変換されません"});
}

TEST(TheStreamReport, countsThePulldownFlagsOfEveryPicture) {
  Bytes stream = Header(4);
  Append(stream, SequenceExtension(false, 0, 0, 0));
  const bool flags[][2] = {
      {true, true}, {false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& [tff, rff] : flags) {
    Append(stream, Picture());
    Append(stream, PictureCodingExtension(tff, rff));
  }
  const StreamReport report = AnalyseBytes(stream, kLargeChunk);
  EXPECT_EQ(report.pictures, 5u);
  EXPECT_EQ(report.top_field_first, 3u);
  EXPECT_EQ(report.repeat_first_field, 3u);
  EXPECT_EQ(
      Messages(report.warnings),
      std::vector<std::string>{"3 枚のピクチャでrepeat_first_field(プルダウン)が使われています。変"
                               "換後にプレーヤーが示すフレームレートは選んだものになりません"});
}

TEST(TheStreamReport, tellsTheContainerByItsFirstBytes) {
  Bytes elementary = Header(3);
  Bytes garbage = Noise(40);
  Bytes picture_first = Picture();  // a video stream cut before its first header
  Append(picture_first, Header(3));
  Bytes pes = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x20};  // a packet of a system layer, bare
  Append(pes, Header(3));

  const std::pair<const Bytes*, Container> cases[] = {
      {&elementary, Container::kElementary},
      {&garbage, Container::kUnknown},
      {&picture_first, Container::kElementary},
      {&pes, Container::kUnknown},
  };
  for (const auto& [bytes, container] : cases) {
    const StreamReport report = AnalyseBytes(*bytes, kLargeChunk);
    EXPECT_EQ(report.container, container) << ContainerName(container);
    EXPECT_TRUE(report.streams.empty());
  }
}

// The video of a program, system or transport stream is read whole, its headers however the
// packets split them, and what is told of it is at file positions.
TEST(TheStreamReport, readsTheVideoInsideAContainer) {
  Bytes es = Header(3);
  Append(es, Picture());
  Append(es, Header(3));
  Append(es, Picture());
  struct Case {
    const char* kind;
    Container container;
    Bytes file;
    bool split;
  };
  // Pieces of 5 bytes split every header; one of 200 keeps the video in one packet.
  const Case cases[] = {
      {"program", Container::kProgram, ProgramStream(es, 5, false).file, true},
      {"mpeg1_system", Container::kProgram, ProgramStream(es, 5, true).file, true},
      {"transport", Container::kTransport, TransportStream(es, 5, false).file, true},
      {"transport_192", Container::kTransport, TransportStream(es, 5, true).file, true},
      {"program", Container::kProgram, ProgramStream(es, 200, false).file, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Passes that split the file, each long enough to tell a transport stream by its sync bytes.
    for (const uint64_t chunk : {uint64_t{600}, kLargeChunk}) {
      const StreamReport report = AnalyseBytes(c.file, chunk);
      EXPECT_EQ(report.container, c.container);
      EXPECT_STREQ(demux::ContainerKindName(report.container_kind), c.kind);
      EXPECT_EQ(report.sequence_headers, 2u);
      EXPECT_EQ(report.identical_headers, 2u);
      EXPECT_EQ(report.pictures, 2u);
      ASSERT_TRUE(report.first_header);
      // The first header's first bytes are where the report says, in the file.
      EXPECT_TRUE(
          std::equal(es.begin(), es.begin() + 4, c.file.begin() + report.first_header->offset));
      EXPECT_EQ(report.split_sequence_headers, c.split ? 2u : 0u);
      EXPECT_EQ(report.warnings.empty() ? "" : report.warnings[0].code, "container_timestamps");
      EXPECT_EQ(std::count_if(report.streams.begin(), report.streams.end(),
                              [](const demux::ContainerStream& s) { return s.is_edited; }),
                1);
    }
  }
}

// A longer film in a transport stream, read as its bytes arrive: what is found of the video is
// what its elementary stream alone shows.
TEST(TheStreamReport, findsInAContainerWhatTheVideoAloneShows) {
  StreamBuilder builder;
  builder.Sequence(1).Film(400, 12);
  const Bytes& es = builder.bytes();
  ASSERT_GT(es.size(), 100000u);  // several tellings of the bytes that have arrived
  const StreamReport alone = AnalyseBytes(es);
  for (const uint64_t chunk : {uint64_t{4096}, kLargeChunk}) {
    const StreamReport inside = AnalyseBytes(TransportStream(es, 100, false).file, chunk);
    EXPECT_EQ(inside.pictures, alone.pictures);
    EXPECT_EQ(inside.gops, alone.gops);
    EXPECT_EQ(inside.sequence_headers, alone.sequence_headers);
    EXPECT_EQ(inside.first_time_code, alone.first_time_code);
    EXPECT_EQ(inside.time_codes_continuous, alone.time_codes_continuous);
    EXPECT_EQ(inside.cadence, alone.cadence);
    EXPECT_EQ(inside.plays_at, alone.plays_at);
  }
}

TEST(TheStreamReport, countsOnlyHeadersWhoseEightBytesAreInTheFile) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint64_t headers;
    bool bit_rate_known;
  };
  const Bytes whole = Header(4);
  const Case cases[] = {
      {"empty", {}, 0, false},
      {"a start code alone", {0x00, 0x00, 0x01, 0xB3}, 0, false},
      {"seven bytes of a header", Bytes(whole.begin(), whole.begin() + 7), 0, false},
      {"eight bytes, no bit rate", Bytes(whole.begin(), whole.begin() + 8), 1, false},
      {"eleven bytes, the bit rate", Bytes(whole.begin(), whole.begin() + 11), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StreamReport report = AnalyseBytes(c.bytes, kLargeChunk);
    EXPECT_EQ(report.sequence_headers, c.headers);
    EXPECT_EQ(report.mpeg.has_value(), c.headers > 0);
    EXPECT_EQ(report.first_header.has_value(), c.headers > 0);
    if (report.first_header) {
      EXPECT_EQ(report.first_header->bit_rate.has_value(), c.bit_rate_known);
    }
    EXPECT_EQ(report.size, c.bytes.size());
  }
}

// Each start code is taken once, however the passes cut the stream, and its fields are read
// from the overlap where they run past a pass's chunk.
TEST(TheStreamReport, isTheSameForEverySizeOfPass) {
  std::mt19937 random(13);
  for (int round = 0; round < 40; ++round) {
    Bytes stream = Header(4);
    Append(stream, SequenceExtension(round % 2 == 0, 7, 0, 0));
    while (stream.size() < 6000) {
      switch (random() % 5) {
        case 0:
          Append(stream, Header(random() % 3 == 0 ? 5 : 4));
          break;
        case 1:
          Append(stream, Picture());
          break;
        case 2:
          Append(stream, PictureCodingExtension(random() % 2, random() % 2));
          break;
        default:
          Append(stream, Noise(random() % 40));
          break;
      }
    }
    stream.resize(stream.size() - random() % 12);  // perhaps inside a header
    const StreamReport whole = AnalyseBytes(stream, kLargeChunk);
    for (uint64_t chunk : {1024u, 1031u, 2000u, 4096u}) {
      SCOPED_TRACE(chunk);
      const StreamReport cut = AnalyseBytes(stream, chunk);
      EXPECT_EQ(cut.sequence_headers, whole.sequence_headers);
      EXPECT_EQ(cut.identical_headers, whole.identical_headers);
      EXPECT_EQ(cut.pictures, whole.pictures);
      EXPECT_EQ(cut.repeat_first_field, whole.repeat_first_field);
      EXPECT_EQ(cut.top_field_first, whole.top_field_first);
      EXPECT_EQ(cut.warnings, whole.warnings);
      ASSERT_EQ(cut.other_headers.size(), whole.other_headers.size());
      for (size_t i = 0; i < cut.other_headers.size(); ++i) {
        EXPECT_EQ(cut.other_headers[i].count, whole.other_headers[i].count);
      }
    }
  }
}

// The file as the scan reads it: a header on the 10 MiB pass boundary is counted once.
TEST(TheStreamReport, ofAFileCountsAHeaderOnAPassBoundaryOnce) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  const uint64_t chunk = 10485760;
  MakeSparse(video, 2 * chunk + 100);
  for (uint64_t at : {uint64_t{0}, chunk - 9, chunk, 2 * chunk + 50})
    PutBytes(video, at, Header(4));
  FakeHost form;
  const StreamReport report = AnalyseStream(form, video);
  EXPECT_EQ(report.sequence_headers, 4u);
  EXPECT_EQ(report.identical_headers, 4u);
  EXPECT_EQ(report.size, 2 * chunk + 100);
  EXPECT_EQ(form.progress_log, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(form.pumps, 3);
}

}  // namespace
}  // namespace tolva::test
