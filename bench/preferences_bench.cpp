#include <benchmark/benchmark.h>

#include <string>

#include "settings/preferences.h"

namespace nubrel::settings {
namespace {

settings::Preferences large_preferences() {
  settings::Preferences preferences;
  for (std::uint16_t i = 0; i < 100; ++i) {
    preferences.bindings.push_back(settings::Binding{"raw:\\\\?\\HID#VID_046D&PID_C52B#" + std::to_string(i),
                                           static_cast<std::uint16_t>(65 + i % 26),
                                           "network-" + std::to_string(i % 7),
                                           {17, 16},
                                           {"Ctrl", "Shift"},
                                           "Ctrl+Shift+KeyA",
                                           "Keyboard",
                                           "KeyA"});
  }
  for (int i = 0; i < 200; ++i) {
    preferences.network_settings.emplace(
        "network-" + std::to_string(i),
        settings::BusSettings{0.5f + i / 400.0f, -0.25f, i % 2 == 0, i, settings::MixPolicy::duck, -18.5f});
  }
  return preferences;
}

void BM_WritePreferencesIndented(benchmark::State& state) {
  auto preferences = large_preferences();
  for (auto _ : state) {
    std::string out;
    preferences_to_json_text(preferences, Layout::indented, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_WritePreferencesIndented);

void BM_ReadPreferencesText(benchmark::State& state) {
  std::string text;
  preferences_to_json_text(large_preferences(), Layout::indented, text);
  for (auto _ : state) benchmark::DoNotOptimize(parse_preferences_text(text));
}
BENCHMARK(BM_ReadPreferencesText);

}  // namespace
}  // namespace nubrel::settings

BENCHMARK_MAIN();
