#include "app/telemetry_report.h"

#include "base/build_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/json_number.h"

namespace nubrel::app {

namespace {

// The largest value; a NaN counts only when nothing else is there.
std::optional<float> largest(const std::vector<settings::NetworkDiagnostics>& entries,
                             double settings::NetworkDiagnostics::*member) {
  if (entries.empty()) return std::nullopt;
  double best = std::numeric_limits<double>::quiet_NaN();
  for (const auto& entry : entries) {
    double value = entry.*member;
    if (std::isnan(best) || value > best) best = std::isnan(value) ? best : value;
  }
  return narrow_to_f32(best);
}

std::optional<std::uint32_t> largest_rtt(const std::vector<settings::NetworkDiagnostics>& entries) {
  std::optional<double> best;
  for (const auto& entry : entries) {
    if (!entry.rtt_ms || std::isnan(*entry.rtt_ms)) continue;
    if (!best || *entry.rtt_ms > *best) best = entry.rtt_ms;
  }
  if (!best) return std::nullopt;
  double rounded = std::clamp(std::round(*best), 0.0, double{std::numeric_limits<std::uint32_t>::max()});
  return static_cast<std::uint32_t>(rounded);
}

Json float_or_null(std::optional<float> value) {
  if (!value || !std::isfinite(*value)) return nullptr;
  return static_cast<double>(*value);
}

template <class T>
Json or_null(const std::optional<T>& value) {
  if (!value) return nullptr;
  return *value;
}

}  // namespace

TelemetryAggregate aggregate_call_quality(const std::vector<settings::NetworkDiagnostics>& entries) {
  TelemetryAggregate aggregate;
  aggregate.rtt_ms = largest_rtt(entries);
  aggregate.loss_percent = largest(entries, &settings::NetworkDiagnostics::packet_loss_percent);
  aggregate.jitter_ms = largest(entries, &settings::NetworkDiagnostics::jitter_ms);
  aggregate.jitter_buffer_ms = largest(entries, &settings::NetworkDiagnostics::jitter_buffer_ms);
  for (const auto& entry : entries) {
    if (entry.state == "DISCONNECTED") continue;
    ++aggregate.rooms;
    if (!aggregate.quality || entry.quality < *aggregate.quality) aggregate.quality = entry.quality;
  }
  return aggregate;
}

Json telemetry_report(const TelemetryInputs& inputs) {
  const auto& aggregate = inputs.aggregate;
  Json report = Json::object();
  report["audio_underruns"] = inputs.mixer.underruns;
  report["discarded_rx_samples"] = inputs.mixer.dropped_samples;
  report["discarded_tx_frames"] = inputs.discarded_tx_frames;
  report["jitter_buffer_ms"] = float_or_null(aggregate.jitter_buffer_ms);
  report["jitter_ms"] = float_or_null(aggregate.jitter_ms);
  report["loss_percent"] = float_or_null(aggregate.loss_percent);
  report["microphone"] = inputs.microphone;
  report["organization_id"] = to_json_value(inputs.organization);
  report["output"] = inputs.output;
  report["platform"] = kClientPlatform;
  report["ptt"] = inputs.has_bindings;
  report["quality"] = or_null(aggregate.quality);
  report["rooms"] = aggregate.rooms;
  report["rtt_ms"] = or_null(aggregate.rtt_ms);
  report["version"] = kVersion;
  return report;
}

}  // namespace nubrel::app
