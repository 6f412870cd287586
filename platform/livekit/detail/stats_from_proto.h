#pragma once

#include "platform/livekit/stats_entries.h"
#include "platform/livekit/detail/messages.h"

namespace nubrel::platform::livekit::detail {

StatsEntry stats_entry_from_proto(const ::livekit::proto::RtcStats& stats);

}  // namespace nubrel::platform::livekit::detail
