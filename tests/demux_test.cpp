// The demultiplexer on hand-built program, system and transport streams: the elementary stream
// handed on whole and in the pass reader's passes whatever the sizes, each stream byte mapped to
// its file byte, the timestamps and where their fields lie, the streams listed, the irregularities
// counted, and the errors that stop it, each naming its position.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "demux/container_kind.h"
#include "demux/position_map.h"
#include "demux/video_demultiplexer.h"
#include "mpeg/pass_reader.h"
#include "platform/errors.h"
#include "platform/random_access_source.h"
#include "tests/support/multiplex_builder.h"
#include "tests/support/stream_builder.h"

namespace tolva::test {
namespace {

using demux::ContainerKind;
using demux::ContainerStream;
using demux::StreamType;

struct SeenPass {
  uint64_t start;
  Bytes bytes;
  size_t chunk;
  bool is_final;
  bool operator==(const SeenPass&) const = default;
};

class PassRecorder : public mpeg::PassVisitor {
 public:
  bool Visit(const mpeg::Pass& pass) override {
    passes.push_back(
        {pass.start, Bytes(pass.bytes.begin(), pass.bytes.end()), pass.chunk, pass.is_final});
    return true;
  }
  // The stream the passes' own bytes make.
  Bytes Stream() const {
    Bytes stream;
    for (const SeenPass& pass : passes) {
      stream.insert(stream.end(), pass.bytes.begin(), pass.bytes.begin() + pass.chunk);
    }
    return stream;
  }
  std::vector<SeenPass> passes;
};

// The passes the pass reader makes of `bytes` with `chunk`-sized chunks.
std::vector<SeenPass> ReaderPasses(const Bytes& bytes, uint64_t chunk) {
  const platform::MemorySource source(bytes);
  PassRecorder recorder;
  mpeg::ReadPasses(source, {&recorder}, {}, chunk);
  return recorder.passes;
}

struct Demuxed {
  PassRecorder video;
  std::unique_ptr<demux::VideoDemultiplexer> demux;
};

// `file` read in passes of `file_chunk`, the video handed on in passes of `pass_size`.
std::unique_ptr<Demuxed> Demux(const Bytes& file, ContainerKind kind,
                               uint64_t file_chunk = mpeg::kChunkSize, uint64_t pass_size = 4096,
                               std::optional<uint16_t> wanted = std::nullopt) {
  auto demuxed = std::make_unique<Demuxed>();
  demuxed->demux =
      std::make_unique<demux::VideoDemultiplexer>(kind, wanted, demuxed->video, pass_size);
  const platform::MemorySource source(file);
  mpeg::ReadPasses(source, {demuxed->demux.get()}, {}, file_chunk);
  return demuxed;
}

// Headers of a few GOPs, then bytes that all differ from their neighbours, so that a byte taken
// from one place too far shows.
Bytes Film() {
  Bytes es = StreamBuilder().Sequence(4).Film(6, 5).bytes();
  for (int i = 0; i < 300; ++i) es.push_back(static_cast<uint8_t>(1 + i % 250));
  return es;
}

struct Fixture {
  const char* name;
  ContainerKind kind;
  Multiplexed (*make)(const Bytes& es);
};

const Fixture kFixtures[] = {
    {"mpeg1_system", ContainerKind::kSystem,
     [](const Bytes& es) { return ProgramStream(es, 100, true); }},
    {"program", ContainerKind::kProgram,
     [](const Bytes& es) { return ProgramStream(es, 100, false); }},
    {"transport", ContainerKind::kTransport,
     [](const Bytes& es) { return TransportStream(es, 300, false); }},
    {"transport_192", ContainerKind::kTransport192,
     [](const Bytes& es) { return TransportStream(es, 300, true); }},
    // Each PES header split inside its timestamps between two transport packets.
    {"transport_split_headers", ContainerKind::kTransport,
     [](const Bytes& es) { return TransportStream(es, 300, false, 11); }},
};

TEST(TheDemultiplexer, handsOnTheStreamAsThePassReaderWouldReadIt) {
  const Bytes es = Film();
  for (const Fixture& fixture : kFixtures) {
    const Multiplexed muxed = fixture.make(es);
    for (const uint64_t file_chunk : {uint64_t{1}, uint64_t{7}, uint64_t{188}, mpeg::kChunkSize}) {
      for (const uint64_t pass_size : {uint64_t{1}, uint64_t{5}, uint64_t{64}, uint64_t{4096}}) {
        SCOPED_TRACE(std::string(fixture.name) + " file chunk " + std::to_string(file_chunk) +
                     " pass " + std::to_string(pass_size));
        const auto demuxed = Demux(muxed.file, fixture.kind, file_chunk, pass_size);
        EXPECT_EQ(demuxed->video.Stream(), es);
        EXPECT_TRUE(demuxed->video.passes == ReaderPasses(es, pass_size));
        EXPECT_EQ(demuxed->demux->timestamps(), muxed.timestamps);
      }
    }
  }
}

TEST(TheDemultiplexer, mapsEachStreamByteToItsFileByte) {
  const Bytes es = Film();
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    const Multiplexed muxed = fixture.make(es);
    const auto demuxed = Demux(muxed.file, fixture.kind);
    const demux::PositionMap& map = demuxed->demux->map();
    ASSERT_EQ(map.StreamSize(), es.size());
    for (uint64_t i = 0; i < es.size(); ++i) {
      ASSERT_EQ(muxed.file[map.FileOf(i)], es[i]) << i;
      ASSERT_EQ(map.StreamOf(map.FileOf(i)), i);
    }
    // Headers, padding and audio are no stream bytes.
    EXPECT_EQ(map.StreamOf(0), std::nullopt);
    EXPECT_EQ(map.StreamOf(muxed.timestamps.front().pts_position), std::nullopt);
  }
}

TEST(TheDemultiplexer, readsTimestampsWhoseFieldsATransportPacketSplits) {
  const Multiplexed muxed = TransportStream(Film(), 300, false, 11);
  const auto demuxed = Demux(muxed.file, ContainerKind::kTransport);
  ASSERT_FALSE(demuxed->demux->timestamps().empty());
  const demux::PesTimestamps& first = demuxed->demux->timestamps().front();
  EXPECT_TRUE(first.fields_split);
  EXPECT_EQ(first.pts, 3600 + (uint64_t{1} << 32));
  EXPECT_EQ(first.dts, 0u);
  // The packet's last 11 bytes begin the PES packet: the field's first two end it.
  EXPECT_EQ(first.pts_position, first.packet_position + 188 - 11 + 9);
}

TEST(TheDemultiplexer, listsTheStreamsItMeets) {
  const Bytes es = Film();
  const Multiplexed program = ProgramStream(es, 100, false);
  const uint64_t pieces = (es.size() + 99) / 100;
  EXPECT_EQ(Demux(program.file, ContainerKind::kProgram)->demux->streams(),
            (std::vector<ContainerStream>{
                {0xC0, StreamType::kAudio, 0, pieces, false},
                {0xE0, StreamType::kMpeg2Video, 0, pieces, true},
                {0xBE, StreamType::kPadding, 0, pieces, false},
            }));
  const Multiplexed system = ProgramStream(es, 100, true);
  EXPECT_EQ(Demux(system.file, ContainerKind::kSystem)->demux->streams()[1].type,
            StreamType::kMpeg1Video);

  TransportWriter ts;
  ts.Pes(0x300, Bytes(10, 0x11));  // before the PMT: counted once it names the PID
  ts.Pat();
  ts.Pmt({{0x1B, 0x200}, {0x02, kVideoPid}, {0x81, 0x300}, {0x06, 0x301}});
  ts.Pes(kVideoPid, PesPacket({.unbounded = true}, es));
  ts.Packet(0x1FFF, false, Bytes(184, 0xFF));
  const uint64_t video_packets = (es.size() + 9 + 183) / 184;
  EXPECT_EQ(Demux(ts.bytes(), ContainerKind::kTransport)->demux->streams(),
            (std::vector<ContainerStream>{
                {0x200, StreamType::kOtherVideo, 0x1B, 0, false},
                {kVideoPid, StreamType::kMpeg2Video, 0x02, video_packets, true},
                {0x300, StreamType::kAudio, 0x81, 1, false},
                {0x301, StreamType::kPrivate, 0x06, 0, false},
            }));
}

TEST(TheDemultiplexer, handsOnTheWantedStream) {
  const Bytes es = Film();
  const Bytes other(50, 0x5A);
  Bytes program = PackHeader(false);
  const Bytes first = PesPacket({.stream_id = 0xE0}, other);
  const Bytes second = PesPacket({.stream_id = 0xE1}, es);
  program.insert(program.end(), first.begin(), first.end());
  program.insert(program.end(), second.begin(), second.end());
  EXPECT_EQ(Demux(program, ContainerKind::kProgram)->video.Stream(), other);
  EXPECT_EQ(Demux(program, ContainerKind::kProgram, mpeg::kChunkSize, 4096, 0xE1)->video.Stream(),
            es);

  TransportWriter ts;
  ts.Pat();
  ts.Pmt({{0x01, 0x200}, {0x02, 0x201}});
  ts.Pes(0x200, PesPacket({.unbounded = true}, other));
  ts.Pes(0x201, PesPacket({.unbounded = true}, es));
  EXPECT_EQ(Demux(ts.bytes(), ContainerKind::kTransport)->video.Stream(), other);
  const auto wanted = Demux(ts.bytes(), ContainerKind::kTransport, mpeg::kChunkSize, 4096, 0x201);
  EXPECT_EQ(wanted->video.Stream(), es);
  EXPECT_EQ(wanted->demux->streams()[0].type, StreamType::kMpeg1Video);
  EXPECT_TRUE(wanted->demux->streams()[1].is_edited);
}

// A video PES packet of `es` after PAT and PMT.
TransportWriter VideoTransport(const Bytes& es) {
  TransportWriter ts;
  ts.Pat();
  ts.Pmt({{0x02, kVideoPid}});
  ts.Pes(kVideoPid, PesPacket({.unbounded = true}, es));
  return ts;
}

constexpr size_t kPacket = 188;

TEST(TheDemultiplexer, countsTransportIrregularitiesAndGoesOn) {
  const Bytes es = Film();
  const Bytes whole = VideoTransport(es).bytes();
  const size_t video = 2 * kPacket;  // the first video packet, after PAT and PMT
  // Sync bytes among them, which must not pass for a packet start.
  const Bytes garbage{0x12, 0x47, 0x00, 0x47};

  // A packet repeated once, as the counter allows: dropped, not counted.
  Bytes repeated = whole;
  repeated.insert(repeated.begin() + video + kPacket, whole.begin() + video + kPacket,
                  whole.begin() + video + 2 * kPacket);
  auto demuxed = Demux(repeated, ContainerKind::kTransport, 100);
  EXPECT_EQ(demuxed->video.Stream(), es);
  EXPECT_EQ(demuxed->demux->anomalies(), demux::DemuxAnomalies{});

  // A packet lost: the counter jumps at the packet after it.
  Bytes lost = whole;
  lost.erase(lost.begin() + video + kPacket, lost.begin() + video + 2 * kPacket);
  demuxed = Demux(lost, ContainerKind::kTransport, 100);
  EXPECT_EQ(
      demuxed->demux->anomalies(),
      (demux::DemuxAnomalies{.continuity_breaks = 1, .first_continuity_break = video + kPacket}));
  EXPECT_EQ(demuxed->video.Stream().size(), es.size() - 184);

  // Bytes between two packets: the sync is found again after them and nothing is lost.
  Bytes unsynced = whole;
  unsynced.insert(unsynced.begin() + video + kPacket, garbage.begin(), garbage.end());
  for (const uint64_t chunk : {uint64_t{1}, uint64_t{190}, mpeg::kChunkSize}) {
    demuxed = Demux(unsynced, ContainerKind::kTransport, chunk);
    EXPECT_EQ(demuxed->video.Stream(), es);
    EXPECT_EQ(demuxed->demux->anomalies(),
              (demux::DemuxAnomalies{.sync_losses = 1, .first_sync_loss = video + kPacket}));
  }

  // The rest of a PES packet whose start is not in the file is skipped and counted.
  TransportWriter cut;
  cut.Pat();
  cut.Pmt({{0x02, kVideoPid}});
  cut.Packet(kVideoPid, false, Bytes(184, 0x44));
  cut.Pes(kVideoPid, PesPacket({.unbounded = true}, es));
  demuxed = Demux(cut.bytes(), ContainerKind::kTransport);
  EXPECT_EQ(demuxed->video.Stream(), es);
  EXPECT_EQ(demuxed->demux->anomalies().skipped_video_bytes, 184u);
}

// Video packets before the PMT that names them are the video's start, as a player reads them;
// past the few MiB kept before a PMT, a video packet is a gap in the stream.
TEST(TheDemultiplexer, readsVideoThatComesBeforeItsPmt) {
  const Bytes es = Film();
  const Bytes start(200, 0x33);
  Bytes whole = start;
  whole.insert(whole.end(), es.begin(), es.end());
  for (const size_t others : {size_t{0}, size_t{16384}}) {
    SCOPED_TRACE(std::to_string(others) + " packets of another stream first");
    TransportWriter early;
    early.Pat();
    for (size_t k = 0; k < others; ++k) early.Packet(kAudioPid, k == 0, Bytes(184, 0x55));
    const uint64_t video = early.SyncPosition();
    early.Pes(kVideoPid, PesPacket({.unbounded = true}, start));
    early.Pmt({{0x02, kVideoPid}, {0x03, kAudioPid}});
    early.Pes(kVideoPid, PesPacket({.unbounded = true}, es));
    for (const uint64_t chunk : {uint64_t{1}, mpeg::kChunkSize}) {
      if (others > 0 && chunk == 1) continue;  // a byte at a time takes long
      const auto demuxed = Demux(early.bytes(), ContainerKind::kTransport, chunk);
      if (others == 0) {
        EXPECT_EQ(demuxed->video.Stream(), whole);
        EXPECT_EQ(demuxed->demux->anomalies(), demux::DemuxAnomalies{});
      } else {
        EXPECT_EQ(demuxed->demux->anomalies().continuity_breaks, 1u);
        EXPECT_EQ(demuxed->demux->anomalies().first_continuity_break, video);
      }
    }
  }
}

// The message of the error that demultiplexing `file` raises, the same however the file's
// passes cut it; empty when none.
std::string ErrorOf(const Bytes& file, ContainerKind kind,
                    std::optional<uint16_t> wanted = std::nullopt) {
  std::vector<std::string> messages;
  for (const uint64_t chunk : {uint64_t{1}, uint64_t{100}, mpeg::kChunkSize}) {
    try {
      Demux(file, kind, chunk, 4096, wanted);
      messages.emplace_back();
    } catch (const platform::Error& error) {
      messages.emplace_back(error.what());
    }
  }
  for (const std::string& message : messages) {
    if (message != messages.front()) return "differs with the passes: " + message;
  }
  return messages.front();
}

Bytes Join(std::initializer_list<Bytes> pieces) {
  Bytes joined;
  for (const Bytes& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

TEST(TheDemultiplexer, refusesWhatItCannotTakeApartNamingWhere) {
  const Bytes es = Film();
  const Bytes pack = PackHeader(false);
  const Bytes video = PesPacket({.pts = 90000}, es);
  Bytes bad_marker = video;
  bad_marker[9 + 2] &= 0xFE;
  Bytes long_header = PesPacket({}, Bytes{});
  long_header[8] = 20;  // header data beyond the packet's length
  Bytes bad_pack = pack;
  bad_pack[4] = 0xC4;
  const size_t after_pack = pack.size();

  TransportWriter scrambled;
  scrambled.Pat();
  scrambled.Pmt({{0x02, kVideoPid}});
  scrambled.Packet(kVideoPid, true, PesPacket({.unbounded = true}, Bytes(100, 1)), 2);
  Bytes long_adaptation = VideoTransport(es).bytes();
  long_adaptation[2 * kPacket + 3] |= 0x20;
  long_adaptation[2 * kPacket + 4] = 184;
  TransportWriter h264;
  h264.Pat();
  h264.Pmt({{0x1B, 0x200}, {0x0F, 0x201}});

  struct Case {
    const char* name;
    Bytes file;
    ContainerKind kind;
    std::optional<uint16_t> wanted;
    std::string message;
  };
  const Case cases[] = {
      {"scrambled PES",
       Join({pack, PesPacket({.scrambled = true}, es)}),
       ContainerKind::kProgram,
       {},
       "位置 14 の映像は暗号化されています"},
      {"lost pack sync",
       Join({pack, Bytes{0x12}, video}),
       ContainerKind::kProgram,
       {},
       "位置 14 にあるべきスタートコードがありません"},
      {"video start code in a program stream",
       Join({pack, es}),
       ContainerKind::kProgram,
       {},
       "位置 14 にあるべきスタートコードがありません"},
      {"bad pack marker",
       bad_pack,
       ContainerKind::kProgram,
       {},
       "位置 0 のパックヘッダは MPEG-1 のものとも MPEG-2 のものとも読めません"},
      {"PES header past its packet",
       Join({pack, long_header}),
       ContainerKind::kProgram,
       {},
       "位置 14 の PES ヘッダがパケットの長さを越えています"},
      {"timestamp marker",
       Join({pack, bad_marker}),
       ContainerKind::kProgram,
       {},
       "位置 " + std::to_string(after_pack + 9) + " のタイムスタンプのマーカービットが 0 です"},
      {"no video",
       Join({pack, PesPacket({.stream_id = 0xC0}, es)}),
       ContainerKind::kProgram,
       {},
       "映像ストリームがありません (ファイルにあるストリーム: 0xC0 (audio))"},
      {"wanted missing", Join({pack, video}), ContainerKind::kProgram, 0xE3,
       "ストリーム 0xE3 はファイルにありません (ファイルにあるストリーム: 0xE0 (mpeg2_video))"},
      {"wanted not video", Join({pack, video}), ContainerKind::kProgram, 0xC0,
       "ストリーム 0xC0 は MPEG-1/MPEG-2 の映像ではありません (audio)"},
      {"scrambled transport packet",
       scrambled.bytes(),
       ContainerKind::kTransport,
       {},
       "位置 376 の映像は暗号化されています"},
      {"adaptation field too long",
       long_adaptation,
       ContainerKind::kTransport,
       {},
       "位置 376 のパケットのアダプテーションフィールドがパケットに収まりません"},
      {"no MPEG video",
       h264.bytes(),
       ContainerKind::kTransport,
       {},
       "(ファイルにあるストリーム: 0x200 (other_video), 0x201 (audio))"},
      {"wanted PID not video", h264.bytes(), ContainerKind::kTransport, 0x201,
       "ストリーム 0x201 は MPEG-1/MPEG-2 の映像ではありません (audio, stream_type 0xF)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = ErrorOf(c.file, c.kind, c.wanted);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// A recording stopped inside its last packet: the video before it is read, and where the file is
// cut is told; with no video before the cut, there is none.
TEST(TheDemultiplexer, readsAFileCutInsideItsLastPacket) {
  const Bytes es = Film();
  const Bytes pack = PackHeader(false);
  const Bytes video = PesPacket({.pts = 90000}, es);
  const Bytes whole = Join({pack, video});
  const Bytes transport = VideoTransport(es).bytes();
  const struct {
    const char* name;
    Bytes file;
    ContainerKind kind;
    uint64_t cut_at;
  } cases[] = {
      {"pack header cut", Join({whole, Bytes(pack.begin(), pack.begin() + 10)}),
       ContainerKind::kProgram, whole.size()},
      {"PES header cut", Join({whole, Bytes{0, 0, 1, 0xE0, 0}}), ContainerKind::kProgram,
       whole.size()},
      {"packet past the end", Join({whole, pack, Bytes(video.begin(), video.end() - 1)}),
       ContainerKind::kProgram, whole.size() + pack.size()},
      {"transport packet cut", Join({transport, Bytes{0x47, 0x01}}), ContainerKind::kTransport,
       transport.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const uint64_t chunk : {uint64_t{1}, mpeg::kChunkSize}) {
      const auto demuxed = Demux(c.file, c.kind, chunk);
      EXPECT_EQ(demuxed->demux->anomalies().cut_at_end, c.cut_at);
      const Bytes stream = demuxed->video.Stream();
      EXPECT_TRUE(std::equal(es.begin(), es.end(), stream.begin())) << "the video before the cut";
    }
  }
  EXPECT_NE(ErrorOf(Bytes(pack.begin(), pack.begin() + 10), ContainerKind::kProgram)
                .find("映像ストリームがありません"),
            std::string::npos);
}

TEST(TheDemultiplexer, takesZeroBytesBetweenPacksAsStuffing) {
  const Bytes es = Film();
  const Bytes file = Join({PackHeader(false), Bytes(5, 0), PesPacket({}, es), Bytes(3, 0)});
  EXPECT_EQ(Demux(file, ContainerKind::kProgram, 1)->video.Stream(), es);
}

TEST(TheContainerKind, isToldFromTheFirstBytes) {
  const Bytes es = Film();
  const Bytes ts = TransportStream(es, 300, false).file;
  const Bytes m2ts = TransportStream(es, 300, true).file;
  struct Case {
    const char* name;
    Bytes bytes;
    ContainerKind kind;
  };
  const Case cases[] = {
      {"elementary", es, ContainerKind::kElementary},
      {"elementary after zeros", Join({Bytes(7, 0), es}), ContainerKind::kElementary},
      {"program", ProgramStream(es, 100, false).file, ContainerKind::kProgram},
      {"system", ProgramStream(es, 100, true).file, ContainerKind::kSystem},
      {"transport", ts, ContainerKind::kTransport},
      {"transport_192", m2ts, ContainerKind::kTransport192},
      {"two whole packets", Bytes(ts.begin(), ts.begin() + 2 * kPacket), ContainerKind::kTransport},
      {"one whole 192-byte packet", Bytes(m2ts.begin(), m2ts.begin() + 192),
       ContainerKind::kTransport192},
      {"two packets and a cut one", Bytes(ts.begin(), ts.begin() + 2 * kPacket + 5),
       ContainerKind::kUnknown},
      {"sync byte missing in the third packet",
       [&] {
         Bytes bytes = ts;
         bytes[2 * kPacket] = 0;
         return bytes;
       }(),
       ContainerKind::kUnknown},
      {"pack of neither kind", Bytes{0, 0, 1, 0xBA, 0xC4, 0, 0}, ContainerKind::kUnknown},
      {"systems code first", PesPacket({.stream_id = 0xC0}, es), ContainerKind::kUnknown},
      {"no start code", Bytes(100, 0x12), ContainerKind::kUnknown},
      {"empty", Bytes{}, ContainerKind::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(demux::DetectContainerKind(c.bytes), c.kind) << c.name;
  }
  EXPECT_STREQ(demux::ContainerKindName(ContainerKind::kTransport192), "transport_192");
  EXPECT_STREQ(demux::StreamTypeName(StreamType::kOtherVideo), "other_video");
}

// The map against a plain list of every byte's file position: runs that join, more runs than a
// block holds, and file gaps beyond 4 GiB between runs.
TEST(ThePositionMap, findsEveryByteBothWays) {
  demux::PositionMap map;
  std::vector<uint64_t> file_of;  // by stream position
  uint64_t at = 100;
  for (uint64_t run = 0; run < 700; ++run) {
    const uint64_t length = 1 + run % 5;
    map.Append(at, length);
    for (uint64_t i = 0; i < length; ++i) file_of.push_back(at + i);
    // Every third run continues the one before in the file; one gap of 5 GiB.
    at += length + (run % 3 == 0 ? 0 : 4) + (run == 400 ? uint64_t{5} << 30 : 0);
  }
  ASSERT_EQ(map.StreamSize(), file_of.size());
  for (uint64_t s = 0; s < file_of.size(); ++s) {
    ASSERT_EQ(map.FileOf(s), file_of[s]) << s;
    ASSERT_EQ(map.StreamOf(file_of[s]), s) << s;
    const bool next_adjacent = s + 1 < file_of.size() && file_of[s + 1] == file_of[s] + 1;
    EXPECT_EQ(map.Contiguous(s, 2), next_adjacent) << s;
  }
  // Bytes between runs, before the first and after the last are no stream byte's.
  for (uint64_t s = 0; s + 1 < file_of.size(); ++s) {
    if (file_of[s + 1] > file_of[s] + 1) {
      EXPECT_EQ(map.StreamOf(file_of[s] + 1), std::nullopt);
    }
  }
  EXPECT_EQ(map.StreamOf(99), std::nullopt);
  EXPECT_EQ(map.StreamOf(file_of.back() + 1), std::nullopt);
}

}  // namespace
}  // namespace tolva::test
