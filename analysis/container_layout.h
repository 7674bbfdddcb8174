// What the container around a video holds beside the video's own syntax: where each byte of the
// video's elementary stream lies in the file, the video PES packets' timestamps, and every stream
// the file carries. The layout of a demultiplexed stream is in stream positions; what is written
// to the file, and what a user is told, is in file positions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "demux/container_kind.h"
#include "demux/video_demultiplexer.h"

namespace tolva {

class ContainerLayout {
 public:
  // What the demultiplexer of the file's read found, kept with it.
  ContainerLayout(demux::ContainerKind kind, std::shared_ptr<const demux::VideoDemultiplexer> demux)
      : kind_(kind),
        map_(&demux->map()),
        timestamps_(&demux->timestamps()),
        streams_(&demux->streams()),
        anomalies_(&demux->anomalies()),
        owner_(std::move(demux)) {}

  // A container of its own: a map and timestamps made up, as tests make them.
  ContainerLayout(demux::ContainerKind kind, demux::PositionMap map,
                  std::vector<demux::PesTimestamps> timestamps)
      : kind_(kind) {
    auto owned = std::make_shared<Owned>(Owned{std::move(map), std::move(timestamps), {}, {}});
    map_ = &owned->map;
    timestamps_ = &owned->timestamps;
    streams_ = &owned->streams;
    anomalies_ = &owned->anomalies;
    owner_ = std::move(owned);
  }

  demux::ContainerKind kind() const { return kind_; }
  const demux::PositionMap& map() const { return *map_; }
  const std::vector<demux::PesTimestamps>& timestamps() const { return *timestamps_; }
  const std::vector<demux::ContainerStream>& streams() const { return *streams_; }
  const demux::DemuxAnomalies& anomalies() const { return *anomalies_; }

 private:
  struct Owned {
    demux::PositionMap map;
    std::vector<demux::PesTimestamps> timestamps;
    std::vector<demux::ContainerStream> streams;
    demux::DemuxAnomalies anomalies;
  };

  demux::ContainerKind kind_;
  const demux::PositionMap* map_;
  const std::vector<demux::PesTimestamps>* timestamps_;
  const std::vector<demux::ContainerStream>* streams_;
  const demux::DemuxAnomalies* anomalies_;
  std::shared_ptr<const void> owner_;
};

}  // namespace tolva
