// Finding start codes in a buffer at memory speed: the sequence header's, 00 00 01 B3, or any.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tolva::mpeg {

inline constexpr size_t kNoStartCode = SIZE_MAX;
// The bytes the search reads from each window it tries.
inline constexpr size_t kSearchWindow = 8;

// The first j in [from, last] where data[j..j+3] is 00 00 01 B3, or kNoStartCode.
// data[j..j+7] must be readable for every j up to `last`. Uses AVX2 where the processor has it,
// else SSE2, chosen once at run time. There is no AVX-512 version: the search is bound by loads,
// and on processors that execute 512-bit operations in two halves it measured slower than AVX2.
size_t NextStartCode(const uint8_t* data, size_t from, size_t last);

// The first j in [from, last] where data[j..j+2] is 00 00 01, the prefix of every MPEG start
// code, whatever byte j + 3 holds; the same conditions and choice of implementation.
size_t NextAnyStartCode(const uint8_t* data, size_t from, size_t last);

// The implementations NextStartCode chooses from, so that each can be tested on any processor
// that runs it.
enum class StartCodeKernel { kPlain, kSse2, kAvx2 };
// Every implementation, fastest first: NextStartCode uses the first one the processor supports.
inline constexpr std::array<StartCodeKernel, 3> kStartCodeKernels = {
    StartCodeKernel::kAvx2, StartCodeKernel::kSse2, StartCodeKernel::kPlain};
bool IsKernelSupported(StartCodeKernel kernel);
// Which start codes a search finds: the sequence header's, 00 00 01 B3, or any, 00 00 01 xx.
enum class StartCodes { kSequenceHeader, kAny };
size_t NextStartCodeWith(StartCodeKernel kernel, const uint8_t* data, size_t from, size_t last,
                         StartCodes which = StartCodes::kSequenceHeader);

// Calls visit(j) for every window start j in 0..last_window (and no further than a whole
// kSearchWindow fits in `bytes`) whose first four bytes are 00 00 01 B3, in increasing order,
// until visit returns false. Returns false when visit stopped it.
// From window `first_window` on, when the windows before it were searched already.
template <typename Visit>
bool ForEachStartCode(std::span<const uint8_t> bytes, size_t last_window, Visit&& visit,
                      size_t first_window = 0) {
  if (bytes.size() < kSearchWindow) return true;
  const size_t last = std::min(last_window, bytes.size() - kSearchWindow);
  if (first_window > last) return true;
  for (size_t j = NextStartCode(bytes.data(), first_window, last); j != kNoStartCode;
       j = NextStartCode(bytes.data(), j + 1, last)) {
    if (!visit(j)) return false;
  }
  return true;
}

// Calls visit(j) for every window start j in 0..last_window whose first three bytes are
// 00 00 01 and whose four bytes all lie in `bytes`, in increasing order, until visit returns
// false. The vector search tries the windows that have kSearchWindow bytes; the last few are
// tried one by one. Returns false when visit stopped it. From window `first_window` on, when the
// windows before it were searched already.
template <typename Visit>
bool ForEachAnyStartCode(std::span<const uint8_t> bytes, size_t last_window, Visit&& visit,
                         size_t first_window = 0) {
  constexpr size_t kCodeBytes = 4;
  if (bytes.size() < kCodeBytes) return true;
  const size_t last = std::min(last_window, bytes.size() - kCodeBytes);
  if (first_window > last) return true;
  const bool searchable = bytes.size() >= kSearchWindow;
  const size_t searched = searchable ? std::min(last, bytes.size() - kSearchWindow) : 0;
  if (searchable && first_window <= searched) {
    for (size_t j = NextAnyStartCode(bytes.data(), first_window, searched); j != kNoStartCode;
         j = NextAnyStartCode(bytes.data(), j + 1, searched)) {
      if (!visit(j)) return false;
    }
  }
  for (size_t k = std::max(first_window, searchable ? searched + 1 : 0); k <= last; ++k) {
    if (bytes[k] == 0x00 && bytes[k + 1] == 0x00 && bytes[k + 2] == 0x01 && !visit(k)) {
      return false;
    }
  }
  return true;
}

}  // namespace tolva::mpeg
