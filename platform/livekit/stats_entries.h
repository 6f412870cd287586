// WebRTC statistics of a room's peer connections, already parsed: the entries the call-quality
// report reads, every other kind kept only by its type name.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace nubrel::platform::livekit {

struct InboundRtpStats {
  std::string kind;
  std::uint64_t packets_received = 0;
  std::int64_t packets_lost = 0;
  double jitter = 0;  // seconds
  std::uint64_t bytes_received = 0;
  double jitter_buffer_delay = 0;  // seconds
  std::uint64_t jitter_buffer_emitted_count = 0;
  std::uint64_t concealed_samples = 0;
  std::uint64_t concealment_events = 0;
  // Names the stream within its peer connection for as long as the stream lasts.
  std::string id;
};

struct OutboundRtpStats {
  std::string kind;
  std::uint64_t packets_sent = 0;
  std::uint64_t bytes_sent = 0;
  std::string id;
};

struct RemoteInboundRtpStats {
  std::string kind;
  double round_trip_time = 0;  // seconds
};

struct CandidatePairStats {
  bool nominated = false;
  double current_round_trip_time = 0;     // seconds
  double available_incoming_bitrate = 0;  // bit/s, 0 when not estimated
  double available_outgoing_bitrate = 0;  // bit/s, 0 when not estimated
};

// Any other entry, by its W3C type name ("codec", "transport", ...).
struct OtherStats {
  std::string type;
};

using StatsEntry =
    std::variant<InboundRtpStats, OutboundRtpStats, RemoteInboundRtpStats, CandidatePairStats, OtherStats>;

struct SessionStats {
  std::vector<StatsEntry> publisher;
  std::vector<StatsEntry> subscriber;
};

}  // namespace nubrel::platform::livekit
