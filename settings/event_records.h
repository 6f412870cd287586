// Records that travel to the page: the voice-state payload, one network's call statistics, one
// audio device and the capture level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.h"
#include "base/uuid_codec.h"

namespace nubrel::settings {

struct VoiceState {
  Uuid network_id{};
  std::string state;  // "CONNECTED", "RECONNECTING" or "DISCONNECTED"
  std::vector<std::string> speakers;
  friend bool operator==(const VoiceState&, const VoiceState&) = default;
};

// Built as a JSON value, so its written keys come out sorted.
struct NetworkDiagnostics {
  Uuid network_id{};
  std::string state;
  std::uint8_t quality = 1;  // 1 (low) to 3 (optimal)
  bool stats_available = false;
  std::uint64_t packets_received = 0;
  std::int64_t packets_lost = 0;  // as reported, may be negative
  double packet_loss_percent = 0.0;
  std::uint64_t packets_sent = 0;
  std::uint64_t bytes_received = 0;
  std::uint64_t bytes_sent = 0;
  double jitter_ms = 0.0;
  double jitter_buffer_ms = 0.0;
  std::uint64_t concealed_samples = 0;
  std::uint64_t concealment_events = 0;
  std::optional<double> rtt_ms;
  std::optional<double> available_incoming_kbps;
  std::optional<double> available_outgoing_kbps;
  friend bool operator==(const NetworkDiagnostics&, const NetworkDiagnostics&) = default;
};

struct AudioDevice {
  std::string id;  // what the preferences' `input` or `output` stores
  std::string name;
  bool input = false;
  friend bool operator==(const AudioDevice&, const AudioDevice&) = default;
};

struct LevelMeter {
  float dbfs = -100.0f;
  bool active = false;
  friend bool operator==(const LevelMeter&, const LevelMeter&) = default;
};

const JsonRecordTable<VoiceState>& json_record_table(JsonTag<VoiceState>);
const JsonRecordTable<NetworkDiagnostics>& json_record_table(JsonTag<NetworkDiagnostics>);
const JsonRecordTable<AudioDevice>& json_record_table(JsonTag<AudioDevice>);
const JsonRecordTable<LevelMeter>& json_record_table(JsonTag<LevelMeter>);

// Compact text with sorted keys.
std::string network_diagnostics_text(const NetworkDiagnostics& diagnostics);

}  // namespace nubrel::settings
