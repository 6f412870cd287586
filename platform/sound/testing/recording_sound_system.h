// A sound system whose devices a test sets and whose streams the test drives by hand: it feeds
// input buffers, pulls output buffers and raises stream failures, and it records every stream.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/sound_system.h"

namespace nubrel::platform::sound::testing {

struct OpenedStream {
  Direction direction;
  std::string device;
  StreamConfig config;
  bool started = false;
  bool closed = false;
};

class RecordingSoundSystem final : public SoundSystem {
 public:
  // Listing order is the order given; the default is looked up by name in the list.
  void set_devices(Direction direction, std::vector<Device> devices,
                   std::optional<std::string> default_name = std::nullopt);
  // The next listing, open or start fails with this code.
  void fail_next(ErrorCode code);

  // Drive every started, open stream of that direction, as the layer's thread would.
  template <class T>
  void feed_input(std::vector<T> samples) {
    deliver_input({SampleFormatOf<T>::value, samples.data(), samples.size()});
  }
  template <class T>
  std::vector<T> pull_output(std::size_t samples) {
    std::vector<T> buffer(samples);
    deliver_output({SampleFormatOf<T>::value, buffer.data(), buffer.size()});
    return buffer;
  }
  // Raises the error callback of every open stream on that device.
  void fail_device(const std::string& device);

  std::vector<OpenedStream> opened() const;

  Result<std::vector<Device>> devices(Direction direction) override;
  Result<std::optional<Device>> default_device(Direction direction) override;
  Result<std::unique_ptr<SoundStream>> open_input(const std::string& device, const StreamConfig& config,
                                                  InputCallback on_data, ErrorCallback on_error) override;
  Result<std::unique_ptr<SoundStream>> open_output(const std::string& device, const StreamConfig& config,
                                                   OutputCallback on_data, ErrorCallback on_error) override;

 private:
  class FakeStream;
  struct Live {
    std::size_t index;
    InputCallback on_input;
    OutputCallback on_output;
    ErrorCallback on_error;
  };

  Result<std::unique_ptr<SoundStream>> open(Direction direction, const std::string& device,
                                            const StreamConfig& config, Live live);
  std::optional<ErrorCode> take_failure();
  void deliver_input(InputSamples samples);
  void deliver_output(OutputSamples samples);
  void start(std::size_t index);
  void close(std::size_t index);

  // Held while a callback runs, so closing a stream waits for it, as with a real layer.
  mutable std::recursive_mutex mutex_;
  std::vector<Device> inputs_, outputs_;
  std::optional<std::string> default_input_, default_output_;
  std::optional<ErrorCode> failure_;
  std::vector<OpenedStream> opened_;
  std::vector<Live> live_;
};

}  // namespace nubrel::platform::sound::testing
