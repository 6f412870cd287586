#include "audio-engine/session/room_streams.h"

#include <algorithm>
#include <utility>

namespace nubrel::audio_engine::session {
namespace {

namespace lk = platform::livekit;

void add_to(lk::InboundRtpStats& total, const lk::InboundRtpStats& stream) {
  total.packets_received += stream.packets_received;
  total.packets_lost += std::max<std::int64_t>(stream.packets_lost, 0);
  total.bytes_received += stream.bytes_received;
  total.jitter_buffer_delay += stream.jitter_buffer_delay;
  total.jitter_buffer_emitted_count += stream.jitter_buffer_emitted_count;
  total.concealed_samples += stream.concealed_samples;
  total.concealment_events += stream.concealment_events;
}

void add_to(lk::OutboundRtpStats& total, const lk::OutboundRtpStats& stream) {
  total.packets_sent += stream.packets_sent;
  total.bytes_sent += stream.bytes_sent;
}

bool restarted(const lk::InboundRtpStats& before, const lk::InboundRtpStats& now) {
  return now.packets_received < before.packets_received;
}

bool restarted(const lk::OutboundRtpStats& before, const lk::OutboundRtpStats& now) {
  return now.packets_sent < before.packets_sent;
}

// Follows the audio streams of one kind by peer connection and id: a stream gone from the list, or
// whose counters went back, has ended and its last counters go to `ended`.
template <class Stream>
class Follower {
 public:
  Follower(std::map<std::string, Stream>& known, Stream& ended) : known_(known), ended_(ended) {}

  void see(const std::string& connection, const lk::StatsEntry& entry) {
    const auto* stream = std::get_if<Stream>(&entry);
    if (!stream || stream->kind != "audio" || stream->id.empty()) return;
    std::string key = connection + stream->id;
    if (auto before = known_.find(key); before != known_.end() && restarted(before->second, *stream)) {
      add_to(ended_, before->second);
    }
    seen_.insert_or_assign(std::move(key), *stream);
  }

  void finish() {
    for (const auto& [key, stream] : known_) {
      if (!seen_.contains(key)) add_to(ended_, stream);
    }
    known_ = std::move(seen_);
  }

 private:
  std::map<std::string, Stream>& known_;
  Stream& ended_;
  std::map<std::string, Stream> seen_;
};

}  // namespace

lk::SessionStats RoomStreams::with_ended_streams(lk::SessionStats stats) {
  Follower<lk::InboundRtpStats> inbound(inbound_, ended_inbound_);
  Follower<lk::OutboundRtpStats> outbound(outbound_, ended_outbound_);
  for (const auto& [connection, entries] : {std::pair{"publisher:", &stats.publisher}, std::pair{"subscriber:", &stats.subscriber}}) {
    for (const auto& entry : *entries) {
      inbound.see(connection, entry);
      outbound.see(connection, entry);
    }
  }
  inbound.finish();
  outbound.finish();
  if (ended_inbound_.packets_received > 0 || ended_inbound_.packets_lost > 0) stats.subscriber.emplace_back(ended_inbound_);
  if (ended_outbound_.packets_sent > 0) stats.publisher.emplace_back(ended_outbound_);
  return stats;
}

}  // namespace nubrel::audio_engine::session
