#include "audio-engine/session/session_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/timeout.h"

namespace nubrel::audio_engine::session {
namespace {

namespace lk = platform::livekit;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  return a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max() : a + b;
}

bool is_present_and_finite(const std::optional<double>& value) { return value && std::isfinite(*value); }

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

void raise_rtt(settings::NetworkDiagnostics& record, double seconds) {
  record.rtt_ms = std::max(record.rtt_ms.value_or(0.0), seconds * 1000.0);
}

struct Folding {
  settings::NetworkDiagnostics& record;
  double delay_sum = 0;
  std::uint64_t emitted_sum = 0;

  void operator()(const lk::InboundRtpStats& in) {
    if (in.kind != "audio") return;
    record.stats_available = true;
    record.packets_received = saturating_add(record.packets_received, in.packets_received);
    record.packets_lost = saturating_add(record.packets_lost, std::max<std::int64_t>(in.packets_lost, 0));
    record.bytes_received = saturating_add(record.bytes_received, in.bytes_received);
    record.concealed_samples = saturating_add(record.concealed_samples, in.concealed_samples);
    record.concealment_events = saturating_add(record.concealment_events, in.concealment_events);
    const double jitter_ms = in.jitter * 1000.0;
    if (jitter_ms > record.jitter_ms) record.jitter_ms = jitter_ms;
    delay_sum += in.jitter_buffer_delay;
    emitted_sum = saturating_add(emitted_sum, in.jitter_buffer_emitted_count);
  }
  void operator()(const lk::OutboundRtpStats& out) {
    if (out.kind != "audio") return;
    record.stats_available = true;
    record.packets_sent = saturating_add(record.packets_sent, out.packets_sent);
    record.bytes_sent = saturating_add(record.bytes_sent, out.bytes_sent);
  }
  void operator()(const lk::RemoteInboundRtpStats& remote) {
    if (remote.kind == "audio" && remote.round_trip_time > 0) raise_rtt(record, remote.round_trip_time);
  }
  void operator()(const lk::CandidatePairStats& pair) {
    if (!pair.nominated) return;
    record.stats_available = true;
    if (pair.current_round_trip_time > 0) raise_rtt(record, pair.current_round_trip_time);
    if (pair.available_incoming_bitrate > 0) record.available_incoming_kbps = pair.available_incoming_bitrate / 1000.0;
    if (pair.available_outgoing_bitrate > 0) record.available_outgoing_kbps = pair.available_outgoing_bitrate / 1000.0;
  }
  void operator()(const lk::OtherStats&) {}
};

std::uint8_t grade(const settings::NetworkDiagnostics& record) {
  const double rtt = record.rtt_ms.value_or(0.0);
  if (rtt > 500 || record.packet_loss_percent > 8 || record.jitter_ms > 80) return 1;
  if (rtt > 200 || record.packet_loss_percent > 2 || record.jitter_ms > 30) return 2;
  return 3;
}

std::optional<std::vector<settings::NetworkDiagnostics>> fresh_measurement(VoiceRoomEngine& voice) {
  std::lock_guard lock(voice.stats_cache.lock);
  const auto& cached = voice.stats_cache.measurement;
  if (cached && std::chrono::steady_clock::now() - cached->measured_at < kStatsFreshFor) return cached->networks;
  return std::nullopt;
}

MeasuredRoom history_of(std::map<Uuid, MeasuredRoom>& measured, const Uuid& network,
                        const std::shared_ptr<lk::Room>& room) {
  const auto found = measured.find(network);
  if (found == measured.end() || found->second.room.lock() != room) return MeasuredRoom{room, {}};
  return std::move(found->second);
}

}  // namespace

settings::NetworkDiagnostics start_network_diagnostics(const Uuid& network, lk::ConnectionState state) {
  settings::NetworkDiagnostics record;
  record.network_id = network;
  switch (state) {
    case lk::ConnectionState::connected:
      record.state = "CONNECTED";
      record.quality = 3;
      break;
    case lk::ConnectionState::reconnecting:
      record.state = "RECONNECTING";
      record.quality = 2;
      break;
    case lk::ConnectionState::disconnected:
      record.state = "DISCONNECTED";
      record.quality = 1;
      break;
  }
  return record;
}

void fold_session_stats(settings::NetworkDiagnostics& record, const lk::SessionStats& stats) {
  Folding folding{record};
  for (const auto& entry : stats.publisher) std::visit(folding, entry);
  for (const auto& entry : stats.subscriber) std::visit(folding, entry);
  if (folding.emitted_sum > 0) {
    record.jitter_buffer_ms = folding.delay_sum / static_cast<double>(folding.emitted_sum) * 1000.0;
  }
  const double counted = static_cast<double>(record.packets_received) + static_cast<double>(record.packets_lost);
  if (counted > 0) record.packet_loss_percent = static_cast<double>(record.packets_lost) * 100.0 / counted;

  record.packet_loss_percent = finite_or_zero(record.packet_loss_percent);
  record.jitter_ms = finite_or_zero(record.jitter_ms);
  record.jitter_buffer_ms = finite_or_zero(record.jitter_buffer_ms);
  for (auto* optional : {&record.rtt_ms, &record.available_incoming_kbps, &record.available_outgoing_kbps}) {
    if (!is_present_and_finite(*optional)) optional->reset();
  }
  if (record.quality == 3 && record.stats_available) record.quality = grade(record);
}

std::uint32_t quality_level_of(const std::vector<settings::NetworkDiagnostics>& records) {
  // Rooms that are all down make no call at all, which is poor quality, not good.
  std::optional<std::uint32_t> level;
  for (const auto& record : records) {
    if (record.state != "DISCONNECTED") level = std::min<std::uint32_t>(level.value_or(3), record.quality);
  }
  return level.value_or(1);
}

Task<std::vector<settings::NetworkDiagnostics>> collect_session_stats(std::shared_ptr<VoiceRoomEngine> voice) {
  if (auto cached = fresh_measurement(*voice)) co_return std::move(*cached);
  auto measuring = co_await voice->stats_lock.lock();
  if (auto cached = fresh_measurement(*voice)) co_return std::move(*cached);

  std::vector<std::pair<Uuid, std::shared_ptr<lk::Room>>> rooms;
  {
    std::lock_guard lock(voice->sessions->lock);
    for (const auto& [network, session] : voice->sessions->sessions) {
      if (session.room) rooms.emplace_back(network, session.room);
    }
  }
  std::vector<settings::NetworkDiagnostics> records;
  std::map<Uuid, MeasuredRoom> measured;
  for (auto& [network, room] : rooms) {
    settings::NetworkDiagnostics record = start_network_diagnostics(network, room->connection_state());
    MeasuredRoom history = history_of(voice->measured_rooms, network, room);
    auto stats = co_await with_timeout(kStatsRequestLimit, room->session_stats());
    if (stats && stats->ok()) fold_session_stats(record, history.streams.with_ended_streams(std::move(**stats)));
    records.push_back(std::move(record));
    measured.insert_or_assign(network, std::move(history));
    room.reset();
  }
  voice->measured_rooms = std::move(measured);
  voice->engine->quality_level.store(quality_level_of(records), std::memory_order_relaxed);
  {
    std::lock_guard lock(voice->stats_cache.lock);
    voice->stats_cache.measurement = StatsMeasurement{std::chrono::steady_clock::now(), records};
  }
  co_return records;
}

}  // namespace nubrel::audio_engine::session
