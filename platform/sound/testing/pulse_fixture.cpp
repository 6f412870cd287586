#include "platform/sound/testing/pulse_fixture.h"

#include <unistd.h>

#include <algorithm>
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

}  // namespace nubrel::platform::sound::testing
