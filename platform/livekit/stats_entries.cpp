#include "platform/livekit/detail/stats_from_proto.h"

namespace nubrel::platform::livekit::detail {

namespace proto = ::livekit::proto;

namespace {

// libwebrtc's bandwidth estimate starts at, and never passes, 1 Gbit/s: a link that never limited
// it (loopback, a call without video) reads that value, which measures nothing.
constexpr double kEstimateCeiling = 1e9;

double estimate(double bits_per_second) { return bits_per_second >= kEstimateCeiling ? 0 : bits_per_second; }

}  // namespace

StatsEntry stats_entry_from_proto(const proto::RtcStats& stats) {
  switch (stats.stats_case()) {
    case proto::RtcStats::kInboundRtp: {
      const auto& entry = stats.inbound_rtp();
      return InboundRtpStats{
          .kind = entry.stream().kind(),
          .packets_received = entry.received().packets_received(),
          .packets_lost = entry.received().packets_lost(),
          .jitter = entry.received().jitter(),
          .bytes_received = entry.inbound().bytes_received(),
          .jitter_buffer_delay = entry.inbound().jitter_buffer_delay(),
          .jitter_buffer_emitted_count = entry.inbound().jitter_buffer_emitted_count(),
          .concealed_samples = entry.inbound().concealed_samples(),
          .concealment_events = entry.inbound().concealment_events(),
          .id = entry.rtc().id(),
      };
    }
    case proto::RtcStats::kOutboundRtp: {
      const auto& entry = stats.outbound_rtp();
      return OutboundRtpStats{.kind = entry.stream().kind(),
                              .packets_sent = entry.sent().packets_sent(),
                              .bytes_sent = entry.sent().bytes_sent(),
                              .id = entry.rtc().id()};
    }
    case proto::RtcStats::kRemoteInboundRtp: {
      const auto& entry = stats.remote_inbound_rtp();
      return RemoteInboundRtpStats{.kind = entry.stream().kind(),
                                   .round_trip_time = entry.remote_inbound().round_trip_time()};
    }
    case proto::RtcStats::kCandidatePair: {
      const auto& pair = stats.candidate_pair().candidate_pair();
      return CandidatePairStats{.nominated = pair.nominated(),
                                .current_round_trip_time = pair.current_round_trip_time(),
                                .available_incoming_bitrate = estimate(pair.available_incoming_bitrate()),
                                .available_outgoing_bitrate = estimate(pair.available_outgoing_bitrate())};
    }
    case proto::RtcStats::kCodec: return OtherStats{"codec"};
    case proto::RtcStats::kRemoteOutboundRtp: return OtherStats{"remote-outbound-rtp"};
    case proto::RtcStats::kMediaSource: return OtherStats{"media-source"};
    case proto::RtcStats::kMediaPlayout: return OtherStats{"media-playout"};
    case proto::RtcStats::kPeerConnection: return OtherStats{"peer-connection"};
    case proto::RtcStats::kDataChannel: return OtherStats{"data-channel"};
    case proto::RtcStats::kTransport: return OtherStats{"transport"};
    case proto::RtcStats::kLocalCandidate: return OtherStats{"local-candidate"};
    case proto::RtcStats::kRemoteCandidate: return OtherStats{"remote-candidate"};
    case proto::RtcStats::kCertificate: return OtherStats{"certificate"};
    case proto::RtcStats::kStream: return OtherStats{"stream"};
    case proto::RtcStats::kTrack: return OtherStats{"track"};
    case proto::RtcStats::STATS_NOT_SET: break;
  }
  return OtherStats{""};
}

}  // namespace nubrel::platform::livekit::detail
