// A simulated power cut, for tests: a model of the disk's write cache. While a simulation runs,
// the file layer reports each write into an existing file, each truncation, each flush and each
// new file's commit, counted from 1 as events. At the chosen event the power fails: PowerCut is
// thrown before that event happens. Afterwards LoseUnflushedWrites puts every touched file back
// as the disk would hold it: what had been flushed, plus those of the later writes that the
// test lets through (all lost, or a random share), in any order the disk chose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tolva::platform {

class PowerCut : public std::exception {
 public:
  const char* what() const noexcept override { return "simulated power cut"; }
};

class PowerCutSimulation {
 public:
  // `cut_at`: the event at which the power fails; 0 never.
  explicit PowerCutSimulation(int cut_at);
  ~PowerCutSimulation();
  PowerCutSimulation(const PowerCutSimulation&) = delete;
  PowerCutSimulation& operator=(const PowerCutSimulation&) = delete;

  int Events() const;
  bool HasCut() const;
  // Rewrites every file touched since the simulation began as the disk holds it after the cut;
  // `keep(i)` says whether the i-th unflushed write (from 0, in the order made) reached it.
  void LoseUnflushedWrites(const std::function<bool(size_t)>& keep);
};

// Called by the file layer; nothing happens while no simulation runs. `current` gives the
// file's whole content as it is before the call (read at the first touch of a file).
using CurrentBytes = std::function<std::vector<uint8_t>()>;
void SimulateWrite(const std::string& path, uint64_t position, std::span<const uint8_t> bytes,
                   const CurrentBytes& current);
void SimulateTruncate(const std::string& path, uint64_t size, const CurrentBytes& current);
// Before the flush: may cut. After a successful flush the file's writes are on the disk.
void SimulateFlushStart();
void SimulateFlushDone(const std::string& path);
// A new file given its name complete, on the disk (its data and its folder synced).
void SimulateCommit();

}  // namespace tolva::platform
