/*
 * Models each touched file as its bytes on disk plus a list of unflushed writes and truncations,
 * inside one process-wide simulation that exists only while a PowerCutSimulation lives. Each
 * reported call counts an event that may throw PowerCut; SimulateFlushDone folds pending changes
 * into the disk bytes, and LoseUnflushedWrites rebuilds files from them.
 */
#include "platform/power_cut.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace tolva::platform {

namespace {

struct Pending {
  uint64_t position = 0;
  std::vector<uint8_t> bytes;
  std::optional<uint64_t> truncate_to;  // a truncation rather than a write
  size_t order = 0;                     // among every unflushed write of the simulation
};

struct FileModel {
  std::vector<uint8_t> on_disk;
  std::vector<Pending> pending;
};

struct Simulation {
  int cut_at = 0;
  int events = 0;
  bool cut = false;
  // Numbers every recorded write and truncation across all files, giving keep() its index.
  size_t writes = 0;
  std::map<std::string, FileModel> files;
};

std::optional<Simulation>& Running() {
  // An empty optional means no simulation runs.
  static std::optional<Simulation> simulation;
  return simulation;
}

// Counts one event; throws when the power fails at it.
void Event() {
  Simulation& simulation = *Running();
  // Events count from 1, so cut_at 0 never matches; after the cut every later event throws too.
  if (simulation.cut) throw PowerCut();
  if (++simulation.events == simulation.cut_at) {
    simulation.cut = true;
    throw PowerCut();
  }
}

FileModel& ModelOf(const std::string& path, const CurrentBytes& current) {
  auto& files = Running()->files;
  auto it = files.find(path);
  // The first touch reads the file's current content as what is on disk.
  if (it == files.end()) it = files.emplace(path, FileModel{current(), {}}).first;
  return it->second;
}

void Apply(std::vector<uint8_t>& content, const Pending& change) {
  if (change.truncate_to) {
    content.resize(static_cast<size_t>(*change.truncate_to));
    return;
  }
  const size_t end = static_cast<size_t>(change.position) + change.bytes.size();
  // A write past the end pads with zero bytes: 3 bytes at position 6 of a 4-byte content give 9
  // bytes, bytes 4 and 5 zero.
  if (content.size() < end) content.resize(end);
  std::copy(change.bytes.begin(), change.bytes.end(),
            content.begin() + static_cast<std::ptrdiff_t>(change.position));
}

}  // namespace

PowerCutSimulation::PowerCutSimulation(int cut_at) {
  Running().emplace();
  Running()->cut_at = cut_at;
}

PowerCutSimulation::~PowerCutSimulation() { Running().reset(); }

int PowerCutSimulation::Events() const { return Running()->events; }

bool PowerCutSimulation::HasCut() const { return Running()->cut; }

void PowerCutSimulation::LoseUnflushedWrites(const std::function<bool(size_t)>& keep) {
  for (auto& [path, model] : Running()->files) {
    std::vector<uint8_t> content = model.on_disk;
    for (const Pending& change : model.pending) {
      if (keep(change.order)) Apply(content, change);
    }
    std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
  }
}

void SimulateWrite(const std::string& path, uint64_t position, std::span<const uint8_t> bytes,
                   const CurrentBytes& current) {
  if (!Running()) return;
  // The model is taken before the event, so a file whose first touch is the cut event is still
  // restored to its bytes from before it.
  FileModel& model = ModelOf(path, current);
  Event();
  model.pending.push_back(
      {position, {bytes.begin(), bytes.end()}, std::nullopt, Running()->writes++});
}

void SimulateTruncate(const std::string& path, uint64_t size, const CurrentBytes& current) {
  if (!Running()) return;
  FileModel& model = ModelOf(path, current);
  Event();
  model.pending.push_back({0, {}, size, Running()->writes++});
}

void SimulateFlushStart() {
  if (Running()) Event();
}

void SimulateFlushDone(const std::string& path) {
  if (!Running()) return;
  const auto it = Running()->files.find(path);
  if (it == Running()->files.end()) return;
  // Changes go to disk in the order made, and the list is cleared so LoseUnflushedWrites cannot
  // apply them twice.
  for (const Pending& change : it->second.pending) Apply(it->second.on_disk, change);
  it->second.pending.clear();
}

void SimulateCommit() {
  if (Running()) Event();
}

}  // namespace tolva::platform
