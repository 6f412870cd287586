// The capture processing and per-network mix settings kept in the preferences, with the two
// enumerations that travel as upper-case texts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/json_record.h"

namespace nubrel::settings {

enum class PttMode : std::uint8_t { hold, toggle };

// The codes order policies when the mixer picks the dominating source.
enum class MixPolicy : std::uint8_t { mix, duck, exclusive };

struct Dsp {
  bool noise_suppression = false;
  bool automatic_gain = true;
  float gain = 1.0f;
  float voice_activation_threshold_db = -50.0f;
  bool tx_attenuation = false;
  float tx_attenuation_db = -12.0f;
  friend bool operator==(const Dsp&, const Dsp&) = default;
};

struct BusSettings {
  float gain = 1.0f;
  float pan = 0.0f;
  bool muted = false;
  std::int32_t priority = 0;
  MixPolicy policy = MixPolicy::mix;
  float duck_db = -12.0f;
  friend bool operator==(const BusSettings&, const BusSettings&) = default;
};

// The ranges of the page's controls: gain [0, 3], threshold [-100, 0] dB, attenuation [-60, 0] dB;
// NaN and the infinities are outside.
bool dsp_within_limits(const Dsp& dsp);

std::span<const std::string_view> json_enum_texts(JsonTag<PttMode>);
std::span<const std::string_view> json_enum_texts(JsonTag<MixPolicy>);
const JsonRecordTable<Dsp>& json_record_table(JsonTag<Dsp>);
const JsonRecordTable<BusSettings>& json_record_table(JsonTag<BusSettings>);

inline Result<Dsp> parse_dsp(const Json& value) { return from_json_value<Dsp>(value); }
inline Result<MixPolicy> parse_mix_policy(const Json& value) {
  return from_json_value<MixPolicy>(value);
}
inline Result<PttMode> parse_ptt_mode(const Json& value) { return from_json_value<PttMode>(value); }

}  // namespace nubrel::settings
