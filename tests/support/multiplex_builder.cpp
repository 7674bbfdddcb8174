/*
 * Builds program and transport streams byte by byte around a video elementary stream, and records
 * where each video PES packet and its PTS and DTS land in the file. TransportWriter keeps the
 * growing file and one continuity counter per PID, so a single writer must write every packet in
 * file order. Its Pes returns the file position of each PES byte, and TransportStream reads the
 * timestamp positions from that list.
 */
#include "tests/support/multiplex_builder.h"

#include <algorithm>

namespace tolva::test {

namespace {

constexpr size_t kTransportPayload = 184;
// The PTS offset from the start code is 9 for MPEG-2, which is kPrefix plus 3 flag and length
// bytes, and 8 for MPEG-1, which is kPrefix plus the 2 STD buffer bytes.
constexpr size_t kMpeg2PesFixed = 9;
constexpr size_t kMpeg1StdBuffer = 2;
constexpr size_t kPrefix = 6;

void Append(Bytes& to, std::span<const uint8_t> bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// 2-byte big-endian.
void Put16(Bytes& to, size_t value) {
  // Only the low 16 bits are written, so callers OR any reserved bits in above the value.
  to.push_back(static_cast<uint8_t>(value >> 8));
  to.push_back(static_cast<uint8_t>(value));
}

// A section of the syntax with section numbers: its header, `body`, and a CRC left as zeros
// (the demultiplexer does not check it).
Bytes TableSection(uint8_t table_id, const Bytes& body) {
  Bytes section{table_id};
  // section_length counts the 5 bytes from table_id_extension through last_section_number, the
  // body and the 4-byte CRC: 13 for the PAT's 4-byte body.
  Put16(section, 0xB000 | (5 + body.size() + 4));
  Append(section, Bytes{0x00, 0x01, 0xC1, 0x00, 0x00});
  Append(section, body);
  Append(section, Bytes(4, 0));
  return section;
}

}  // namespace

Bytes TimestampField(uint8_t prefix, uint64_t time) {
  // The 33 bits are written as groups of 3, 15 and 15 bits, each followed by a marker bit of 1.
  // Bit 32, which VideoPes sets, lands as 0x08, so a PTS-only field starts with 0x29.
  return {static_cast<uint8_t>(prefix << 4 | (time >> 29 & 0x0E) | 1),
          static_cast<uint8_t>(time >> 22), static_cast<uint8_t>((time >> 14 & 0xFE) | 1),
          static_cast<uint8_t>(time >> 7), static_cast<uint8_t>((time << 1 & 0xFE) | 1)};
}

size_t PtsOffset(const PesFields& fields) {
  return fields.mpeg1 ? kPrefix + kMpeg1StdBuffer : kMpeg2PesFixed;
}

Bytes PesPacket(const PesFields& fields, std::span<const uint8_t> payload) {
  Bytes times;
  // Prefix 3 marks a PTS with a DTS after it and 2 a PTS alone; a DTS is written only beside a
  // PTS.
  if (fields.pts) Append(times, TimestampField(fields.dts ? 3 : 2, *fields.pts));
  if (fields.pts && fields.dts) Append(times, TimestampField(1, *fields.dts));
  Bytes header;
  if (fields.mpeg1) {
    Append(header, Bytes{0x40, 0x20});  // STD buffer size
    if (times.empty()) header.push_back(0x0F);
  } else {
    header.push_back(fields.scrambled ? 0x90 : 0x80);
    header.push_back(static_cast<uint8_t>(fields.pts ? (fields.dts ? 0xC0 : 0x80) : 0x00));
    header.push_back(static_cast<uint8_t>(times.size()));
  }
  Append(header, times);
  Bytes pes{0x00, 0x00, 0x01, fields.stream_id};
  // PES_packet_length counts the bytes after itself; 0 leaves the length open.
  Put16(pes, fields.unbounded ? 0 : header.size() + payload.size());
  Append(pes, header);
  Append(pes, payload);
  return pes;
}

Bytes PackHeader(bool mpeg1, size_t stuffing) {
  if (mpeg1) return {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91};
  Bytes pack{0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3};
  // pack_stuffing_length is the low three bits, so stuffing must be 0 to 7; ProgramStream passes 0
  // to 2.
  pack.push_back(static_cast<uint8_t>(0xF8 | stuffing));
  Append(pack, Bytes(stuffing, 0xFF));
  return pack;
}

Bytes SystemHeader() {
  return {0x00, 0x00, 0x01, 0xBB, 0x00, 0x06, 0x80, 0x1B, 0x91, 0x04, 0xE1, 0xFF};
}

PesFields VideoPes(size_t k, bool mpeg1) {
  PesFields fields{.pts = 3600 * (k + 1) + (uint64_t{1} << 32), .mpeg1 = mpeg1};
  // Piece 0 therefore has a DTS of 0 that is still present, so its dts_position is still set.
  if (k % 2 == 0) fields.dts = 3600 * k;
  return fields;
}

Multiplexed ProgramStream(const Bytes& es, size_t piece, bool mpeg1) {
  Multiplexed out;
  const Bytes audio(10, 0xAA);
  for (size_t at = 0, k = 0; at < es.size(); at += piece, ++k) {
    Append(out.file, PackHeader(mpeg1, k % 3));
    if (k == 0) Append(out.file, SystemHeader());
    Append(out.file, PesPacket({.stream_id = 0xC0, .mpeg1 = mpeg1}, audio));
    const PesFields fields = VideoPes(k, mpeg1);
    const std::span<const uint8_t> payload(es.data() + at, std::min(piece, es.size() - at));
    const Bytes pes = PesPacket(fields, payload);
    demux::PesTimestamps entry;
    entry.stream_position = at;
    entry.payload_size = payload.size();
    entry.pts = *fields.pts;
    entry.dts = fields.dts;
    // These positions are taken before the video packet is appended: packet_position is its start
    // code, the PTS lies PtsOffset bytes on, and the DTS 5 bytes after that.
    entry.packet_position = out.file.size();
    entry.pts_position = out.file.size() + PtsOffset(fields);
    entry.dts_position = fields.dts ? entry.pts_position + 5 : 0;
    out.timestamps.push_back(entry);
    Append(out.file, pes);
    Bytes padding{0x00, 0x00, 0x01, 0xBE, 0x00, 0x03, 0xFF, 0xFF, 0xFF};
    Append(out.file, padding);
  }
  Append(out.file, kProgramEnd);
  return out;
}

void TransportWriter::Packet(uint16_t pid, bool unit_start, std::span<const uint8_t> payload,
                             uint8_t scrambling) {
  // Four placeholder bytes of an arrival stamp come before each sync byte, which is why
  // SyncPosition adds 4.
  if (stamped_) Append(bytes_, Bytes{0x00, 0x01, 0x02, 0x03});
  const bool stuffed = payload.size() < kTransportPayload;
  // A new PID's counter starts at 0 and wraps after 15.
  uint8_t& counter = counters_[pid];
  bytes_.push_back(0x47);
  Put16(bytes_, (unit_start ? 0x4000 : 0) | pid);
  bytes_.push_back(static_cast<uint8_t>(scrambling << 6 | (stuffed ? 0x30 : 0x10) | counter));
  counter = (counter + 1) & 0x0F;
  if (stuffed) {
    // The adaptation field fills the 184 bytes: a 100-byte payload gives length 83, a flags byte
    // and 82 stuffing bytes; a 183-byte payload gives 0, the length byte alone.
    const size_t length = kTransportPayload - payload.size() - 1;
    bytes_.push_back(static_cast<uint8_t>(length));
    if (length > 0) bytes_.push_back(0x00);  // no flags
    if (length > 1) Append(bytes_, Bytes(length - 1, 0xFF));
  }
  Append(bytes_, payload);
}

void TransportWriter::Section(uint16_t pid, const Bytes& section) {
  // A pointer_field of 0 starts the section right after it, and unit_start marks only the first of
  // its packets.
  Bytes payload{0x00};
  Append(payload, section);
  for (size_t at = 0; at < payload.size(); at += kTransportPayload) {
    const size_t size = std::min(kTransportPayload, payload.size() - at);
    Packet(pid, at == 0, std::span(payload).subspan(at, size));
  }
}

void TransportWriter::Pat() {
  Bytes body{0x00, 0x01};
  Put16(body, 0xE000 | kPmtPid);
  Section(0x0000, TableSection(0x00, body));
}

void TransportWriter::Pmt(const std::vector<std::pair<uint8_t, uint16_t>>& streams) {
  Bytes body;
  Put16(body, 0xE000 | kVideoPid);  // PCR PID
  Put16(body, 0xF000);              // no program descriptors
  for (const auto& [type, pid] : streams) {
    body.push_back(type);
    Put16(body, 0xE000 | pid);
    Put16(body, 0xF000);
  }
  Section(kPmtPid, TableSection(0x02, body));
}

std::vector<uint64_t> TransportWriter::Pes(uint16_t pid, std::span<const uint8_t> pes,
                                           size_t first) {
  std::vector<uint64_t> positions;
  for (size_t at = 0; at < pes.size();) {
    // With first set to 12, a 200-byte PES goes out as packets of 12, 184 and 4 bytes.
    const size_t size = std::min(at == 0 ? first : kTransportPayload, pes.size() - at);
    Packet(pid, at == 0, pes.subspan(at, size));
    // The payload was appended last, so it ends at the end of the file.
    for (size_t i = 0; i < size; ++i) positions.push_back(bytes_.size() - size + i);
    at += size;
  }
  return positions;
}

Multiplexed TransportStream(const Bytes& es, size_t piece, bool arrival_stamped, size_t first) {
  TransportWriter writer(arrival_stamped);
  writer.Pat();
  writer.Pmt({{0x02, kVideoPid}, {0x03, kAudioPid}});
  Multiplexed out;
  const Bytes audio = PesPacket({.stream_id = 0xC0}, Bytes(20, 0xAA));
  for (size_t at = 0, k = 0; at < es.size(); at += piece, ++k) {
    PesFields fields = VideoPes(k, false);
    fields.unbounded = true;
    const std::span<const uint8_t> payload(es.data() + at, std::min(piece, es.size() - at));
    // This is the sync byte of the PES's first packet, past any arrival stamp.
    const uint64_t packet_position = writer.SyncPosition();
    const std::vector<uint64_t> positions =
        writer.Pes(kVideoPid, PesPacket(fields, payload), first);
    demux::PesTimestamps entry;
    entry.stream_position = at;
    entry.payload_size = payload.size();
    entry.pts = *fields.pts;
    entry.dts = fields.dts;
    entry.packet_position = packet_position;
    entry.pts_position = positions[PtsOffset(fields)];
    entry.dts_position = fields.dts ? positions[PtsOffset(fields) + 5] : 0;
    // A field inside one packet spans 4 positions; a packet boundary adds the next header's 4, or
    // 8 with a stamp. With first set to 12, the PTS at PES bytes 9 to 13 spans 8, or 12 with
    // stamps.
    const auto split = [&](size_t at) { return positions[at + 4] - positions[at] != 4; };
    entry.fields_split = split(PtsOffset(fields)) || (fields.dts && split(PtsOffset(fields) + 5));
    out.timestamps.push_back(entry);
    writer.Pes(kAudioPid, audio);
  }
  out.file = writer.bytes();
  return out;
}

}  // namespace tolva::test
