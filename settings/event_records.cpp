#include "settings/event_records.h"

namespace nubrel::settings {

const JsonRecordTable<VoiceState>& json_record_table(JsonTag<VoiceState>) {
  static const JsonRecordTable<VoiceState> table(
      "VoiceState", VoiceState{},
      {json_required("network_id", &VoiceState::network_id), json_required("state", &VoiceState::state),
       json_required("speakers", &VoiceState::speakers)});
  return table;
}

const JsonRecordTable<NetworkDiagnostics>& json_record_table(JsonTag<NetworkDiagnostics>) {
  using D = NetworkDiagnostics;
  static const JsonRecordTable<D> table(
      "NetworkDiagnostics", D{},
      {json_required("network_id", &D::network_id), json_required("state", &D::state),
       json_required("quality", &D::quality), json_required("stats_available", &D::stats_available),
       json_required("packets_received", &D::packets_received),
       json_required("packets_lost", &D::packets_lost),
       json_required("packet_loss_percent", &D::packet_loss_percent),
       json_required("packets_sent", &D::packets_sent),
       json_required("bytes_received", &D::bytes_received), json_required("bytes_sent", &D::bytes_sent),
       json_required("jitter_ms", &D::jitter_ms), json_required("jitter_buffer_ms", &D::jitter_buffer_ms),
       json_required("concealed_samples", &D::concealed_samples),
       json_required("concealment_events", &D::concealment_events), json_field("rtt_ms", &D::rtt_ms),
       json_field("available_incoming_kbps", &D::available_incoming_kbps),
       json_field("available_outgoing_kbps", &D::available_outgoing_kbps)});
  return table;
}

const JsonRecordTable<AudioDevice>& json_record_table(JsonTag<AudioDevice>) {
  static const JsonRecordTable<AudioDevice> table(
      "AudioDevice", AudioDevice{},
      {json_required("id", &AudioDevice::id), json_required("name", &AudioDevice::name),
       json_required("input", &AudioDevice::input)});
  return table;
}

const JsonRecordTable<LevelMeter>& json_record_table(JsonTag<LevelMeter>) {
  static const JsonRecordTable<LevelMeter> table(
      "LevelMeter", LevelMeter{},
      {json_required("dbfs", &LevelMeter::dbfs), json_required("active", &LevelMeter::active)});
  return table;
}

std::string network_diagnostics_text(const NetworkDiagnostics& diagnostics) {
  return to_json_value(diagnostics).dump();
}

}  // namespace nubrel::settings
