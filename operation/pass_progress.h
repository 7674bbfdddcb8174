// The gauge and the event pump of a host, once per pass of a read.
#pragma once

#include "mpeg/pass_reader.h"
#include "operation/operation_host.h"

namespace tolva {

inline mpeg::PassProgress GaugeProgress(OperationHost& host) {
  return [&host](int percent) {
    host.SetProgress(percent);
    host.ProcessMessages();
  };
}

}  // namespace tolva
