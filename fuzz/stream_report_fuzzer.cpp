// The stream analysis must never crash or read outside the bytes it is given, and must give the
// same report however the passes cut the bytes; a container it cannot take apart is refused with
// the same message however they are cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/stream_reading.h"
#include "platform/errors.h"

namespace {

// Passes of at least this size hold the container's first packets, as a real pass does.
constexpr uint64_t kSmallestPass = 1024;
constexpr uint64_t kOnePass = uint64_t{1} << 40;

bool SameCounts(const tolva::StreamReport& a, const tolva::StreamReport& b) {
  if (a.other_headers.size() != b.other_headers.size()) return false;
  for (size_t i = 0; i < a.other_headers.size(); ++i) {
    if (a.other_headers[i].bytes != b.other_headers[i].bytes ||
        a.other_headers[i].count != b.other_headers[i].count) {
      return false;
    }
  }
  return a.container == b.container && a.mpeg == b.mpeg &&
         a.sequence_headers == b.sequence_headers && a.identical_headers == b.identical_headers &&
         a.pictures == b.pictures && a.repeat_first_field == b.repeat_first_field &&
         a.top_field_first == b.top_field_first && a.warnings == b.warnings && a.gops == b.gops &&
         a.cadence == b.cadence && a.time_codes_continuous == b.time_codes_continuous &&
         a.progressive_sequence == b.progressive_sequence &&
         (a.first_header.has_value() == b.first_header.has_value()) &&
         (!a.first_header || (a.first_header->bit_rate == b.first_header->bit_rate &&
                              a.first_header->offset == b.first_header->offset));
}

struct Outcome {
  std::optional<tolva::StreamReport> report;
  std::string refusal;
};

Outcome Analyse(const std::vector<uint8_t>& bytes, uint64_t pass) {
  try {
    return {tolva::AnalyseBytes(bytes, pass), {}};
  } catch (const tolva::platform::Error& e) {
    return {std::nullopt, e.what()};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the pass size; the rest is the stream, copied so that the
  // sanitizer sees its exact end.
  const uint64_t pass = kSmallestPass + (size_t{input[0]} << 8 | input[1]);
  const std::vector<uint8_t> bytes(input + 2, input + size);
  const Outcome whole = Analyse(bytes, kOnePass);
  const Outcome cut = Analyse(bytes, pass);
  if (whole.report.has_value() != cut.report.has_value()) std::abort();
  if (!whole.report) {
    if (whole.refusal != cut.refusal || whole.refusal.empty()) std::abort();
    return 0;
  }
  if (!SameCounts(*whole.report, *cut.report)) std::abort();
  if (whole.report->identical_headers > whole.report->sequence_headers ||
      whole.report->sequence_headers > bytes.size() / 4) {
    std::abort();
  }
  return 0;
}
