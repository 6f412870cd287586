#pragma once

#include "platform/livekit/stats_entries.h"
#include "stats.pb.h"

namespace nubrel::platform::livekit::detail {

StatsEntry stats_entry_from_proto(const ::livekit::proto::RtcStats& stats);

}  // namespace nubrel::platform::livekit::detail
