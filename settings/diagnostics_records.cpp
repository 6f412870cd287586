#include "settings/diagnostics_records.h"

namespace nubrel::settings {

const JsonRecordTable<MixerDiagnostics>& json_record_table(JsonTag<MixerDiagnostics>) {
  static const JsonRecordTable<MixerDiagnostics> table(
      "MixerDiagnostics", MixerDiagnostics{},
      {
          json_field("streams", &MixerDiagnostics::streams),
          json_field("ready_streams", &MixerDiagnostics::ready_streams),
          json_field("buffered_ms_min", &MixerDiagnostics::buffered_ms_min),
          json_field("buffered_ms_max", &MixerDiagnostics::buffered_ms_max),
          json_field("underruns", &MixerDiagnostics::underruns),
          json_field("dropped_samples", &MixerDiagnostics::dropped_samples),
          json_field("deafen", &MixerDiagnostics::deafen),
      });
  return table;
}

}  // namespace nubrel::settings
