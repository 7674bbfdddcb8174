// The timestamps of a container's video once pulldown changes its pictures' fields: where each
// picture is presented and decoded, and the containers whose timestamps cannot be retimed.
#include <gtest/gtest.h>

#include <map>

#include "analysis/picture_timestamps.h"
#include "analysis/stream_report.h"
#include "journal/pulldown_plan.h"
#include "journal/timestamp_plan.h"
#include "platform/errors.h"
#include "tests/support/stream_builder.h"

namespace tolva::test {
namespace {

constexpr uint64_t kVideoAt = 100000;  // the video's one run of file bytes
constexpr uint64_t kFieldsAt = 1000;   // each packet's PTS and DTS fields, 16 bytes apart
constexpr uint64_t kStart = 900000;    // the first picture's PTS

uint64_t Decode(const std::array<uint8_t, 5>& b) {
  return (uint64_t{b[0]} >> 1 & 0x7) << 30 | uint64_t{b[1]} << 22 | (uint64_t{b[2]} >> 1) << 15 |
         uint64_t{b[3]} << 7 | b[4] >> 1;
}

struct Container {
  StreamReport report;
  StreamLayout layout;
};

// The stream, read as one run of a container's payload with a PES packet a picture, whose PTS
// (and DTS, for pictures decoded before they are shown) `times` gives in coded order.
Container Packed(const Bytes& stream, const std::vector<std::pair<uint64_t, uint64_t>>& times,
                 bool dts_fields = true) {
  const platform::MemorySource source(stream);
  StreamAnalyser analyser;
  mpeg::ReadPasses(source, {&analyser}, nullptr);
  Container container{analyser.Finish(stream.size()), analyser.layout()};
  demux::PositionMap map;
  map.Append(kVideoAt, stream.size());
  std::vector<demux::PesTimestamps> timestamps;
  const auto& pictures = container.layout.pictures;
  for (size_t k = 0; k < pictures.size() && k < times.size(); ++k) {
    const uint64_t start = pictures[k].stored.position;
    const uint64_t end = k + 1 < pictures.size() ? pictures[k + 1].stored.position : stream.size();
    demux::PesTimestamps t;
    t.stream_position = start;
    t.payload_size = end - start;
    t.pts = times[k].first;
    if (dts_fields && times[k].second != times[k].first) t.dts = times[k].second;
    t.pts_position = kFieldsAt + 16 * k;
    t.dts_position = t.dts ? t.pts_position + 5 : 0;
    t.packet_position = kFieldsAt + 16 * k - 9;
    timestamps.push_back(t);
  }
  container.layout.container = std::make_shared<const ContainerLayout>(
      demux::ContainerKind::kProgram, std::move(map), std::move(timestamps));
  return container;
}

// Each packet's PTS and DTS once `changes` are written.
std::vector<std::pair<uint64_t, uint64_t>> Retimed(const StreamLayout& layout,
                                                   const std::vector<ByteChange>& changes) {
  std::map<uint64_t, uint8_t> written;
  for (const ByteChange& c : changes) written[c.position] = static_cast<uint8_t>(c.new_value);
  const auto field = [&](uint64_t at, uint8_t prefix, uint64_t was) {
    std::array<uint8_t, 5> bytes = EncodeTimestamp(prefix, was);
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (written.count(at + i)) bytes[i] = written[at + i];
    }
    return Decode(bytes);
  };
  std::vector<std::pair<uint64_t, uint64_t>> times;
  for (const demux::PesTimestamps& t : layout.container->timestamps()) {
    const uint64_t pts = field(t.pts_position, t.dts ? 0x3 : 0x2, t.pts);
    times.push_back({pts, t.dts ? field(t.dts_position, 0x1, *t.dts) : pts});
  }
  return times;
}

// Two closed GOPs of I P B B in coded order (I B B P shown), 23.976 film.
Bytes Film() {
  StreamBuilder builder;
  builder.Sequence(1);
  for (int gop = 0; gop < 2; ++gop) {
    builder.Gop();
    builder.Picture({.temporal_reference = 0, .coding_type = 1});
    builder.Picture({.temporal_reference = 3, .coding_type = 2});
    builder.Picture({.temporal_reference = 1, .coding_type = 3});
    builder.Picture({.temporal_reference = 2, .coding_type = 3});
  }
  return builder.bytes();
}

// Its times as a muxer writes them at 23.976 (3753.75 ticks a frame), in coded order: PTS, DTS.
std::vector<std::pair<uint64_t, uint64_t>> FilmTimes() {
  const auto at = [](int frame) {
    return frame < 0 ? kStart - 3754 : kStart + (frame * 375375 + 50) / 100;
  };
  return {{at(0), at(-1)}, {at(3), at(0)}, {at(1), at(1)}, {at(2), at(2)},
          {at(4), at(3)},  {at(7), at(4)}, {at(5), at(5)}, {at(6), at(6)}};
}

TEST(TheTimestampPlan, putsEachPictureWhereItsFieldsMakeIt) {
  const Container film = Packed(Film(), FilmTimes());
  const OperationPlan pulldown = PlanPulldown(film.report, film.layout, To(4));
  const auto times = Retimed(film.layout, PlanTimestamps(film.layout, pulldown.changes));
  // Shown 3, 2, 3, 2 fields of 1501.5 ticks: 0, 4505, 7508, 12012, 15015...; each decoded one
  // display slot ahead, the first a frame before the first is shown.
  const auto at = [](int64_t ticks) { return static_cast<uint64_t>(kStart + ticks); };
  const std::vector<std::pair<uint64_t, uint64_t>> expected = {
      {at(0), at(-3003)},     {at(12012), at(0)},     {at(4505), at(4505)},
      {at(7508), at(7508)},   {at(15015), at(12012)}, {at(27027), at(15015)},
      {at(19520), at(19520)}, {at(22523), at(22523)}};
  EXPECT_EQ(times, expected);

  // Taking the pulldown away puts them back on the 23.976 grid, where they were.
  Bytes pulled = Film();
  for (const ByteChange& c : pulldown.changes) pulled[c.position] = c.new_value;
  std::vector<std::pair<uint64_t, uint64_t>> pulled_times = expected;
  const Container with_pulldown = Packed(pulled, pulled_times);
  const OperationPlan removal =
      PlanPulldownRemoval(with_pulldown.report, with_pulldown.layout, std::nullopt, {});
  EXPECT_EQ(Retimed(with_pulldown.layout, PlanTimestamps(with_pulldown.layout, removal.changes)),
            FilmTimes());
}

TEST(TheTimestampPlan, takesATimestampOnThePacketWherePicturesHeadersBegin) {
  // Each timestamped packet after the first ends before its picture begins: a muxer put the
  // time on the packet where the headers before the picture begin, and the picture begins in
  // the next packet, which has none.
  Container film = Packed(Film(), FilmTimes());
  const OperationPlan pulldown = PlanPulldown(film.report, film.layout, To(4));
  const auto aligned = PlanTimestamps(film.layout, pulldown.changes);
  auto timestamps = film.layout.container->timestamps();
  for (size_t k = 1; k < timestamps.size(); ++k) {
    timestamps[k].stream_position -= 10;
    timestamps[k].payload_size = 5;
  }
  demux::PositionMap map;
  map.Append(kVideoAt, Film().size());
  film.layout.container = std::make_shared<const ContainerLayout>(
      demux::ContainerKind::kProgram, std::move(map), std::move(timestamps));
  EXPECT_EQ(PlanTimestamps(film.layout, pulldown.changes), aligned);
}

// I pictures alone, each decoded a frame (3750 ticks at 24) before it is shown.
Bytes IntraFilm() {
  StreamBuilder builder;
  builder.Sequence(2).Gop();
  for (int reference = 0; reference < 4; ++reference) {
    builder.Picture({.temporal_reference = reference});
  }
  return builder.bytes();
}

std::vector<std::pair<uint64_t, uint64_t>> IntraTimes() {
  std::vector<std::pair<uint64_t, uint64_t>> times;
  for (uint64_t k = 0; k < 4; ++k) times.push_back({kStart + 3750 * k, kStart + 3750 * k - 3750});
  return times;
}

TEST(TheTimestampPlan, keepsTheLeadADecoderWasGiven) {
  const Container film = Packed(IntraFilm(), IntraTimes());
  const OperationPlan pulldown = PlanPulldown(film.report, film.layout, To(5));
  // 30 fps: fields of 1500 ticks, 3 2 3 2.
  const std::vector<std::pair<uint64_t, uint64_t>> expected = {{kStart, kStart - 3750},
                                                               {kStart + 4500, kStart + 750},
                                                               {kStart + 7500, kStart + 3750},
                                                               {kStart + 12000, kStart + 8250}};
  EXPECT_EQ(Retimed(film.layout, PlanTimestamps(film.layout, pulldown.changes)), expected);
}

// A wrap at 2^33 between two pictures is no jump: the times move as they would without it,
// wrapped the same.
TEST(TheTimestampPlan, carriesTheTimesAcrossTheWrap) {
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<std::pair<uint64_t, uint64_t>> times;
    int to;
  };
  const Case cases[] = {{"film with B pictures", Film(), FilmTimes(), 4},
                        {"I pictures decoded a frame ahead", IntraFilm(), IntraTimes(), 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const uint64_t before_wrap : {uint64_t{8000}, uint64_t{2000}}) {
      SCOPED_TRACE(before_wrap);
      const uint64_t shift = kTimestampModulus - kStart - before_wrap;
      const auto wrapped = [&](std::vector<std::pair<uint64_t, uint64_t>> times) {
        for (auto& [pts, dts] : times) {
          pts = (pts + shift) % kTimestampModulus;
          dts = (dts + shift) % kTimestampModulus;
        }
        return times;
      };
      const Container plain = Packed(c.stream, c.times);
      const Container film = Packed(c.stream, wrapped(c.times));
      const OperationPlan pulldown = PlanPulldown(film.report, film.layout, To(c.to));
      EXPECT_EQ(Retimed(film.layout, PlanTimestamps(film.layout, pulldown.changes)),
                wrapped(Retimed(plain.layout, PlanTimestamps(plain.layout, pulldown.changes))));
    }
  }
}

