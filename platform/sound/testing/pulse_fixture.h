// Helpers for tests and benchmarks against the PulseAudio daemon of scripts/services.d: its
// devices and pactl, beside the sample helpers of sample_levels.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "platform/sound/sound_system.h"
#include "platform/sound/testing/sample_levels.h"

namespace nubrel::platform::sound::testing {

inline constexpr const char* kTestSink = "TestSink";
inline constexpr const char* kTestSinkMonitor = "Monitor of TestSink";
inline constexpr const char* kTestMic = "TestMic";

bool pulse_available();
// Runs `pactl` with fixed arguments; its standard output, or "pactl_failed".
Result<std::string> pactl(const std::string& arguments);

// A null sink of a test's own, so the shared test devices stay in place; unplugged at the end.
class PluggedSink {
 public:
  PluggedSink(std::string sink_name, std::string description)
      : sink_name_(std::move(sink_name)), description_(std::move(description)) {}
  ~PluggedSink() { (void)unplug(); }
  const std::string& description() const { return description_; }
  Status plug();
  Status unplug();

 private:
  std::string sink_name_;
  std::string description_;
  int module_ = -1;
};

// The first channel of what a sink plays, taken from its monitor by the server's own recorder
// (parec), so a test's sound system lists no monitor. 16-bit stereo at 48 kHz, as the test sinks.
class MonitorRecording {
 public:
  MonitorRecording(const std::string& sink_name, std::size_t frames);
  ~MonitorRecording();
  // The recorder delivers.
  bool wait_started(std::chrono::milliseconds limit) const;
  bool wait_full(std::chrono::milliseconds limit) const;
  // What was recorded so far, once full.
  std::vector<std::int16_t> first_channel() const;

 private:
  std::vector<std::int16_t> samples_;
  std::atomic<std::size_t> filled_{0};
  std::jthread reader_;
};

// The streams this process plays on the server, by `pactl list sink-inputs`.
int streams_of_this_process();

}  // namespace nubrel::platform::sound::testing
