#include "platform/sound/testing/recording_sound_system.h"

#include <algorithm>
#include <utility>

namespace nubrel::platform::sound::testing {

class RecordingSoundSystem::FakeStream final : public SoundStream {
 public:
  FakeStream(RecordingSoundSystem& system, std::size_t index) : system_(system), index_(index) {}
  ~FakeStream() override { system_.close(index_); }
  Status start() override {
    if (auto failure = system_.take_failure()) return *failure;
    system_.start(index_);
    return {};
  }

 private:
  RecordingSoundSystem& system_;
  std::size_t index_;
};

void RecordingSoundSystem::set_devices(Direction direction, std::vector<Device> devices,
                                       std::optional<std::string> default_name) {
  std::lock_guard lock(mutex_);
  for (auto& device : devices) device.direction = direction;
  (direction == Direction::input ? inputs_ : outputs_) = std::move(devices);
  (direction == Direction::input ? default_input_ : default_output_) = std::move(default_name);
}

void RecordingSoundSystem::fail_next(ErrorCode code) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(code);
}

std::optional<ErrorCode> RecordingSoundSystem::take_failure() {
  std::lock_guard lock(mutex_);
  return std::exchange(failure_, std::nullopt);
}

void RecordingSoundSystem::fail_device(const std::string& device) {
  std::lock_guard lock(mutex_);
  for (auto& live : live_) {
    if (opened_[live.index].device == device && live.on_error) live.on_error(error("audio_device_lost"));
  }
}

std::vector<OpenedStream> RecordingSoundSystem::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

Result<std::vector<Device>> RecordingSoundSystem::devices(Direction direction) {
  if (auto failure = take_failure()) return *failure;
  std::lock_guard lock(mutex_);
  return direction == Direction::input ? inputs_ : outputs_;
}

Result<std::optional<Device>> RecordingSoundSystem::default_device(Direction direction) {
  if (auto failure = take_failure()) return *failure;
  std::lock_guard lock(mutex_);
  const auto& name = direction == Direction::input ? default_input_ : default_output_;
  const auto& list = direction == Direction::input ? inputs_ : outputs_;
  auto found = std::find_if(list.begin(), list.end(), [&](const Device& d) { return name && d.name == *name; });
  if (found == list.end()) return std::optional<Device>();
  return std::optional<Device>(*found);
}

Result<std::unique_ptr<SoundStream>> RecordingSoundSystem::open_input(const std::string& device,
                                                                      const StreamConfig& config,
                                                                      InputCallback on_data,
                                                                      ErrorCallback on_error) {
  return open(Direction::input, device, config, {0, std::move(on_data), {}, std::move(on_error)});
}

Result<std::unique_ptr<SoundStream>> RecordingSoundSystem::open_output(const std::string& device,
                                                                       const StreamConfig& config,
                                                                       OutputCallback on_data,
                                                                       ErrorCallback on_error) {
  return open(Direction::output, device, config, {0, {}, std::move(on_data), std::move(on_error)});
}

Result<std::unique_ptr<SoundStream>> RecordingSoundSystem::open(Direction direction,
                                                                const std::string& device,
                                                                const StreamConfig& config, Live live) {
  if (auto failure = take_failure()) return *failure;
  std::lock_guard lock(mutex_);
  if (!is_streamable(config.format) || config.channels == 0) return error("audio_format_unsupported");
  const auto& list = direction == Direction::input ? inputs_ : outputs_;
  if (std::none_of(list.begin(), list.end(), [&](const Device& d) { return d.name == device; })) {
    return error("audio_device_disconnected");
  }
  live.index = opened_.size();
  opened_.push_back({direction, device, config});
  live_.push_back(std::move(live));
  return std::unique_ptr<SoundStream>(std::make_unique<FakeStream>(*this, opened_.size() - 1));
}

void RecordingSoundSystem::start(std::size_t index) {
  std::lock_guard lock(mutex_);
  opened_[index].started = true;
}

void RecordingSoundSystem::close(std::size_t index) {
  std::lock_guard lock(mutex_);
  opened_[index].closed = true;
  std::erase_if(live_, [&](const Live& live) { return live.index == index; });
}

void RecordingSoundSystem::deliver_input(InputSamples samples) {
  std::lock_guard lock(mutex_);
  for (auto& live : live_) {
    const auto& stream = opened_[live.index];
    if (stream.started && live.on_input && stream.config.format == samples.format) live.on_input(samples);
  }
}

void RecordingSoundSystem::deliver_output(OutputSamples samples) {
  std::lock_guard lock(mutex_);
  for (auto& live : live_) {
    const auto& stream = opened_[live.index];
    if (stream.started && live.on_output && stream.config.format == samples.format) live.on_output(samples);
  }
}

}  // namespace nubrel::platform::sound::testing
