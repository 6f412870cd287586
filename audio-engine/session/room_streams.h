// The audio streams a room's statistics have shown so far, each with its last counters. A stream
// ends when a peer leaves or a track is published again; what it carried still counts in the
// room's figures, which so never go down while the room lasts.
#pragma once

#include <map>
#include <string>

#include "platform/livekit/room_client.h"

namespace nubrel::audio_engine::session {

class RoomStreams {
 public:
  // `stats` with what the streams ended so far carried added as one stream of each direction,
  // without a jitter of its own: only the live streams have a jitter now.
  platform::livekit::SessionStats with_ended_streams(platform::livekit::SessionStats stats);

 private:
  std::map<std::string, platform::livekit::InboundRtpStats> inbound_;
  std::map<std::string, platform::livekit::OutboundRtpStats> outbound_;
  platform::livekit::InboundRtpStats ended_inbound_{.kind = "audio"};
  platform::livekit::OutboundRtpStats ended_outbound_{.kind = "audio"};
};

}  // namespace nubrel::audio_engine::session