TEST(TheTimestampPlan, changesNothingWhenNoPictureLastsAnotherTime) {
  const Container film = Packed(Film(), FilmTimes());
  const OperationPlan time_codes =
      PlanTimeCodeRewrite(film.report, film.layout, {DropFrame::kAuto, mpeg::TimeCode{false, 1}});
  EXPECT_FALSE(time_codes.changes.empty());
  EXPECT_TRUE(PlanTimestamps(film.layout, time_codes.changes).empty());
}

TEST(TheTimestampPlan, refusesTimestampsItCannotPlaceConsistently) {
  // Refused, naming the packet `packet` (in coded order).
  const auto refused = [](std::vector<std::pair<uint64_t, uint64_t>> times, bool dts_fields,
                          uint64_t packet, const std::string& why) {
    const Container film = Packed(Film(), times, dts_fields);
    const OperationPlan pulldown = PlanPulldown(film.report, film.layout, To(4));
    try {
      PlanTimestamps(film.layout, pulldown.changes);
      ADD_FAILURE() << "not refused: " << why;
    } catch (const platform::Error& e) {
      SCOPED_TRACE(why);
      EXPECT_NE(std::string(e.what()).find(std::to_string(kFieldsAt + 16 * packet - 9)),
                std::string::npos)
          << e.what();
    }
  };
  std::vector<std::pair<uint64_t, uint64_t>> times = FilmTimes();
  auto back = times;
  back[4].first = back[3].first - 1;  // the fifth packet's picture shown before the fourth's
  refused(back, true, 4, "out of order");
  auto gap = times;
  for (size_t k = 4; k < gap.size(); ++k) gap[k].first += 90000;  // a second missing
  refused(gap, true, 4, "a gap");
  // Timestamps of 25 fps under headers of 23.976: each step within half a field, their sum not
  // once the seventh picture is shown.
  const int64_t shown_frame[] = {0, 3, 1, 2, 4, 7, 5, 6};
  std::vector<std::pair<uint64_t, uint64_t>> fast;
  for (int64_t k = 0; k < 8; ++k) {
    fast.push_back(
        {kStart + 3600 * shown_frame[k], static_cast<uint64_t>(kStart + 3600 * (k - 1))});
  }
  refused(fast, true, 5, "another rate than the headers'");
  // Without DTS fields the reference pictures cannot be decoded ahead of their showing.
  refused(times, false, 0, "no DTS field");
}

TEST(TheTimestampPlan, refusesATimestampThatBelongsToNoPicture) {
  Container film = Packed(Film(), FilmTimes());
  auto timestamps = film.layout.container->timestamps();
  demux::PesTimestamps stray = timestamps.back();
  stray.stream_position = Film().size() + 10;  // past the last picture
  stray.payload_size = 4;
  stray.packet_position = 77;
  timestamps.push_back(stray);
  demux::PositionMap map;
  map.Append(kVideoAt, Film().size() + 20);
  film.layout.container = std::make_shared<const ContainerLayout>(
      demux::ContainerKind::kProgram, std::move(map), std::move(timestamps));
  const OperationPlan pulldown = PlanPulldown(film.report, film.layout, To(4));
  EXPECT_THROW(
      {
        try {
          PlanTimestamps(film.layout, pulldown.changes);
        } catch (const platform::Error& e) {
          EXPECT_NE(std::string(e.what()).find("77"), std::string::npos) << e.what();
          throw;
        }
      },
      platform::Error);
}

}  // namespace
}  // namespace tolva::test
