// From an XTEST key press to its event leaving the input channel, on an X server of the
// benchmark's own: the median and the 90th percentile of single presses.
#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "input-engine/input_engine.h"
#include "platform/input/testing/x_desktop.h"

namespace nubrel::input_engine {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace desktop = platform::input::testing;

double percentile_us(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(fraction * (samples.size() - 1))];
}

void BM_XTestPressToChannel(benchmark::State& state) {
  desktop::XvfbServer server;
  if (!server.running()) {
    state.SkipWithError("needs Xvfb");
    return;
  }
  InputEngine engine;
  InputChannel channel(kInputChannelCapacity);
  std::jthread listener([&](std::stop_token stop) { (void)engine.run(channel, stop); });
  desktop::XTestKeyboard keyboard;
  if (!keyboard.ready() || !desktop::wait_until(10s, [&] { return !engine.list_input_devices().empty(); })) {
    state.SkipWithError("the engine did not start");
    listener.request_stop();
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    auto pressed_at = Clock::now();
    keyboard.send(KEY_B, true);
    auto press = channel.recv();
    auto latency = std::chrono::duration<double>(Clock::now() - pressed_at);
    state.SetIterationTime(latency.count());
    samples.push_back(latency.count() * 1e6);
    keyboard.send(KEY_B, false);
    auto release = channel.recv();
    if (!press || press->code != 0x42 || !release || release->pressed) {
      state.SkipWithError("unexpected event");
      break;
    }
  }
  if (!samples.empty()) {
    state.counters["median_us"] = percentile_us(samples, 0.5);
    state.counters["p90_us"] = percentile_us(samples, 0.9);
  }
  listener.request_stop();
  channel.close();
}
BENCHMARK(BM_XTestPressToChannel)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nubrel::input_engine

BENCHMARK_MAIN();
