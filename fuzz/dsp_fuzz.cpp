#include "fuzz/record_round_trip.h"
#include "settings/audio_settings.h"

namespace {

using nubrel::fuzz::all_finite;

bool finite_dsp(const nubrel::settings::Dsp& dsp) {
  const bool finite = all_finite(dsp.gain, dsp.voice_activation_threshold_db, dsp.tx_attenuation_db);
  // Every command that takes a Dsp goes through this gate before the record is used or stored.
  if (!finite) NUBREL_FUZZ_CHECK(!nubrel::settings::dsp_within_limits(dsp));
  return finite;
}

bool finite_bus(const nubrel::settings::BusSettings& bus) { return all_finite(bus.gain, bus.pan, bus.duck_db); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = nubrel::fuzz::text_of(data, size);
  nubrel::fuzz::check_record_round_trip<nubrel::settings::Dsp>(text, finite_dsp);
  nubrel::fuzz::check_record_round_trip<nubrel::settings::BusSettings>(text, finite_bus);
  return 0;
}
