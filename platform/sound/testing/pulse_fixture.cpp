#include "platform/sound/testing/pulse_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace nubrel::platform::sound::testing {

bool pulse_available() { return std::getenv("PULSE_SERVER") != nullptr; }

Result<std::string> pactl(const std::string& arguments) {
  std::string command = "timeout 10 pactl " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return error("pactl_failed");
  std::string output;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
  if (pclose(pipe) != 0) return error("pactl_failed");
  return output;
}

Status PluggedSink::plug() {
  NUBREL_TRY(auto index, pactl("load-module module-null-sink sink_name=" + sink_name_ +
                                   " rate=48000 channels=2 sink_properties=device.description=" + description_));
  module_ = std::stoi(index);
  return {};
}

Status PluggedSink::unplug() {
  if (module_ < 0) return {};
  NUBREL_TRY_STATUS(pactl("unload-module " + std::to_string(module_)));
  module_ = -1;
  return {};
}

double sample_as_unit(InputSamples samples, std::size_t index) {
  switch (samples.format) {
    case SampleFormat::i16: return samples.as<std::int16_t>()[index] / 32768.0;
    case SampleFormat::u16: return (samples.as<std::uint16_t>()[index] - 32768.0) / 32768.0;
    case SampleFormat::i32: return samples.as<std::int32_t>()[index] / 2147483648.0;
    case SampleFormat::u32: return (samples.as<std::uint32_t>()[index] - 2147483648.0) / 2147483648.0;
    case SampleFormat::f32: return samples.as<float>()[index];
    case SampleFormat::f64: return samples.as<double>()[index];
    default: return 0.0;
  }
}

void write_unit(OutputSamples samples, std::size_t index, double value) {
  switch (samples.format) {
    case SampleFormat::i16: samples.as<std::int16_t>()[index] = std::int16_t(std::lround(value * 32767)); break;
    case SampleFormat::u16: samples.as<std::uint16_t>()[index] = std::uint16_t(std::lround(value * 32767 + 32768)); break;
    case SampleFormat::i32: samples.as<std::int32_t>()[index] = std::int32_t(std::llround(value * 2147483647.0)); break;
    case SampleFormat::u32: samples.as<std::uint32_t>()[index] = std::uint32_t(std::llround(value * 2147483647.0 + 2147483648.0)); break;
    case SampleFormat::f32: samples.as<float>()[index] = float(value); break;
    case SampleFormat::f64: samples.as<double>()[index] = value; break;
    default: break;
  }
}

double rms_dbfs(const std::vector<double>& samples) {
  double sum = 0;
  for (double s : samples) sum += s * s;
  if (samples.empty() || sum == 0) return -100.0;
  return 10 * std::log10(sum / double(samples.size()));
}

double loudest_window_rms_dbfs(const std::vector<double>& samples, std::size_t window) {
  double loudest = -100.0;
  for (std::size_t start = 0; start + window <= samples.size(); start += window) {
    const std::vector<double> run(samples.begin() + start, samples.begin() + start + window);
    loudest = std::max(loudest, rms_dbfs(run));
  }
  return loudest;
}

Recorder::Recorder(std::size_t capacity, std::uint16_t channels) : samples_(capacity), channels_(channels) {}

void Recorder::on_input(InputSamples samples) {
  ++callbacks_;
  std::size_t filled = filled_.load();
  for (std::size_t i = 0; i + channels_ <= samples.count && filled < samples_.size(); i += channels_) {
    samples_[filled++] = sample_as_unit(samples, i);
  }
  filled_.store(filled);
}

bool Recorder::wait_full(std::chrono::milliseconds limit) const {
  return wait_until(limit, [&] { return filled_.load() == samples_.size(); });
}

std::vector<double> Recorder::tail(std::size_t count) const {
  std::size_t filled = filled_.load();
  count = std::min(count, filled);
  return {samples_.begin() + std::ptrdiff_t(filled - count), samples_.begin() + std::ptrdiff_t(filled)};
}

void ToneWriter::on_output(OutputSamples samples) {
  ++callbacks_;
  for (std::size_t i = 0; i + channels_ <= samples.count; i += channels_, ++frame_) {
    double value = kTonePeak * std::sin(2 * M_PI * kToneHz * double(frame_) / rate_);
    for (std::size_t c = 0; c < channels_; ++c) write_unit(samples, i + c, value);
  }
}

MonitorRecording::MonitorRecording(const std::string& sink_name, std::size_t frames)
    : samples_(2 * frames) {
  const std::string command =
      "timeout 60 parec --raw -d " + sink_name +
      ".monitor --format=s16le --rate=48000 --channels=2 --latency-msec=20 2>/dev/null";
  reader_ = std::jthread([this, command](std::stop_token stop) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return;
    while (!stop.stop_requested() && filled_ < samples_.size()) {
      const std::size_t read =
          std::fread(samples_.data() + filled_, sizeof(std::int16_t),
                     std::min<std::size_t>(960, samples_.size() - filled_), pipe);
      if (read == 0) break;
      filled_ += read;
    }
    pclose(pipe);
  });
}

MonitorRecording::~MonitorRecording() { reader_.request_stop(); }

bool MonitorRecording::wait_started(std::chrono::milliseconds limit) const {
  return wait_until(limit, [&] { return filled_ > 0; });
}

bool MonitorRecording::wait_full(std::chrono::milliseconds limit) const {
  return wait_until(limit, [&] { return filled_ == samples_.size(); });
}

std::vector<std::int16_t> MonitorRecording::first_channel() const {
  std::vector<std::int16_t> left;
  for (std::size_t i = 0; i + 1 < filled_; i += 2) left.push_back(samples_[i]);
  return left;
}

int streams_of_this_process() {
  auto listed = pactl("list sink-inputs");
  if (!listed.ok()) return -1;
  const std::string mark = "application.process.id = \"" + std::to_string(getpid()) + "\"";
  int count = 0;
  for (auto at = listed->find(mark); at != std::string::npos; at = listed->find(mark, at + 1))
    ++count;
  return count;
}

bool wait_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace nubrel::platform::sound::testing
