#include "settings/audio_settings.h"

#include <array>

namespace nubrel::settings {

std::span<const std::string_view> json_enum_texts(JsonTag<PttMode>) {
  static constexpr std::array<std::string_view, 2> kTexts = {"HOLD", "TOGGLE"};
  return kTexts;
}

std::span<const std::string_view> json_enum_texts(JsonTag<MixPolicy>) {
  static constexpr std::array<std::string_view, 3> kTexts = {"MIX", "DUCK", "EXCLUSIVE"};
  return kTexts;
}

const JsonRecordTable<Dsp>& json_record_table(JsonTag<Dsp>) {
  static const JsonRecordTable<Dsp> table(
      "Dsp", Dsp{},
      {
          json_field("noise_suppression", &Dsp::noise_suppression),
          json_required("automatic_gain", &Dsp::automatic_gain),
          json_required("gain", &Dsp::gain),
          json_field("voice_activation_threshold_db", &Dsp::voice_activation_threshold_db),
          json_field("tx_attenuation", &Dsp::tx_attenuation),
          json_field("tx_attenuation_db", &Dsp::tx_attenuation_db),
      });
  return table;
}

const JsonRecordTable<BusSettings>& json_record_table(JsonTag<BusSettings>) {
  static const JsonRecordTable<BusSettings> table(
      "BusSettings", BusSettings{},
      {
          json_required("gain", &BusSettings::gain),
          json_required("pan", &BusSettings::pan),
          json_required("muted", &BusSettings::muted),
          json_required("priority", &BusSettings::priority),
          json_required("policy", &BusSettings::policy),
          json_required("duck_db", &BusSettings::duck_db),
      });
  return table;
}

bool dsp_within_limits(const Dsp& dsp) {
  auto within = [](float value, float low, float high) { return value >= low && value <= high; };
  return within(dsp.gain, 0, 3) && within(dsp.voice_activation_threshold_db, -100, 0) &&
         within(dsp.tx_attenuation_db, -60, 0);
}

}  // namespace nubrel::settings
