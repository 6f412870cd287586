#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "base/json_codec.h"

namespace nubrel {
namespace {

std::map<std::string, std::vector<float>> sample_levels() {
  std::map<std::string, std::vector<float>> levels;
  for (int network = 0; network < 200; ++network) {
    std::vector<float> values;
    for (int i = 0; i < 10; ++i) values.push_back(static_cast<float>(network * 10 + i) / 7.0f);
    levels.emplace("network-" + std::to_string(network), std::move(values));
  }
  return levels;
}

void BM_WriteIndentedText(benchmark::State& state) {
  auto levels = sample_levels();
  for (auto _ : state) benchmark::DoNotOptimize(to_json_text(levels, Layout::indented));
}
BENCHMARK(BM_WriteIndentedText);

void BM_WriteCompactText(benchmark::State& state) {
  auto levels = sample_levels();
  for (auto _ : state) benchmark::DoNotOptimize(to_json_text(levels, Layout::compact));
}
BENCHMARK(BM_WriteCompactText);

}  // namespace
}  // namespace nubrel

BENCHMARK_MAIN();
