// The tables of a transport stream (PAT, PMT) as sections: gathered from the payloads of the
// packets of one PID, where a pointer_field in each packet that starts one says where it begins.
// A section may span packets; a packet may hold several.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "mpeg/bit_field.h"

namespace tolva::demux {

namespace psi_section {
inline constexpr mpeg::BitField kTableId{0, 8};
inline constexpr mpeg::BitField kSectionLength{12, 12};
inline constexpr size_t kHeaderSize = 3;  // up to and with section_length
inline constexpr size_t kCrcSize = 4;
}  // namespace psi_section

using SectionHandler = std::function<void(std::span<const uint8_t> section)>;

class SectionAssembler {
 public:
  // The payload of the PID's next packet; `on_section` is called with each whole section.
  void Feed(bool unit_start, std::span<const uint8_t> payload, const SectionHandler& on_section);

 private:
  // Adds to the section begun; the bytes beyond its end.
  std::span<const uint8_t> Continue(std::span<const uint8_t> bytes,
                                    const SectionHandler& on_section);
  size_t Take(std::span<const uint8_t>& bytes, size_t up_to);

  std::vector<uint8_t> section_;
  bool collecting_ = false;
};

// The PMT PIDs of a PAT section; none when it is no PAT.
std::vector<uint16_t> ProgramMapPids(std::span<const uint8_t> section);

struct ElementaryStreamEntry {
  uint8_t stream_type;
  uint16_t pid;
};
// The elementary streams of a PMT section, in its order; none when it is no PMT.
std::vector<ElementaryStreamEntry> ProgramStreams(std::span<const uint8_t> section);

}  // namespace tolva::demux
