/*
 * Rebuilds PSI sections from transport payloads and reads PAT and PMT sections. On a unit-start
 * packet, Feed uses the pointer_field to finish the section being collected, then starts each
 * section that begins there. Continue grows section_ first to its 3-byte header, to learn
 * section_length, then to its full size. It calls the handler once the section is whole. section_
 * and collecting_ carry a section across packets.
 */
#include "demux/psi_section.h"

#include <algorithm>

namespace tolva::demux {

namespace {

using mpeg::BitField;
using mpeg::Get;

constexpr uint8_t kStuffing = 0xFF;
constexpr uint8_t kPatTableId = 0x00;
constexpr uint8_t kPmtTableId = 0x02;
// After the section header: the extension, version and section numbers.
constexpr size_t kSyntaxHeaderSize = 8;

namespace pat_entry {
constexpr BitField kProgramNumber{0, 16};
// The layout is program_number, 3 reserved bits, then the 13-bit PID.
constexpr BitField kPid{19, 13};
constexpr size_t kSize = 4;
}  // namespace pat_entry

namespace pmt {
// program_info_length is the last 12 bits of the 12 fixed bytes.
constexpr BitField kProgramInfoLength{84, 12};
constexpr size_t kFixedSize = 12;
}  // namespace pmt

namespace pmt_entry {
constexpr BitField kStreamType{0, 8};
constexpr BitField kPid{11, 13};
// Each entry is 5 bytes, then ES_info_length bytes of descriptors.
constexpr BitField kInfoLength{28, 12};
constexpr size_t kSize = 5;
}  // namespace pmt_entry

// The entries of a section of `table_id`, between its fixed fields and its CRC; nothing when the
// section is another table or too short.
std::span<const uint8_t> Entries(std::span<const uint8_t> section, uint8_t table_id, size_t fixed) {
  if (section.size() < fixed + psi_section::kCrcSize ||
      Get(section, psi_section::kTableId) != table_id) {
    return {};
  }
  return section.subspan(fixed, section.size() - fixed - psi_section::kCrcSize);
}

}  // namespace

void SectionAssembler::Feed(bool unit_start, std::span<const uint8_t> payload,
                            const SectionHandler& on_section) {
  if (!unit_start) {
    // With no section begun, bytes before the next pointer_field are dropped.
    if (collecting_) Continue(payload, on_section);
    return;
  }
  if (payload.empty()) return;
  const size_t pointer = payload[0];
  payload = payload.subspan(1);
  // A pointer past the payload drops the section being collected, along with this packet.
  if (pointer > payload.size()) {
    collecting_ = false;
    return;
  }
  // The pointer's bytes end the section begun in earlier packets.
  if (collecting_) Continue(payload.first(pointer), on_section);
  collecting_ = false;
  payload = payload.subspan(pointer);
  // 0xFF where a table_id would be means stuffing to the packet's end. A section still incomplete
  // at the payload's end leaves collecting_ true for the next packet.
  while (!payload.empty() && payload[0] != kStuffing) {
    collecting_ = true;
    section_.clear();
    payload = Continue(payload, on_section);
  }
}

size_t SectionAssembler::Take(std::span<const uint8_t>& bytes, size_t up_to) {
  const size_t take = std::min(up_to - std::min(up_to, section_.size()), bytes.size());
  section_.insert(section_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
  bytes = bytes.subspan(take);
  return section_.size();
}

std::span<const uint8_t> SectionAssembler::Continue(std::span<const uint8_t> bytes,
                                                    const SectionHandler& on_section) {
  if (Take(bytes, psi_section::kHeaderSize) < psi_section::kHeaderSize) return bytes;
  // section_length counts the bytes after the 3-byte header. Example: a section_length of 13 makes
  // a 16-byte section.
  const size_t size = psi_section::kHeaderSize + Get(section_, psi_section::kSectionLength);
  if (Take(bytes, size) < size) return bytes;
  collecting_ = false;
  on_section(section_);
  return bytes;
}

std::vector<uint16_t> ProgramMapPids(std::span<const uint8_t> section) {
  std::vector<uint16_t> pids;
  std::span<const uint8_t> entries = Entries(section, kPatTableId, kSyntaxHeaderSize);
  for (; entries.size() >= pat_entry::kSize; entries = entries.subspan(pat_entry::kSize)) {
    // Program 0 names the network information's PID.
    if (Get(entries, pat_entry::kProgramNumber) != 0) {
      pids.push_back(static_cast<uint16_t>(Get(entries, pat_entry::kPid)));
    }
  }
  return pids;
}

std::vector<ElementaryStreamEntry> ProgramStreams(std::span<const uint8_t> section) {
  std::vector<ElementaryStreamEntry> streams;
  std::span<const uint8_t> entries = Entries(section, kPmtTableId, pmt::kFixedSize);
  if (entries.empty()) return streams;
  const size_t info = Get(section, pmt::kProgramInfoLength);
  // Program descriptors come before the entries; a length past them leaves no entries.
  entries = entries.subspan(std::min(info, entries.size()));
  while (entries.size() >= pmt_entry::kSize) {
    streams.push_back({static_cast<uint8_t>(Get(entries, pmt_entry::kStreamType)),
                       static_cast<uint16_t>(Get(entries, pmt_entry::kPid))});
    const size_t skip = pmt_entry::kSize + Get(entries, pmt_entry::kInfoLength);
    // Example: an ES_info_length of 6 moves 11 bytes on. An entry whose descriptors overrun the
    // section is kept, and then the list ends.
    entries = entries.subspan(std::min(skip, entries.size()));
  }
  return streams;
}

}  // namespace tolva::demux
