// Records that are only written: the mixer's statistics and one entry of the input-device list.
#pragma once

#include <cstdint>
#include <string>

#include "base/json_record.h"
#include "input-engine/input_device.h"

namespace nubrel::settings {

struct MixerDiagnostics {
  std::uint64_t streams = 0;
  std::uint64_t ready_streams = 0;
  double buffered_ms_min = 0.0;
  double buffered_ms_max = 0.0;
  std::uint64_t underruns = 0;
  std::uint64_t dropped_samples = 0;
  bool deafen = false;
};

using input_engine::InputDevice;

const JsonRecordTable<MixerDiagnostics>& json_record_table(JsonTag<MixerDiagnostics>);

}  // namespace nubrel::settings
