// The call-quality report sent once a minute: the worst figures over the voice networks, the
// lowest quality among the connected ones, and the engine's counters.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "settings/event_records.h"
#include "base/json.h"
#include "settings/diagnostics_records.h"

namespace nubrel::app {

inline constexpr char kTelemetryPath[] = "/api/v1/telemetry";
inline constexpr char kClientPlatform[] = "linux";

struct TelemetryAggregate {
  std::optional<std::uint32_t> rtt_ms;
  std::optional<float> loss_percent;
  std::optional<float> jitter_ms;
  std::optional<float> jitter_buffer_ms;
  std::uint64_t rooms = 0;
  std::optional<std::uint8_t> quality;
  friend bool operator==(const TelemetryAggregate&, const TelemetryAggregate&) = default;
};

TelemetryAggregate aggregate_call_quality(const std::vector<settings::NetworkDiagnostics>& entries);

struct TelemetryInputs {
  Uuid organization{};
  bool has_bindings = false;
  bool microphone = false;
  bool output = false;
  settings::MixerDiagnostics mixer;
  std::uint64_t discarded_tx_frames = 0;
  TelemetryAggregate aggregate;
};

// A JSON object, so its keys are written sorted.
Json telemetry_report(const TelemetryInputs& inputs);

}  // namespace nubrel::app
